#pragma once

// The value texts of the panel's bars: the header's tempo, swing and gate and the lanes' DEPTH.
// Typed text is still read by the parameter's own conversion.

#include <juce_core/juce_core.h>

#include <functional>

// "120.0 BPM"
inline juce::String tempoBarText(double bpm)
{
    return juce::String(bpm, 1) + " BPM";
}

// "SWING 50 %" for word "SWING" and 0.5
inline juce::String percentBarText(const juce::String& word, double amount)
{
    return word + " " + juce::String(juce::roundToInt(100.0 * amount)) + " %";
}

// "DEPTH 50" at 0.5
inline juce::String depthBarText(double depth)
{
    return "DEPTH " + juce::String(juce::roundToInt(100.0 * depth));
}

// The text of the header bar bound to "bpm", "swing" or "gate".
inline std::function<juce::String(double)> headerBarText(const juce::String& id)
{
    if (id == "bpm") return tempoBarText;
    const auto word = id.toUpperCase();
    return [word](double v) { return percentBarText(word, v); };
}
