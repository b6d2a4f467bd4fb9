#pragma once

// UTF-8 encoding shared by the readers and writers of names and XML text. Any thread but the
// audio thread (it may allocate).

#include <cstdint>
#include <string>

namespace aytumbo
{

// Appends the UTF-8 form of a code point at most U+10FFFF (the caller keeps surrogates out).
void appendUtf8(std::string& out, std::uint32_t codePoint);

} // namespace aytumbo
