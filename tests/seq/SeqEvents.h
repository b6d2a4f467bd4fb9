#pragma once

// Test helpers: the sequencer's MIDI as plain records on an absolute sample clock, and a driver
// that renders a pattern over many blocks the way a host would report its position.

#include "seq/StepScheduler.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <ostream>
#include <vector>

namespace seqtest
{

enum class Kind
{
    On,
    Off,
    AllNotesOff,
    Other
};

struct Event
{
    long sample = 0; // absolute sample of the stream
    Kind kind = Kind::Other;
    int channel = 0; // 1..16
    int note = 0;
    int velocity = 0;

    bool operator==(const Event& o) const
    {
        return sample == o.sample && kind == o.kind && channel == o.channel && note == o.note &&
               velocity == o.velocity;
    }
};

inline std::ostream& operator<<(std::ostream& os, const Event& e)
{
    const char* k = e.kind == Kind::On            ? "on"
                    : e.kind == Kind::Off         ? "off"
                    : e.kind == Kind::AllNotesOff ? "all-off"
                                                  : "?";
    return os << "{" << e.sample << " " << k << " ch" << e.channel << " n" << e.note << " v" << e.velocity
              << "}";
}

// The events of a block whose first sample is `blockStart` on the absolute clock.
inline void appendEvents(const juce::MidiBuffer& buffer, long blockStart, std::vector<Event>& out)
{
    for (const auto meta : buffer)
    {
        const auto m = meta.getMessage();
        Event e;
        e.sample = blockStart + meta.samplePosition;
        e.channel = m.getChannel();
        if (m.isNoteOn())
        {
            e.kind = Kind::On;
            e.note = m.getNoteNumber();
            e.velocity = m.getVelocity();
        }
        else if (m.isNoteOff())
        {
            e.kind = Kind::Off;
            e.note = m.getNoteNumber();
            e.velocity = m.getVelocity();
        }
        else if (m.isAllNotesOff())
        {
            e.kind = Kind::AllNotesOff;
        }
        out.push_back(e);
    }
}

// Lane of a note number, as the audio callback maps it.
inline int laneOfNote(int note)
{
    return note < 48 ? 0 : note < 60 ? 1 : note < 72 ? 2 : note < 84 ? 3 : 4;
}

inline std::vector<Event> only(const std::vector<Event>& events, int lane, Kind kind)
{
    std::vector<Event> out;
    for (const auto& e : events)
        if (e.kind == kind && laneOfNote(e.note) == lane) out.push_back(e);
    return out;
}

inline std::vector<long> samplesOf(const std::vector<Event>& events)
{
    std::vector<long> out;
    for (const auto& e : events) out.push_back(e.sample);
    return out;
}

// Renders samples [0, total) of `p` in blocks whose sizes cycle through `blockSizes`. Each
// block's start position is computed from its first sample as a host does:
// startBeat + samples * bpm / 60 / sampleRate.
inline std::vector<Event> renderBlocks(const aytumbo::seq::Pattern& p, double bpm, double sampleRate,
                                       long total, const std::vector<int>& blockSizes, double startBeat = 0.0)
{
    std::vector<Event> events;
    juce::MidiBuffer buffer;
    const double spb = aytumbo::seq::samplesPerBeat(sampleRate, bpm);
    long s = 0;
    for (size_t b = 0; s < total; ++b)
    {
        const int n = int(std::min<long>(blockSizes[b % blockSizes.size()], total - s));
        buffer.clear();
        aytumbo::seq::renderPatternMidi(p, startBeat + double(s) * bpm / 60.0 / sampleRate, spb, n, buffer);
        appendEvents(buffer, s, events);
        s += n;
    }
    return events;
}

} // namespace seqtest
