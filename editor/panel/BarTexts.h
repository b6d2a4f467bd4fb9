#pragma once

// The value texts of the panel's bars, the header's tempo, swing and gate and the lanes' DEPTH,
// and how a text typed into a bar reads. The bars' texts are the panel's own (as parameters
// swing, gate and depth show a plain 0..1 to a host), so each bar reads its text itself, after
// its parameter attachment has installed the parameter's reader.

#include "plugin/TypedText.h"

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

// A typed text's value on a bar showing 100 × its value: the first number in the text over 100
// ("30", "30 %" and "SWING 30 %" are 0.30). `current` when the text holds no number.
inline double percentBarValue(const juce::String& text, double current)
{
    const auto number = firstNumberIn(text);
    return number ? number->value / 100.0 : current;
}

// The tempo bar's: the number in BPM ("128", "128 BPM"); `current` without one.
inline double tempoBarValue(const juce::String& text, double current)
{
    const auto number = firstNumberIn(text);
    return number ? number->value : current;
}

// The text of the header bar bound to "bpm", "swing" or "gate".
inline std::function<juce::String(double)> headerBarText(const juce::String& id)
{
    if (id == "bpm") return tempoBarText;
    const auto word = id.toUpperCase();
    return [word](double v) { return percentBarText(word, v); };
}

// How a text typed into the header bar bound to "bpm", "swing" or "gate" reads, given the bar's value.
inline std::function<double(const juce::String&, double)> headerBarValue(const juce::String& id)
{
    if (id == "bpm") return tempoBarValue;
    return percentBarValue;
}
