/*
 * Reports a fixed-tempo 4/4 transport to the plug-in. The position is a sample count that advance
 * moves only while playing, and each getPosition call derives beats, seconds and bars from that
 * count.
 */
#include "TransportPlayHead.h"

#include <cmath>

namespace aytumbo::host
{

TransportPlayHead::TransportPlayHead(double rate, double tempo, bool isPlaying) noexcept
    : sampleRate(rate), bpm(tempo), playing(isPlaying)
{
}

double TransportPlayHead::ppqPosition() const noexcept
{
    // At 48000 Hz and 120 bpm, 24000 samples give 24000 * 120 / 60 / 48000 = 1 quarter note.
    return static_cast<double>(samples) * bpm / 60.0 / sampleRate;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> TransportPlayHead::getPosition() const
{
    constexpr int beatsPerBar = 4;
    const double ppq = ppqPosition();
    // Quarter note 9.5 falls in bar index 2, which starts at quarter note 8.
    const double bars = std::floor(ppq / beatsPerBar);

    PositionInfo info;
    info.setIsPlaying(playing);
    info.setIsRecording(false);
    info.setIsLooping(false);
    info.setBpm(bpm);
    info.setTimeSignature(TimeSignature{beatsPerBar, 4});
    info.setTimeInSamples(samples);
    info.setTimeInSeconds(static_cast<double>(samples) / sampleRate);
    info.setPpqPosition(ppq);
    info.setPpqPositionOfLastBarStart(bars * beatsPerBar);
    info.setBarCount(static_cast<juce::int64>(bars));
    return info;
}

void TransportPlayHead::advance(int numSamples) noexcept
{
    if (playing) samples += numSamples;
}

} // namespace aytumbo::host
