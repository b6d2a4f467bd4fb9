#include "library/files/XmlGuard.h"

#include "library/files/Utf8.h"

#include <cstring>
#include <string>

namespace aytumbo
{

bool isWellFormedUtf8(const void* bytes, std::size_t length) noexcept
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    std::size_t i = 0;
    while (i < length)
    {
        const unsigned char b = p[i];
        if (b < 0x80)
        {
            ++i;
            continue;
        }
        // Allowed range of the first continuation byte, and how many continuation bytes follow.
        unsigned char lo = 0x80, hi = 0xBF;
        std::size_t extra = 0;
        if (b >= 0xC2 && b <= 0xDF)
            extra = 1;
        else if (b == 0xE0)
            extra = 2, lo = 0xA0;
        else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF)
            extra = 2;
        else if (b == 0xED)
            extra = 2, hi = 0x9F;
        else if (b == 0xF0)
            extra = 3, lo = 0x90;
        else if (b >= 0xF1 && b <= 0xF3)
            extra = 3;
        else if (b == 0xF4)
            extra = 3, hi = 0x8F;
        else
            return false;

        if (length - i - 1 < extra) return false;
        if (p[i + 1] < lo || p[i + 1] > hi) return false;
        for (std::size_t k = 2; k <= extra; ++k)
            if (p[i + k] < 0x80 || p[i + k] > 0xBF) return false;
        i += extra + 1;
    }
    return true;
}

namespace
{

juce::String utf8String(const char* bytes, std::size_t length)
{
    return juce::String::fromUTF8(bytes, static_cast<int>(length)); // length <= kMaxXmlTextBytes
}

// The element tree a guarded parse builds as the scan walks the text: the same tree JUCE's
// XmlDocument makes of an accepted text, built in time that grows with the text's length. (JUCE
// builds an attribute's value one reference at a time, and each append walks and copies the
// whole value so far.)
struct TreeBuilder
{
    std::unique_ptr<juce::XmlElement> root;
    juce::XmlElement* open[kMaxXmlDepth] = {}; // the open elements, root first
    std::string value;                         // the attribute value or text block being read

    void openElement(int depth, const char* name, std::size_t length)
    {
        auto* element = new juce::XmlElement(utf8String(name, length));
        if (depth == 0)
            root.reset(element);
        else
            open[depth - 1]->addChildElement(element);
        open[depth] = element;
    }

    // The value just read goes to the innermost open element under this name, unless the name
    // repeats one before it: a repeated name keeps its first value, the one every reader takes.
    void addAttribute(int depth, const char* name, std::size_t length, bool repeated)
    {
        if (!repeated)
            open[depth - 1]->setAttribute(juce::Identifier(utf8String(name, length)),
                                          utf8String(value.data(), value.size()));
        value.clear();
    }

    void addText(int depth, const char* bytes, std::size_t length)
    {
        open[depth - 1]->addChildElement(juce::XmlElement::createTextElement(utf8String(bytes, length)));
    }

    // The text block read since the last markup becomes a text element unless it is all white
    // space (JUCE's parser drops those).
    void endTextBlock(int depth)
    {
        if (value.empty()) return;
        const juce::String text = utf8String(value.data(), value.size());
        if (text.containsNonWhitespaceChars())
            open[depth - 1]->addChildElement(juce::XmlElement::createTextElement(text));
        value.clear();
    }
};

// A forward scan over the text that follows JUCE's XmlDocument token by token for the subset
// of XML it accepts. Anything outside that subset is refused rather than modelled, so an
// accepted text means exactly the tree this scan saw, never deeper.
//
// With a `tree` given, the scan builds that tree, and a numeric reference to NUL, a surrogate or
// a code point beyond U+10FFFF is accepted and read as U+FFFD. Without it such a reference is
// refused, and the scan allocates nothing.
class StructureScan
{
public:
    StructureScan(const char* t, std::size_t n, TreeBuilder* b) noexcept : text(t), size(n), tree(b) {}

    bool run()
    {
        if (!skipMisc()) return false;
        if (!at('<')) return false;
        return element();
    }

private:
    const char* text;
    std::size_t size;
    TreeBuilder* tree;
    std::size_t pos = 0;
    int elements = 0;
    int attributes = 0;
    // Names of the open elements, for matching closing tags.
    const char* nameStart[kMaxXmlDepth] = {};
    std::size_t nameLength[kMaxXmlDepth] = {};
    int depth = 0;
    // Names of the attributes read so far in the opening tag being read, for finding repeats.
    const char* attributeStart[kMaxXmlElementAttributes] = {};
    std::size_t attributeLength[kMaxXmlElementAttributes] = {};

    bool at(char c) const noexcept { return pos < size && text[pos] == c; }

    bool startsWith(const char* s) const noexcept
    {
        const std::size_t n = std::strlen(s);
        return size - pos >= n && std::memcmp(text + pos, s, n) == 0;
    }

    // Moves past the first `s` found at or after `from`; false when there is none.
    bool skipPast(std::size_t from, const char* s) noexcept
    {
        const std::size_t n = std::strlen(s);
        for (std::size_t i = from; i + n <= size; ++i)
            if (std::memcmp(text + i, s, n) == 0)
            {
                pos = i + n;
                return true;
            }
        return false;
    }

    static bool isSpace(char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    // JUCE's identifier characters, ASCII only: letters, digits, '_', '-', ':' and '.'.
    static bool isNameChar(char c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-' || c == ':' || c == '.';
    }

    void skipSpace() noexcept
    {
        while (pos < size && isSpace(text[pos])) ++pos;
    }

    std::size_t nameEnd(std::size_t from) const noexcept
    {
        while (from < size && isNameChar(text[from])) ++from;
        return from;
    }

    // Records the name of the element's attribute number `count` (from 1); true when one before
    // it has the same name. Names are ASCII and compared exactly, as JUCE compares them, so equal
    // bytes are equal names.
    bool repeatsAnEarlierName(int count, const char* name, std::size_t length) noexcept
    {
        attributeStart[count - 1] = name;
        attributeLength[count - 1] = length;
        for (int i = 0; i < count - 1; ++i)
            if (attributeLength[i] == length && std::memcmp(attributeStart[i], name, length) == 0)
                return true;
        return false;
    }

    // White space, comments and processing instructions before the root element.
    bool skipMisc() noexcept
    {
        for (;;)
        {
            skipSpace();
            if (startsWith("<!--"))
            {
                if (!skipPast(pos + 4, "-->")) return false;
            }
            else if (startsWith("<?"))
            {
                if (!skipPast(pos + 2, "?>")) return false;
            }
            else
                return true;
        }
    }

    static bool equalsNoCase(const char* a, const char* lowerB, std::size_t n) noexcept
    {
        for (std::size_t i = 0; i < n; ++i)
        {
            char c = a[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != lowerB[i]) return false;
        }
        return true;
    }

    // At '&': a predefined entity (any case, as JUCE matches them) or a numeric reference, read
    // into the tree's value when building. One to NUL, a surrogate or beyond U+10FFFF names no
    // character: the writer of JUCE 7 produced such references from file names that were not
    // valid UTF-8, so they read as U+FFFD when building (see StructureScan). JUCE expands any
    // other name from the DTD or, failing that, to the name itself, which it then parses as
    // markup when it starts with '<'; neither is part of our formats.
    bool entity()
    {
        const char* p = text + pos + 1;
        const std::size_t left = size - pos - 1;
        static const struct
        {
            const char* name;
            char character;
        } named[] = {{"amp;", '&'}, {"quot;", '"'}, {"apos;", '\''}, {"lt;", '<'}, {"gt;", '>'}};
        for (const auto& e : named)
        {
            const std::size_t n = std::strlen(e.name);
            if (left >= n && equalsNoCase(p, e.name, n))
            {
                pos += 1 + n;
                if (tree != nullptr) tree->value += e.character;
                return true;
            }
        }
        if (left < 1 || p[0] != '#') return false;
        std::size_t i = 1;
        unsigned long long code = 0;
        int digits = 0;
        if (left > 1 && (p[1] == 'x' || p[1] == 'X'))
        {
            i = 2;
            for (; i < left && p[i] != ';'; ++i)
            {
                const char c = p[i];
                int v = -1;
                if (c >= '0' && c <= '9') v = c - '0';
                if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
                if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
                if (v < 0 || ++digits > 8) return false;
                code = code * 16 + static_cast<unsigned>(v);
            }
        }
        else
        {
            for (; i < left && p[i] != ';'; ++i)
            {
                const char c = p[i];
                if (c < '0' || c > '9' || ++digits > 12) return false;
                code = code * 10 + static_cast<unsigned>(c - '0');
            }
        }
        if (i >= left || digits == 0) return false;
        pos += 1 + i + 1;
        const bool noCharacter = code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF);
        if (tree == nullptr) return !noCharacter;
        appendUtf8(tree->value, noCharacter ? 0xFFFDu : static_cast<std::uint32_t>(code));
        return true;
    }

    // From the opening quote to past the closing one; the value read into the tree's value.
    bool quotedValue()
    {
        const char quote = text[pos++];
        while (pos < size)
        {
            const std::size_t run = pos;
            while (pos < size && text[pos] != quote && text[pos] != '&') ++pos;
            if (tree != nullptr) tree->value.append(text + run, pos - run); // verbatim, line ends too
            if (pos == size) return false;
            if (text[pos] == quote)
            {
                ++pos;
                return true;
            }
            if (!entity()) return false;
        }
        return false;
    }

    // Plain text of an element's content up to the next '<' or '&', read into the tree's value
    // with JUCE's line ends: CR LF and a lone CR read as LF.
    void plainText()
    {
        std::size_t run = pos;
        for (; pos < size && text[pos] != '<' && text[pos] != '&'; ++pos)
        {
            if (text[pos] != '\r' || tree == nullptr) continue;
            tree->value.append(text + run, pos - run);
            if (pos + 1 >= size || text[pos + 1] != '\n') tree->value += '\n';
            run = pos + 1;
        }
        if (tree != nullptr) tree->value.append(text + run, pos - run);
    }

    // At '<' of an opening tag; returns after the root element has closed.
    bool element()
    {
        for (;;)
        {
            // Opening tag: '<' directly followed by the name.
            ++pos;
            const std::size_t start = pos;
            pos = nameEnd(pos);
            if (pos == start || pos - start > kMaxXmlNameLength) return false;
            if (depth == kMaxXmlDepth || ++elements > kMaxXmlElements) return false;
            nameStart[depth] = text + start;
            nameLength[depth] = pos - start;
            if (tree != nullptr) tree->openElement(depth, text + start, pos - start);
            ++depth;

            bool empty = false;
            int ownAttributes = 0;
            for (;;)
            {
                skipSpace();
                if (startsWith("/>"))
                {
                    pos += 2;
                    empty = true;
                    break;
                }
                if (at('>'))
                {
                    ++pos;
                    break;
                }
                const std::size_t attStart = pos;
                pos = nameEnd(pos);
                if (pos == attStart || pos - attStart > kMaxXmlNameLength) return false;
                const std::size_t attEnd = pos;
                skipSpace();
                if (!at('=')) return false;
                ++pos;
                skipSpace();
                if (!at('"') && !at('\'')) return false;
                if (++attributes > kMaxXmlAttributes || ++ownAttributes > kMaxXmlElementAttributes)
                    return false;
                if (!quotedValue()) return false;
                if (tree != nullptr)
                    tree->addAttribute(
                        depth, text + attStart, attEnd - attStart,
                        repeatsAnEarlierName(ownAttributes, text + attStart, attEnd - attStart));
            }

            if (empty)
            {
                --depth;
                if (depth == 0) return true;
            }

            // Content of the innermost open element, up to the next child or closing tag. Text
            // broken only by comments is one block.
            bool inText = false;
            for (;;)
            {
                if (pos >= size) return false;
                const char c = text[pos];
                if (c == '<')
                {
                    inText = false;
                    if (startsWith("<!--"))
                    {
                        if (!skipPast(pos + 4, "-->")) return false;
                        continue;
                    }
                    if (tree != nullptr) tree->endTextBlock(depth);
                    if (startsWith("</"))
                    {
                        pos += 2;
                        const std::size_t closeStart = pos;
                        pos = nameEnd(pos);
                        const std::size_t n = pos - closeStart;
                        if (n != nameLength[depth - 1] ||
                            std::memcmp(text + closeStart, nameStart[depth - 1], n) != 0)
                            return false;
                        skipSpace();
                        if (!at('>')) return false;
                        ++pos;
                        --depth;
                        if (depth == 0) return true;
                        continue;
                    }
                    if (startsWith("<![CDATA["))
                    {
                        if (++elements > kMaxXmlElements) return false;
                        const std::size_t contentStart = pos + 9;
                        if (!skipPast(contentStart, "]]>")) return false;
                        if (tree != nullptr)
                            tree->addText(depth, text + contentStart, pos - 3 - contentStart);
                        continue;
                    }
                    // A processing instruction inside an element followed by text sends JUCE's
                    // parser into an endless loop (it skips the instruction, sees text, rewinds
                    // to the instruction and starts over); our formats never hold one there.
                    if (startsWith("<?") || startsWith("<!")) return false;
                    break; // a child element: back to the opening-tag step
                }
                if (!inText)
                {
                    inText = true;
                    if (++elements > kMaxXmlElements) return false;
                }
                if (c == '&')
                {
                    if (!entity()) return false;
                }
                else
                    plainText();
            }
        }
    }
};

} // namespace

bool isSafeXmlStructure(const char* text, std::size_t length) noexcept
{
    if (text == nullptr) return false;
    return StructureScan(text, length, nullptr).run(); // allocates nothing without a tree
}

std::unique_ptr<juce::XmlElement> parseXmlChecked(const void* text, std::size_t length)
{
    if (text == nullptr || length > kMaxXmlTextBytes) return nullptr;
    const char* bytes = static_cast<const char*>(text);
    while (length > 0 && bytes[length - 1] == '\0') --length;
    if (length == 0) return nullptr;
    if (std::memchr(bytes, 0, length) != nullptr) return nullptr;
    if (!isWellFormedUtf8(bytes, length)) return nullptr;
    TreeBuilder tree;
    if (!StructureScan(bytes, length, &tree).run()) return nullptr;
    return std::move(tree.root);
}

bool hasTag(const juce::XmlElement& element, juce::StringRef tag) noexcept
{
    return element.getTagName() == tag;
}

juce::XmlElement* firstChildWithTag(const juce::XmlElement& parent, juce::StringRef tag) noexcept
{
    for (auto* child = parent.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        if (hasTag(*child, tag)) return child;
    return nullptr;
}

} // namespace aytumbo
