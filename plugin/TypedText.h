#pragma once

// Reading what a musician types, or a host passes on, for a value.

#include <juce_core/juce_core.h>

#include <limits>
#include <optional>

// A number found in a typed text, and the text after it.
struct TypedNumber
{
    double value = 0.0;
    juce::String rest; // " ms" of "30 ms", " %" of "SWING 30 %"
};

// The first decimal number in a text: digits with at most one decimal point ("30", "1.26", ".5"),
// negative when a minus sign stands right before it and is not part of a word ("-12 st",
// "DEPTH -5", but the 61 of "TRI-SAW 61"). Read the same way whatever the system's locale.
// Nothing when the text holds no number.
std::optional<TypedNumber> firstNumberIn(const juce::String& text);

// What a parameter's text reader returns for a text it cannot read: the parameter then keeps the
// value it has.
constexpr float kUnreadableFloat = std::numeric_limits<float>::quiet_NaN();
constexpr int kUnreadableInt = std::numeric_limits<int>::min();
