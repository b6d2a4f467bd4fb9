#include "plugin/TypedText.h"

#include <cmath>

namespace
{
constexpr int kMaxDigits = 40; // more than any value needs; longer runs are cut, not read as huge

bool isDigit(juce::juce_wchar c)
{
    return c >= '0' && c <= '9';
}

// Where the number starts: a digit, or a point followed by a digit.
int numberStart(const juce::String& text)
{
    for (int i = 0; i < text.length(); ++i)
        if (isDigit(text[i]) || (text[i] == '.' && isDigit(text[i + 1]))) return i;
    return -1;
}
} // namespace

std::optional<TypedNumber> firstNumberIn(const juce::String& text)
{
    const int start = numberStart(text);
    if (start < 0) return std::nullopt;

    int end = start;
    bool point = false;
    while (end < text.length() && end - start < kMaxDigits &&
           (isDigit(text[end]) || (text[end] == '.' && !point)))
    {
        point = point || text[end] == '.';
        ++end;
    }

    // juce::String reads numbers with a point whatever the C locale says.
    double value = text.substring(start, end).getDoubleValue();
    const bool minus = start > 0 && text[start - 1] == '-' &&
                       (start == 1 || !juce::CharacterFunctions::isLetterOrDigit(text[start - 2]));
    if (minus) value = -value;
    if (!std::isfinite(value)) return std::nullopt;
    return TypedNumber{value, text.substring(end)};
}
