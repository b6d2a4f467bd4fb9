#pragma once

// A loaded sound made ready to play through the METAL modes: trimmed at its onset, resampled to
// the playing rate, faded out and normalised. Message thread (when a sound is loaded or the
// sample rate changes); allocates.

#include <cstddef>
#include <vector>

namespace aytumbo
{

// At most maxSeconds at targetRate from the onset of `source` (recorded at sourceRate),
// resampled by linear interpolation, its last 20 ms faded linearly to 0 and its peak scaled to 1.
// Non-finite samples count as silence. An empty source, rates that are not finite and positive,
// or a maxSeconds that is not positive give an empty result; the result holds at most
// kMaxPreparedSamples samples.
std::vector<float> prepareSample(const std::vector<float>& source, double sourceRate, double targetRate,
                                 float maxSeconds);

// 60 s at 384 kHz: more than any sound played through the modes needs, small enough to allocate.
constexpr size_t kMaxPreparedSamples = size_t(60) * 384000;

} // namespace aytumbo
