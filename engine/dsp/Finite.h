#pragma once

// Sanitising of values that may come from a host, a file or a runaway filter: one place for the
// rule "a non-finite value reads as its fallback".

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace aytumbo
{

// v when finite, else fallback, in the wider of the two types (a float read into a double
// fallback widens first, so the result is the same as testing the float).
template <typename T, typename F>
constexpr std::common_type_t<T, F> finiteOr(T v, F fallback) noexcept
{
    using R = std::common_type_t<T, F>;
    return std::isfinite(v) ? R(v) : R(fallback);
}

// v clamped to lo..hi when finite, else fallback (returned as it is: the caller's default).
template <typename T>
constexpr T clampedOr(T v, T lo, T hi, T fallback) noexcept
{
    return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}

// True when v is finite and above 0: what a rate, a length or a duration must be to be used.
template <typename T>
constexpr bool isPositiveFinite(T v) noexcept
{
    return v > T(0) && std::isfinite(v);
}

// v when finite and above 0, else fallback: a rate, a pitch ratio.
template <typename T>
constexpr T positiveOr(T v, T fallback) noexcept
{
    return isPositiveFinite(v) ? v : fallback;
}

// v when finite, else 0: what a signal path passes on after a blow-up.
inline float finiteOrZero(float v) noexcept
{
    return std::isfinite(v) ? v : 0.0f;
}

} // namespace aytumbo
