#include "library/files/SafeNames.h"

#include "library/files/Utf8.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace aytumbo
{

namespace
{
constexpr std::uint32_t kReplacement = 0xFFFD;

// Calls emit(code point) for each character of the NUL-terminated bytes. A lead byte takes the
// continuation bytes that follow it, up to the count it announces; the sequence is one
// character when it is complete, not overlong, not a surrogate and at most U+10FFFF, and one
// U+FFFD otherwise. A stray continuation byte or a byte that starts nothing is one U+FFFD.
template <typename Emit>
void decodeUtf8(const char* text, Emit&& emit)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0)
    {
        const std::uint32_t lead = *p;
        if (lead < 0x80)
        {
            emit(lead);
            ++p;
            continue;
        }
        int extra = 0;
        std::uint32_t code = 0, least = 0;
        if (lead >= 0xC0 && lead <= 0xDF)
            extra = 1, code = lead & 0x1F, least = 0x80;
        else if (lead >= 0xE0 && lead <= 0xEF)
            extra = 2, code = lead & 0x0F, least = 0x800;
        else if (lead >= 0xF0 && lead <= 0xF7)
            extra = 3, code = lead & 0x07, least = 0x10000;
        int taken = 1;
        // A NUL is no continuation byte, so the scan never passes the end.
        while (taken <= extra && (p[taken] & 0xC0) == 0x80) code = (code << 6) | (p[taken++] & 0x3Fu);
        const bool wellFormed = extra > 0 && taken == extra + 1 && code >= least && code <= 0x10FFFF &&
                                !(code >= 0xD800 && code <= 0xDFFF);
        emit(wellFormed ? code : kReplacement);
        p += taken;
    }
}

bool isXmlChar(std::uint32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// C0 controls (tab and line ends included), DEL and the C1 controls.
bool isControl(std::uint32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

juce::String fromUtf8(const std::string& s)
{
    return juce::String::fromUTF8(s.data(), int(s.size()));
}

// Bytes of a string's UTF-8 form; the string is valid here, so JUCE's count is right.
std::size_t utf8Bytes(const juce::String& s)
{
    return s.getNumBytesAsUTF8();
}

// Works on the bytes: making a juce::String from ill-formed bytes without a length lets JUCE
// count them one way and copy them another.
juce::String validXmlBytes(const char* bytes)
{
    std::string out;
    decodeUtf8(bytes, [&out](std::uint32_t c) { appendUtf8(out, isXmlChar(c) ? c : kReplacement); });
    return fromUtf8(out);
}
} // namespace

juce::String validXmlText(const juce::String& text)
{
    return validXmlBytes(text.toRawUTF8());
}

juce::String typedName(const juce::String& name)
{
    std::string kept;
    decodeUtf8(name.toRawUTF8(),
               [&kept](std::uint32_t c)
               {
                   if (!isControl(c)) appendUtf8(kept, isXmlChar(c) ? c : kReplacement);
               });
    return fromUtf8(kept).trim();
}

juce::String legalFileName(const juce::String& name, const juce::String& extension)
{
    juce::String legal = juce::File::createLegalFileName(typedName(name)).trim();
    const std::size_t room = kMaxFileNameBytes - std::min(kMaxFileNameBytes, utf8Bytes(extension));
    while (utf8Bytes(legal) > room) legal = legal.dropLastCharacters(1);
    legal = legal.trimEnd();
    if (legal.removeCharacters(". ").isEmpty()) return {};
    return legal;
}

juce::String fileStem(const juce::File& file)
{
    const char* path = file.getFullPathName().toRawUTF8();
    const char* slash = std::strrchr(path, juce::File::getSeparatorChar());
    const juce::String name = validXmlBytes(slash != nullptr ? slash + 1 : path);
    const int dot = name.lastIndexOfChar('.');
    return dot > 0 ? name.substring(0, dot) : name;
}

} // namespace aytumbo
