#pragma once

// The transport a demanding host reports: it starts and stops, jumps anywhere (before the start,
// far out, to positions that are not numbers), changes tempo to anything it likes, and now and
// then reports no position at all.

#include <juce_audio_basics/juce_audio_basics.h>

namespace aytumbo::host
{

class StressPlayHead final : public juce::AudioPlayHead
{
public:
    // Called by JUCE's hosting from the audio thread, inside processBlock.
    juce::Optional<PositionInfo> getPosition() const override;

    // The rest runs between blocks, never during one.
    // Moves the position on by one block; a stopped transport stays where it is.
    void advance(int numSamples, double sampleRate) noexcept;
    void setPlaying(bool shouldPlay) noexcept { playing = shouldPlay; }
    void jumpTo(double newPpq, double sampleRate) noexcept;
    void setTempo(double newBpm) noexcept { bpm = newBpm; }
    void setReportsPosition(bool reports) noexcept { reportsPosition = reports; }

    bool isPlaying() const noexcept { return playing; }

private:
    bool playing = false;
    bool reportsPosition = true;
    double bpm = 120.0;
    double ppq = 0.0; // quarter notes; any value a host may send, NaN included
    juce::int64 samples = 0;
};

} // namespace aytumbo::host
