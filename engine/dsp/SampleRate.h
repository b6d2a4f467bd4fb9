#pragma once

// The sample rate every unit runs at: one rule for what a prepare call accepts.

#include <algorithm>
#include <cmath>

namespace aytumbo
{

// Rates a host really gives lie between 8 kHz and 768 kHz; the range leaves room on both sides.
// Below 1 kHz the filters' coefficients and above 1 MHz the delay buffers stop making sense.
constexpr double kMinSampleRate = 1000.0;
constexpr double kMaxSampleRate = 1.0e6;
// What a unit runs at when the rate it is given is not finite and positive (and on construction).
constexpr double kFallbackSampleRate = 48000.0;

// `rate` clamped to kMinSampleRate..kMaxSampleRate, or kFallbackSampleRate when it is not finite
// and positive.
inline double validRate(double rate) noexcept
{
    if (!(rate > 0.0) || !std::isfinite(rate)) return kFallbackSampleRate;
    return std::clamp(rate, kMinSampleRate, kMaxSampleRate);
}

} // namespace aytumbo
