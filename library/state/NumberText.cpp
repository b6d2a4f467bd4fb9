#include "library/state/NumberText.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace aytumbo
{

juce::String numberText(double value)
{
    // var's double text is the same function setAttribute (Identifier, double) uses.
    return juce::var(value).toString();
}

namespace
{
bool isDigit(char c) noexcept
{
    return c >= '0' && c <= '9';
}

// Skips white space the way JUCE's CharPointer_UTF8::findEndOfWhitespace does, but not past end.
const char* skipWhitespace(const char* begin, const char* end) noexcept
{
    juce::CharPointer_UTF8 p(begin);
    while (p.getAddress() < end && p.isWhitespace()) ++p;
    return p.getAddress();
}
} // namespace

double readDoubleText(const char* begin, const char* end)
{
    if (begin == nullptr || end <= begin) return 0.0;
    const char* s = skipWhitespace(begin, end);
    if (s >= end) return 0.0;

    // Find the exponent digits as JUCE's grammar does: sign, digits with one point, 'e', sign.
    const char* saturateFrom = nullptr;
    const char* saturateTo = nullptr;
    const char* q = s;
    if (*q == '-' || *q == '+') ++q;
    bool point = false;
    while (q < end && (isDigit(*q) || (!point && *q == '.')))
    {
        if (*q == '.') point = true;
        ++q;
    }
    if (q < end && (*q == 'e' || *q == 'E'))
    {
        const char* r = q + 1;
        if (r < end && (*r == '-' || *r == '+')) ++r;
        const char* d = r;
        while (d < end && *d == '0') ++d;
        const char* e = d;
        while (e < end && isDigit(*e)) ++e;
        // 10^999999 is far outside double; JUCE maps anything beyond 10^309 to inf or 0.
        if (e - d > 6)
        {
            saturateFrom = r;
            saturateTo = e;
        }
    }

    // A terminated copy: JUCE's reader runs until a character outside its grammar, which may
    // lie beyond `end`.
    std::string copy;
    if (saturateFrom != nullptr)
    {
        copy.assign(s, saturateFrom);
        copy += "999999";
        copy.append(saturateTo, end);
    }
    else
        copy.assign(s, end);

    juce::CharPointer_UTF8 p(copy.c_str());
    return juce::CharacterFunctions::readDoubleValue(p);
}

double readDoubleText(const juce::String& text)
{
    const char* b = text.toRawUTF8();
    return readDoubleText(b, b + text.getNumBytesAsUTF8());
}

int readIntText(const char* begin, const char* end) noexcept
{
    // JUCE's getIntValue is atoi, which glibc computes as strtol (saturating at the long
    // range) truncated to int; atoi itself leaves overflow undefined, so it is spelled out.
    if (begin == nullptr || end <= begin) return 0;
    const char* s = begin;
    while (s < end && (*s == ' ' || (*s >= 9 && *s <= 13))) ++s;
    const bool negative = s < end && *s == '-';
    if (s < end && (*s == '-' || *s == '+')) ++s;
    constexpr std::uint64_t longMax = static_cast<std::uint64_t>(std::numeric_limits<long>::max());
    std::uint64_t v = 0;
    bool saturated = false;
    for (; s < end && isDigit(*s); ++s)
    {
        if (saturated) continue;
        const auto digit = static_cast<std::uint64_t>(*s - '0');
        if (v > (longMax + 1 - digit) / 10)
            saturated = true;
        else
            v = v * 10 + digit;
    }
    std::uint64_t asLong; // two's complement bits of the long strtol returns
    if (negative)
        asLong = saturated ? longMax + 1 : 0 - v;
    else
        asLong = saturated || v > longMax ? longMax : v;
    return static_cast<int>(static_cast<std::uint32_t>(asLong));
}

int readIntText(const juce::String& text) noexcept
{
    const char* b = text.toRawUTF8();
    return readIntText(b, b + text.getNumBytesAsUTF8());
}

std::optional<double> readFiniteAttribute(const juce::XmlElement& element, juce::StringRef name)
{
    if (!element.hasAttribute(name)) return std::nullopt;
    const double v = readDoubleText(element.getStringAttribute(name));
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

double readDoubleAttribute(const juce::XmlElement& element, juce::StringRef name, double fallback)
{
    return readFiniteAttribute(element, name).value_or(fallback);
}

int readIntAttribute(const juce::XmlElement& element, juce::StringRef name, int fallback)
{
    if (!element.hasAttribute(name)) return fallback;
    return readIntText(element.getStringAttribute(name));
}

} // namespace aytumbo
