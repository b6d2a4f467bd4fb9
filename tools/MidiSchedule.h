#pragma once

// The notes of a standard MIDI file laid out on the render's sample clock, handed out block by
// block at their sample offsets.

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace aytumbo::host
{

class MidiSchedule
{
public:
    struct Event
    {
        juce::int64 sample; // position from the start of the render
        juce::MidiMessage message;
    };

    // Reads the note-ons and note-offs of every track, converted to seconds through the file's
    // tempo map and then to samples at `sampleRate`. Returns false and sets `error` when the file
    // cannot be read.
    bool load(const juce::File& file, double sampleRate, juce::String& error);

    // Appends the events in [blockStart, blockStart + numSamples) to `out` at their offsets within
    // the block. Blocks must be asked for in order; events before blockStart are skipped.
    void fillBlock(juce::int64 blockStart, int numSamples, juce::MidiBuffer& out);

    const std::vector<Event>& events() const noexcept { return timeline; }

private:
    std::vector<Event> timeline; // sorted by sample, note-offs before note-ons at the same sample
    size_t next = 0;
};

} // namespace aytumbo::host
