/*
 * `load` builds a timeline sorted by sample, and `fillBlock` walks the cursor `next` through it,
 * so each event is handed out once per load; loading again resets both.
 */
#include "MidiSchedule.h"

#include <algorithm>
#include <cmath>

namespace aytumbo::host
{

bool MidiSchedule::load(const juce::File& file, double sampleRate, juce::String& error)
{
    // Cleared first, so a failed load leaves an empty schedule that hands out nothing.
    timeline.clear();
    next = 0;

    juce::FileInputStream stream(file);
    if (!stream.openedOk())
    {
        error = "cannot open MIDI file " + file.getFullPathName();
        return false;
    }

    juce::MidiFile midiFile;
    if (!midiFile.readFrom(stream))
    {
        error = "not a standard MIDI file: " + file.getFullPathName();
        return false;
    }
    // Uses the tempo and time-format events of all tracks, as a sequencer would.
    midiFile.convertTimestampTicksToSeconds();

    for (int t = 0; t < midiFile.getNumTracks(); ++t)
    {
        for (const auto* holder : *midiFile.getTrack(t))
        {
            const auto& message = holder->message;
            // Only notes are kept; tempo and other events have already served the conversion to
            // seconds.
            if (!message.isNoteOnOrOff()) continue;
            // Rounded to the nearest sample: 0.5 s at 48000 Hz is sample 24000; a negative result
            // is clamped to 0.
            const auto sample = static_cast<juce::int64>(std::llround(message.getTimeStamp() * sampleRate));
            timeline.push_back({std::max<juce::int64>(0, sample), message});
        }
    }

    // A note that ends where the next one starts must be released before it is struck again.
    std::stable_sort(timeline.begin(), timeline.end(),
                     [](const Event& a, const Event& b)
                     {
                         if (a.sample != b.sample) return a.sample < b.sample;
                         // The stable sort keeps file and track order among events that tie here.
                         return a.message.isNoteOff() && !b.message.isNoteOff();
                     });
    return true;
}

void MidiSchedule::fillBlock(juce::int64 blockStart, int numSamples, juce::MidiBuffer& out)
{
    const auto blockEnd = blockStart + numSamples;
    while (next < timeline.size() && timeline[next].sample < blockStart) ++next;
    // With blockStart 512 and 512 samples, an event at sample 700 goes out at offset 188; one at
    // 1024 waits for the next block.
    for (; next < timeline.size() && timeline[next].sample < blockEnd; ++next)
        out.addEvent(timeline[next].message, static_cast<int>(timeline[next].sample - blockStart));
}

} // namespace aytumbo::host
