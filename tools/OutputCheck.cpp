/*
 * The counts and the first fault accumulate over every call for the whole run, while the returned
 * peak covers only the block just checked.
 */
#include "OutputCheck.h"

#include <cmath>

namespace aytumbo::host
{

float OutputCheck::check(const juce::AudioBuffer<float>& block, int channels, juce::int64 firstSample)
{
    float peak = 0.0f;
    for (int ch = 0; ch < channels; ++ch)
    {
        const float* x = block.getReadPointer(ch);
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            const float v = x[i];
            const bool finite = std::isfinite(v);
            // The common case: a finite sample within ±1 only raises the peak.
            if (finite && std::abs(v) <= 1.0f)
            {
                peak = std::max(peak, std::abs(v));
                continue;
            }
            if (finite)
            {
                ++outOfRangeCount;
                // Out-of-range values still raise the peak, so it can exceed 1; NaN and infinities
                // never enter it.
                peak = std::max(peak, std::abs(v));
            }
            else
                ++nonFiniteCount;
            // Only the first fault found is kept, channel by channel within a block.
            if (first.isEmpty())
                first = "sample " + juce::String(firstSample + i) + " channel " + juce::String(ch) + ": " +
                        juce::String(v, 9);
        }
    }
    return peak;
}

} // namespace aytumbo::host
