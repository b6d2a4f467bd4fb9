#include "plugin/TypedText.h"

#include <cmath>

namespace
{
constexpr int kMaxDigits = 40; // more than any value needs; longer runs are cut, not read as huge

bool isDigit(juce::juce_wchar c)
{
    return c >= '0' && c <= '9';
}

bool isDecimalMark(juce::juce_wchar c)
{
    return c == '.' || c == ',';
}

// Where a number starts at `i`: a digit, or a decimal mark followed by a digit.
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

struct Unit
{
    const char* name;
    int family;
    double scale; // of the family's first unit
};

enum Family
{
    plain,
    time,
    frequency,
    pitch,
    tempo
};

const Unit units[] = {
    {"", plain, 1.0},       {"%", plain, 0.01},         {"s", time, 1.0},  {"sec", time, 1.0},
    {"ms", time, 0.001},    {"Hz", frequency, 1.0},     {"kHz", frequency, 1000.0},
    {"st", pitch, 1.0},     {"BPM", tempo, 1.0},
};

const Unit* unitNamed(const juce::String& name)
{
    for (const auto& unit : units)
        if (name.equalsIgnoreCase(unit.name)) return &unit;
    return nullptr;
}
} // namespace

std::optional<TypedNumber> firstNumberIn(const juce::String& text)
{
    int start = 0;
    while (start < text.length() && !startsNumber(text, start)) ++start;
    if (start >= text.length()) return std::nullopt;

    int end = start;
    auto value = digitsAt(text, start, end);
    if (!value) return std::nullopt;
    const bool minus = start > 0 && text[start - 1] == '-' &&
                       (start == 1 || !juce::CharacterFunctions::isLetterOrDigit(text[start - 2]));
    return TypedNumber{minus ? -*value : *value, text.substring(end)};
}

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
