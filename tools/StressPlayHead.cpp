/*
 * Implements the stress transport. A quarter-note position is kept in step with a sample position,
 * and bar values are derived only from positions small and finite enough to convert.
 */
#include "StressPlayHead.h"

#include <cmath>

namespace aytumbo::host
{
namespace
{
// Beyond this a position is not turned into bars or samples: the conversions would overflow.
constexpr double kLargestConvertible = 1.0e15;

bool convertible(double x) noexcept
{
    return std::isfinite(x) && std::abs(x) < kLargestConvertible;
}
} // namespace

juce::Optional<juce::AudioPlayHead::PositionInfo> StressPlayHead::getPosition() const
{
    // Not reporting gives an empty Optional, as a host without a transport would.
    if (!reportsPosition) return {};

    constexpr int beatsPerBar = 4;
    PositionInfo info;
    info.setIsPlaying(playing);
    info.setBpm(bpm);
    info.setTimeSignature(TimeSignature{beatsPerBar, 4});
    info.setTimeInSamples(samples);
    info.setPpqPosition(ppq);
    if (convertible(ppq))
    {
        // For example, ppq 9.5 gives bar 2 starting at 8. A NaN or huge ppq leaves both bar fields
        // unset.
        const double bars = std::floor(ppq / beatsPerBar);
        info.setPpqPositionOfLastBarStart(bars * beatsPerBar);
        info.setBarCount(static_cast<juce::int64>(bars));
    }
    return info;
}

void StressPlayHead::advance(int numSamples, double sampleRate) noexcept
{
    if (!playing) return;
    samples += numSamples;
    // For example, 512 samples at 120 bpm and 48000 Hz advance 0.0213 quarter notes. Once ppq is
    // not convertible it stays frozen.
    const double step = numSamples * bpm / 60.0 / sampleRate;
    if (convertible(ppq) && std::isfinite(step)) ppq += step;
}

void StressPlayHead::jumpTo(double newPpq, double sampleRate) noexcept
{
    ppq = newPpq;
    const double seconds = newPpq * 60.0 / bpm;
    // With bpm 0 or a huge target the sample position keeps its old value.
    if (convertible(seconds * sampleRate)) samples = static_cast<juce::int64>(seconds * sampleRate);
}

} // namespace aytumbo::host
