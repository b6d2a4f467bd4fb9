/*
 * Builds the ranges the layout uses: a skewed range placed by a chosen centre, and a wrapper that
 * gives a continuous range a mapping whose normalised side is rounded to a 2^-20 grid. Both
 * directions clamp into 0..1 around the skew, so out-of-range input lands on an end and NaN on
 * start.
 */
#include "plugin/ParameterRanges.h"

#include <cmath>

namespace
{
constexpr double kSteps = 1048576.0; // 2^20

// Nearest multiple of 2^-20, halves away from zero.
double quantise(double t)
{
    return std::round(t * kSteps) / kSteps;
}

// A host may hand us anything: NaN reads as the range's start rather than poisoning the value.
double clamp01(double t)
{
    return t >= 0.0 ? std::min(t, 1.0) : 0.0;
}
} // namespace

juce::NormalisableRange<float> rangeWithCentre(float start, float end, float centre)
{
    juce::NormalisableRange<float> r(start, end);
    // Needs centre strictly inside start..end. Example (20, 4000, 400): 380 / 3980 ≈ 0.0955, skew
    // ≈ 0.295, and 0.0955^0.295 ≈ 0.5.
    r.skew = std::log(0.5f) / std::log((centre - start) / (end - start));
    return r;
}

juce::NormalisableRange<float> powerRange(const juce::NormalisableRange<float>& range)
{
    if (range.interval > 0.0f) return range;

    const double start = range.start, end = range.end, skew = range.skew;

    auto fromNormalised = [start, end, skew](float, float, float p)
    {
        double q = quantise(clamp01(double(p)));
        // A normalised 0 maps straight to start without taking the log of zero.
        if (skew != 1.0 && q > 0.0) q = std::exp(std::log(q) / skew);
        return float(start + (end - start) * q);
    };
    auto toNormalised = [start, end, skew](float, float, float v)
    {
        double t = clamp01((double(v) - start) / (end - start));
        // Raising to skew inverts the root taken in fromNormalised, so a value written back reads
        // back on the same grid step.
        if (skew != 1.0 && t > 0.0) t = std::pow(t, skew);
        return float(quantise(clamp01(t)));
    };

    juce::NormalisableRange<float> r(range.start, range.end, fromNormalised, toNormalised);
    r.skew = range.skew;
    r.interval = 0.0f;
    r.symmetricSkew = false;
    return r;
}
