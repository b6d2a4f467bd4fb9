#pragma once

#include "common/Signal.h"

// Rendering helpers for the BODY tests: whole renders of the engine or the lane into vectors,
// cut into blocks of a chosen size, with notes placed at absolute sample positions.

#include "engine/body/BodyLane.h"
#include "engine/body/DrumEngine.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace bodytest
{

constexpr double kRate = 48000.0;

// A plain swept sine: no modulation, feedback, noise or drive; output high-pass at its floor.
inline aytumbo::DrumHit pureHit(double freq, double decay = 2.0, double level = 1.0)
{
    aytumbo::DrumHit h;
    h.freq = freq;
    h.fmDepth = 0.0;
    h.feedback = 0.0;
    h.noiseMix = 0.0;
    h.drive = 0.0;
    h.hpHz = 10.0;
    h.decay = decay;
    h.level = level;
    return h;
}

inline aytumbo::DrumMessage noteAt(double seconds, const aytumbo::DrumHit& hit)
{
    aytumbo::DrumMessage m;
    m.type = aytumbo::DrumMessage::kNote;
    m.time = seconds;
    m.hit = hit;
    return m;
}

// Renders `total` samples of an engine in blocks of `block`, lane clock starting at `start` s.
inline std::vector<float> renderEngine(aytumbo::DrumEngine& e, int total, int block, double start = 0.0)
{
    std::vector<float> out(size_t(total), 0.0f);
    for (int i = 0; i < total; i += block)
        e.render(out.data() + i, std::min(block, total - i), start + double(i) / e.getSampleRate());
    return out;
}

struct LaneNote
{
    long sample;           // absolute position
    aytumbo::BodyHit hit;  // the note's record
    float velocity = 1.0f; // velocity gain
};

struct SampleNote
{
    long sample;    // absolute position
    double seconds; // length handed to noteSampleHit
};

// Renders `total` samples of a lane in blocks of `block`; each note is triggered in the block
// that holds it, at its offset there. `samples`, when given, is the sample player's output.
inline std::vector<float> renderLane(aytumbo::BodyLane& lane, const std::vector<LaneNote>& notes, long total,
                                     int block, const aytumbo::GrowlKnobs& growl = {},
                                     const std::vector<float>* samples = nullptr,
                                     const std::vector<SampleNote>& sampleNotes = {})
{
    std::vector<float> out(size_t(total), 0.0f);
    for (long b0 = 0; b0 < total; b0 += block)
    {
        const int n = int(std::min<long>(block, total - b0));
        for (const LaneNote& note : notes)
            if (note.sample >= b0 && note.sample < b0 + n)
                lane.trigger(note.hit, note.velocity, int(note.sample - b0));
        for (const SampleNote& s : sampleNotes)
            if (s.sample >= b0 && s.sample < b0 + n) lane.noteSampleHit(int(s.sample - b0), s.seconds);
        lane.setGrowl(growl);
        lane.render(out.data() + b0, n, samples != nullptr ? samples->data() + b0 : nullptr);
    }
    return out;
}

// A record playing corner `type` at full weight (corner A at the dot's origin).
inline aytumbo::BodyHit typeHit(int type)
{
    aytumbo::BodyHit h;
    h.mat[0] = type;
    h.x = 0.0f;
    h.y = 0.0f;
    return h;
}

// Rising zero crossings (fractional sample positions).
inline std::vector<double> risingCrossings(const std::vector<float>& x, size_t from, size_t to)
{
    std::vector<double> t;
    to = std::min(to, x.size());
    for (size_t i = std::max<size_t>(from, 1); i < to; ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
            t.push_back(double(i - 1) + double(-x[i - 1]) / double(x[i] - x[i - 1]));
    return t;
}

using testsig::sineFrame;

} // namespace bodytest
