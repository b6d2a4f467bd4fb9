#pragma once

// Reading a loaded sound's samples for analysis and preparation: a sample that is not finite
// counts as silence. Message thread.

#include "engine/dsp/Finite.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace aytumbo
{

inline double finiteSample(float x) noexcept
{
    return finiteOr(x, 0.0);
}

// Largest |sample| of the n samples at x; 0 for none.
inline double largestMagnitude(const float* x, size_t n) noexcept
{
    double peak = 0.0;
    for (size_t i = 0; i < n; ++i) peak = std::max(peak, std::fabs(finiteSample(x[i])));
    return peak;
}

} // namespace aytumbo
