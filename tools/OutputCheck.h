#pragma once

// The check every output block of the stress run passes through: each sample finite and within
// ±1. It counts the faults and keeps the place of the first.

#include <juce_audio_basics/juce_audio_basics.h>

namespace aytumbo::host
{

class OutputCheck
{
public:
    // Checks the first `channels` channels of `block`; `firstSample` is the block's position in
    // the run, for the report. Returns the block's peak over its finite samples.
    float check(const juce::AudioBuffer<float>& block, int channels, juce::int64 firstSample);

    juce::int64 nonFinite() const noexcept { return nonFiniteCount; }
    juce::int64 outOfRange() const noexcept { return outOfRangeCount; }
    // "sample S channel C: VALUE" of the first fault, or "".
    const juce::String& firstFault() const noexcept { return first; }

private:
    juce::int64 nonFiniteCount = 0, outOfRangeCount = 0;
    juce::String first;
};

} // namespace aytumbo::host
