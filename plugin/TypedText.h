#pragma once

// Reading what a musician types, or a host passes on, for a value.

#include <juce_core/juce_core.h>

#include <limits>
#include <optional>

// A number read from a typed text, and the unit typed after it.
struct TypedNumber
{
    double value = 0.0;
    juce::String rest; // "ms" of "30 ms", "" of "30"
};

// A text that is a number and nothing but a unit after it: blanks around the sign, the number and
// the unit ("300 ms", " - 12 st", "+3", "1,5 s"); one decimal point or comma ("1,200" is 1.2,
// there are no thousands separators). `rest` is the unit, trimmed ("" for a bare number). Nothing
// for any other text ("x", "1.2.3", "SAW 42", "1/8").
std::optional<TypedNumber> typedNumber(const juce::String& text);

// The factor that turns a number typed in `typedUnit` into one in `shownUnit`, both of one family:
// seconds "s" (or "sec") and "ms"; "Hz" and "kHz"; "st"; "BPM"; a plain number "" and "%". Units
// are read in any case; an empty typed unit is the unit shown (factor 1). Nothing for a unit of
// another family, or one this reader does not know.
std::optional<double> unitFactor(const juce::String& typedUnit, const juce::String& shownUnit);

// The value of a typed number in the unit shown ("300 ms" is 0.3 where seconds are shown, "1.2 kHz"
// 1200 where Hz are, "50 %" 0.5 where a plain number is). Nothing when the text is no number with a
// unit of the family shown (typedNumber, unitFactor).
std::optional<double> typedValueIn(const juce::String& text, const juce::String& shownUnit);

// What a parameter's text reader returns for a text it cannot read: the parameter then keeps the
// value it has.
constexpr float kUnreadableFloat = std::numeric_limits<float>::quiet_NaN();
constexpr int kUnreadableInt = std::numeric_limits<int>::min();
