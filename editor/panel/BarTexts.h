#pragma once

// The value texts of the panel's bars, the header's tempo, swing and gate and the lanes' DEPTH,
// and how a text typed into a bar reads. The bars' texts are the panel's own (as parameters
// swing, gate and depth show a plain 0..1 to a host), so each bar reads its text itself, after
// its parameter attachment has installed the parameter's reader.

#include "plugin/TypedText.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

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

// A text typed into a bar that shows `word` before its number (its own text, in any case) and
// `unit` after it, read as the parameters read theirs (typedValueIn): "SWING 30 %", "30 %", "30"
// and "30,0" on the SWING bar are 30 (%). Nothing for any other text.
inline std::optional<double> typedBarValue(const juce::String& text, const juce::String& word,
                                           const juce::String& unit)
{
    auto t = text.trim();
    if (word.isNotEmpty() && t.startsWithIgnoreCase(word)) t = t.substring(word.length());
    return typedValueIn(t, unit);
}

// A typed text's value on a bar showing 100 × its value and `word` before it ("SWING 30 %" at
// 0.3, "DEPTH 30"): "30", "30 %" and "SWING 30 %" are 0.30. `current` when the text cannot be read.
inline double percentBarValue(const juce::String& text, const juce::String& word, double current)
{
    const auto percent = typedBarValue(text, word, "%");
    return percent ? *percent / 100.0 : current;
}

// The tempo bar's: the number in BPM ("128", "128 BPM", "128,5"); `current` when the text cannot
// be read.
inline double tempoBarValue(const juce::String& text, double current)
{
    return typedBarValue(text, {}, "BPM").value_or(current);
}

// How a text typed into a lane's DEPTH bar reads, given the bar's value.
inline double depthBarValue(const juce::String& text, double current)
{
    return percentBarValue(text, "DEPTH", current);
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
    return [word = id.toUpperCase()](const juce::String& text, double current)
    { return percentBarValue(text, word, current); };
}
