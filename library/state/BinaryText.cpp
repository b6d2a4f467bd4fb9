/*
 * Converts bytes to and from JUCE's base-64 text, checking a text's count, length and characters
 * before JUCE's decoder ever sees it.
 */
#include "library/state/BinaryText.h"

#include <climits>
#include <cstdint>

namespace aytumbo
{

juce::String writeBinaryText(const void* data, std::size_t size)
{
    return juce::MemoryBlock(data, size).toBase64Encoding();
}

juce::String writeBinaryText(const juce::MemoryBlock& block)
{
    return block.toBase64Encoding();
}

namespace
{
bool inAlphabet(char c) noexcept
{
    return c == '.' || c == '+' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
} // namespace

bool isValidBinaryText(const juce::String& text, std::size_t maxBytes) noexcept
{
    const char* p = text.toRawUTF8();
    const std::size_t length = text.getNumBytesAsUTF8();

    std::size_t digits = 0;
    std::uint64_t count = 0;
    while (digits < length && p[digits] >= '0' && p[digits] <= '9')
    {
        // Refusing an eleventh digit before adding it keeps count below 10^10, far inside 64 bits.
        if (++digits > 10) return false;
        count = count * 10 + static_cast<std::uint64_t>(p[digits - 1] - '0');
    }
    if (digits == 0 || digits >= length || p[digits] != '.') return false;
    // JUCE reads the count with getIntValue: keep it within int as well.
    if (count > maxBytes || count > static_cast<std::uint64_t>(INT_MAX)) return false;

    // Six bits to a character, rounded up: 4 bytes (32 bits) need 6 characters, so "4." must be
    // followed by exactly 6.
    const std::uint64_t chars = (count * 8 + 5) / 6;
    if (length - digits - 1 != chars) return false;
    for (std::size_t i = digits + 1; i < length; ++i)
        if (!inAlphabet(p[i])) return false;
    return true;
}

bool readBinaryText(const juce::String& text, std::size_t maxBytes, juce::MemoryBlock& out)
{
    if (!isValidBinaryText(text, maxBytes)) return false;
    // Decoding into a local block leaves out unchanged when JUCE's decoder reports failure.
    juce::MemoryBlock block;
    if (!block.fromBase64Encoding(text)) return false;
    out = std::move(block);
    return true;
}

} // namespace aytumbo
