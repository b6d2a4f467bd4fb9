#include "plugin/ValueTexts.h"

#include <cmath>

namespace
{
// Nearest whole number, halves to even (the default floating-point rounding mode).
int roundHalfEven(float v)
{
    return int(std::nearbyint(v));
}
} // namespace

juce::String gateText(float value, int)
{
    if (value >= kOffThreshold) return "Off";
    return juce::String(roundHalfEven(30.0f * std::pow(33.0f, value))) + " ms";
}

juce::String chokeText(float value, int)
{
    if (value >= kOffThreshold) return "Off";
    return juce::String(std::pow(300.0f, value) * 0.001f * 1000.0f, 1) + " ms";
}

juce::String releaseText(float value, int)
{
    if (value >= kOffThreshold) return "Hold";
    const float seconds = 0.005f * std::pow(1000.0f, value);
    if (seconds < 1.0f) return juce::String(roundHalfEven(seconds * 1000.0f)) + " ms";
    return juce::String(seconds, 2) + " s";
}
