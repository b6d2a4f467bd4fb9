#include "plugin/TypedText.h"

#include <cmath>

namespace
{
constexpr int kMaxDigits = 40; // more than any value needs; a longer run is no number

bool isDigit(juce::juce_wchar c)
{
    return c >= '0' && c <= '9';
}

bool isDecimalMark(juce::juce_wchar c)
{
    return c == '.' || c == ',';
}

// Whether a number starts at `i`: a digit, or a decimal mark followed by a digit.
bool startsNumber(const juce::String& text, int i)
{
    return isDigit(text[i]) || (isDecimalMark(text[i]) && isDigit(text[i + 1]));
}

// The digits of a number starting at `start` (startsNumber) with at most one decimal mark, read
// as a decimal number whatever the locale; `end` is where they stop. Nothing when the number is
// not finite.
std::optional<double> digitsAt(const juce::String& text, int start, int& end)
{
    end = start;
    bool mark = false;
    while (end < text.length() && end - start < kMaxDigits &&
           (isDigit(text[end]) || (isDecimalMark(text[end]) && !mark)))
    {
        mark = mark || isDecimalMark(text[end]);
        ++end;
    }
    // juce::String reads numbers with a point whatever the C locale says.
    const double value = text.substring(start, end).replaceCharacter(',', '.').getDoubleValue();
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

// The units a musician types, by family; a number converts only within its family.
enum class Family
{
    plain, // a number shown without a unit: "" and "%"
    seconds,
    hertz,
    semitones,
    tempo
};

struct Unit
{
    const char* name;
    Family family;
    double scale; // in the family's first unit
};

const Unit units[] = {
    {"", Family::plain, 1.0},       {"%", Family::plain, 0.01},     {"s", Family::seconds, 1.0},
    {"sec", Family::seconds, 1.0},  {"ms", Family::seconds, 0.001}, {"Hz", Family::hertz, 1.0},
    {"kHz", Family::hertz, 1000.0}, {"st", Family::semitones, 1.0}, {"BPM", Family::tempo, 1.0},
};

const Unit* unitNamed(const juce::String& name)
{
    for (const auto& unit : units)
        if (name.equalsIgnoreCase(unit.name)) return &unit;
    return nullptr;
}
} // namespace

std::optional<TypedNumber> typedNumber(const juce::String& text)
{
    const auto t = text.trim();
    int i = 0;
    const bool minus = t[0] == '-';
    if (minus || t[0] == '+') i = 1;
    while (juce::CharacterFunctions::isWhitespace(t[i])) ++i;
    if (!startsNumber(t, i)) return std::nullopt;

    int end = i;
    const auto value = digitsAt(t, i, end);
    if (!value || isDigit(t[end]) || isDecimalMark(t[end])) return std::nullopt; // "1.2.3", "1,2,3"
    return TypedNumber{minus ? -*value : *value, t.substring(end).trim()};
}

std::optional<double> unitFactor(const juce::String& typedUnit, const juce::String& shownUnit)
{
    const auto* shown = unitNamed(shownUnit);
    if (typedUnit.isEmpty()) return 1.0;
    const auto* typed = unitNamed(typedUnit);
    if (shown == nullptr || typed == nullptr || typed->family != shown->family) return std::nullopt;
    return typed->scale / shown->scale;
}

std::optional<double> typedValueIn(const juce::String& text, const juce::String& shownUnit)
{
    const auto number = typedNumber(text);
    if (!number) return std::nullopt;
    const auto factor = unitFactor(number->rest, shownUnit);
    if (!factor) return std::nullopt;
    return number->value * *factor;
}
