#pragma once

// Binary data as text in saved state and content files: JUCE's MemoryBlock::toBase64Encoding
// form, the decimal byte count, ".", then one character per 6 bits from the alphabet
// ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+" (not RFC 4648 base64).
// Message thread or a host thread.

#include <juce_core/juce_core.h>

#include <cstddef>

namespace aytumbo
{

juce::String writeBinaryText(const void* data, std::size_t size);
juce::String writeBinaryText(const juce::MemoryBlock& block);

// True when the text is exactly: 1 to 10 decimal digits (no sign, no blank) giving a count of
// at most maxBytes, ".", then exactly ceil(count * 8 / 6) characters of the alphabet.
// JUCE's decoder sizes its block from the count before checking anything, so "-5.AAAA"
// throws std::bad_alloc from a request for 2^64 - 5 bytes and "2000000000." allocates 2 GB;
// it also skips characters outside its table and decodes a short text as zeros.
bool isValidBinaryText(const juce::String& text, std::size_t maxBytes) noexcept;

// Decodes a text that passes isValidBinaryText into out; false (out unchanged) otherwise.
bool readBinaryText(const juce::String& text, std::size_t maxBytes, juce::MemoryBlock& out);

} // namespace aytumbo
