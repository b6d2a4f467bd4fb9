#pragma once

// Mono samples as 16-bit binary text in saved state and content files: each sample the nearest
// integer (ties to even) of sample x 32767, clamped to the int16 range, as a signed 16-bit
// little-endian value, the bytes in the binary text form of BinaryText.h. Samples read back are
// value / 32767, so samples that were multiples of 1/32767 come back exactly. Message thread or
// a host thread.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <vector>

namespace aytumbo
{

juce::String writePcm16Text(const float* samples, std::size_t count);

// Decodes text that is strict binary text of more than minBytes and at most maxBytes bytes (the
// size is checked before anything is decoded); a trailing odd byte is ignored. False, `out`
// unchanged, otherwise.
bool readPcm16Text(const juce::String& text, std::size_t minBytes, std::size_t maxBytes, std::vector<float>& out);

} // namespace aytumbo
