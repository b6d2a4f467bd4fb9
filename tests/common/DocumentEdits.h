#pragma once

// Documents as someone else may have edited them: the text of a state block, a root attribute
// added to a document's text, and the state block of such a text. Header only, for the tests and
// the benchmark.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>

namespace documentedits
{

inline std::string repeated(const char* piece, int64_t n)
{
    std::string s;
    for (int64_t i = 0; i < n; ++i) s += piece;
    return s;
}

// The text with `attribute` added to its root element, just after the root's tag name.
inline std::string withRootAttribute(std::string text, const std::string& attribute)
{
    size_t at = text.find('<');
    while (at != std::string::npos && (text.compare(at, 2, "<?") == 0 || text.compare(at, 4, "<!--") == 0))
        at = text.find('<', at + 1);
    at = text.find_first_of(" />", at);
    return text.insert(at, " " + attribute);
}

// The document text of a state block as the instrument writes it (magic, length, text, NUL).
inline std::string documentOf(const juce::MemoryBlock& block)
{
    if (block.getSize() < 9) return {};
    return std::string(static_cast<const char*>(block.getData()) + 8, block.getSize() - 9);
}

// The state block of a document text.
inline juce::MemoryBlock stateBlockOf(const std::string& text)
{
    juce::MemoryOutputStream out;
    out.writeInt(0x21324356);
    out.writeInt(int(text.size()));
    out.write(text.data(), text.size());
    out.writeByte(0);
    return out.getMemoryBlock();
}

// A kit's text of 250 elements, each with 256 attributes whose names are 898 characters long,
// unique, and alike but for their last digits (58 MB): what makes a reader that compares each new
// name with those before it spend seconds.
inline std::string kitOfLongNames()
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<AYTUMBO>";
    for (int e = 0; e < 250; ++e)
    {
        text += "<e";
        for (int i = 0; i < 256; ++i)
        {
            const std::string number = std::to_string(e * 256 + i);
            text += " " + std::string(898 - number.size(), 'n') + number + "=\"\"";
        }
        text += "/>";
    }
    return text + "</AYTUMBO>";
}

} // namespace documentedits
