#pragma once

// The transport a DAW would report during an offline render: 4/4 at a fixed tempo, either stopped
// at the start or playing from beat 0 and advancing with the rendered samples.

#include <juce_audio_basics/juce_audio_basics.h>

namespace aytumbo::host
{

class TransportPlayHead final : public juce::AudioPlayHead
{
public:
    TransportPlayHead(double sampleRate, double bpm, bool playing) noexcept;

    // Called by the plug-in from its process call (here: the render loop's thread).
    juce::Optional<PositionInfo> getPosition() const override;

    // Moves the position on by one rendered block; a stopped transport stays where it is.
    void advance(int numSamples) noexcept;

    juce::int64 timeInSamples() const noexcept { return samples; }
    // Position in quarter notes: samples * bpm / 60 / sampleRate.
    double ppqPosition() const noexcept;
    bool isPlaying() const noexcept { return playing; }

private:
    double sampleRate;
    double bpm;
    bool playing;
    juce::int64 samples = 0;
};

} // namespace aytumbo::host
