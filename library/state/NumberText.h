#pragma once

// Number text of saved state and content files: how numbers are written, and readers that
// take text the way JUCE's String::getDoubleValue / getIntValue read it without their
// integer-overflow faults. Message thread or a host thread.

#include <juce_core/juce_core.h>

#include <optional>

namespace aytumbo
{

// The text juce::XmlElement::setAttribute (const juce::Identifier&, double) writes: "120.0",
// "0.300000011920929", "1.0e6". Every float converted to double reads back bit-exact.
juce::String numberText(double value);

// Reads a double as juce::String::getDoubleValue does: leading white space, an optional sign,
// digits with one point and an exponent, or "nan"/"inf" (so the result may be non-finite);
// anything else reads as 0. JUCE's reader accumulates the exponent digits in an int, which
// overflows on a long exponent; here an exponent of more than six significant digits is
// saturated, which gives the same infinity or zero. [begin, end) is UTF-8.
double readDoubleText(const char* begin, const char* end);
double readDoubleText(const juce::String& text);

// Reads an int as juce::String::getIntValue (atoi) does on Linux: leading white space, an
// optional sign, then the digits that follow; anything else reads as 0. A value beyond the
// 64-bit range saturates, and the result is its low 32 bits ("4294967396" reads 100), as
// glibc's atoi gives; here that is defined behaviour rather than atoi's undefined overflow.
int readIntText(const char* begin, const char* end) noexcept;
int readIntText(const juce::String& text) noexcept;

// The attribute read as a double; nullopt when it is missing or its value is not finite.
std::optional<double> readFiniteAttribute(const juce::XmlElement& element, juce::StringRef name);

// The attribute read as a double; `fallback` when it is missing or not finite.
double readDoubleAttribute(const juce::XmlElement& element, juce::StringRef name, double fallback);

// The attribute read as an int (readIntText); `fallback` when it is missing.
int readIntAttribute(const juce::XmlElement& element, juce::StringRef name, int fallback);

} // namespace aytumbo
