#pragma once

// Writers and readers of three sections of the state document that need no processor: the
// pattern (SEQ), the recorded motion paths (MOTION) and the MACHINE wave frames from a file
// (MWAVE, also the MWAVE child of a MACHINE lane preset). Message thread or a host thread.

#include "engine/lanes/Lane.h"
#include "library/files/XmlGuard.h"
#include "library/state/NumberText.h"
#include "library/state/StateText.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <vector>

namespace aytumbo
{

// ---------------------------------------------------------------------------------------------
// SEQ: five LANE children with "length", "rate" and "steps". The templates take the
// sequencer's Pattern (fields lanes[5], each with length, rate and steps[32]).

template <typename Pattern>
void writeSeqXml(juce::XmlElement& root, const Pattern& pattern)
{
    auto* seq = root.createNewChildElement("SEQ");
    for (const auto& lane : pattern.lanes)
    {
        auto* e = seq->createNewChildElement("LANE");
        e->setAttribute("length", static_cast<int>(lane.length));
        e->setAttribute("rate", static_cast<int>(lane.rate));
        e->setAttribute("steps", writeStepsText(std::data(lane.steps)));
    }
}

// Reads SEQ onto `pattern`, which the caller has made a default Pattern: the LANE children in
// document order, at most five, set lanes 0, 1, ...; length := "length" (default 16) clamped
// to 1..32, rate := "rate" (default 2) clamped to 0..4, all 32 steps from "steps". Lanes the
// document does not reach are left as they are.
template <typename Pattern>
void readSeqXml(const juce::XmlElement& seq, Pattern& pattern)
{
    size_t k = 0;
    for (auto* e = seq.getFirstChildElement(); e != nullptr && k < std::size(pattern.lanes);
         e = e->getNextElement())
    {
        if (!hasTag(*e, "LANE")) continue;
        auto& lane = pattern.lanes[k++];
        lane.length =
            static_cast<decltype(lane.length)>(std::clamp(readIntAttribute(*e, "length", 16), 1, 32));
        lane.rate = static_cast<decltype(lane.rate)>(std::clamp(readIntAttribute(*e, "rate", 2), 0, 4));
        readStepsText(e->getStringAttribute("steps"), std::data(lane.steps));
    }
}

// ---------------------------------------------------------------------------------------------
// MOTION: five LANE children, each "path" = the path text of the lane's recorded path or "".

using MotionPaths = std::array<std::optional<PathPoints>, kNumLanes>;

void writeMotionXml(juce::XmlElement& root, const MotionPaths& paths);

// The LANE children in document order, at most five, give lanes 0, 1, ... their path
// (readPathText: exactly 64 finite points, or none). Lanes the document does not reach have none.
MotionPaths readMotionXml(const juce::XmlElement& motion);

// ---------------------------------------------------------------------------------------------
// MWAVE: "name", "path", "hz", "frames" and "data" (frames x 128 little-endian 32-bit floats
// as binary text).

constexpr int kWaveFrameSamples = 128;
constexpr int kMaxWaveFrames = 64;
// Bound of a wave-frame sample read from a document. A frame normalised to RMS 0.62 peaks at
// most at 0.62 * sqrt(128) = 7.0, so this never changes a frame the instrument made.
constexpr float kMaxWaveSample = 8.0f;

struct WaveFrames
{
    juce::String name;
    juce::String path;
    double hz = 0.0;            // detected base frequency, 0 = no pitch
    int frameCount = 0;         // 1..64
    std::vector<float> samples; // frameCount * 128
};

// Writes the five attributes onto `mwave`; samples holds frameCount * 128 floats.
void writeWaveFramesXml(juce::XmlElement& mwave, const juce::String& name, const juce::String& path,
                        double hz, const float* samples, int frameCount);

// The frames of an MWAVE element, or nullopt when it gives none: frames := "frames" (default
// 0); when frames > 0, n := min(frames, 64) and "data" must decode to exactly n * 512 bytes.
// hz := "hz" when finite, clamped to 0..1e6 (it is shown rounded to an int), else 0. Each
// sample is taken finite (a non-finite one reads 0) and clamped to +-kMaxWaveSample.
std::optional<WaveFrames> readWaveFramesXml(const juce::XmlElement& mwave);

} // namespace aytumbo
