// The guarded parse reads documents into the element tree itself. For every text it accepts, the
// tree must be the one JUCE's parser makes of the same text: tags, attributes in order, text
// elements, line ends and white space included. And it reads in time that grows with the text, not
// with the number of references in one attribute.

#include "common/AllocCounter.h"
#include "common/DocumentEdits.h"
#include "library/files/XmlFile.h"
#include "library/files/XmlGuard.h"

#include <gtest/gtest.h>

#include <clocale>
#include <random>
#include <string>
#include <vector>

using namespace aytumbo;
using documentedits::repeated;

namespace
{
std::unique_ptr<juce::XmlElement> parse(const std::string& text)
{
    return parseXmlChecked(text.data(), text.size());
}

std::unique_ptr<juce::XmlElement> parseWithJuce(const std::string& text)
{
    return juce::parseXML(juce::String::fromUTF8(text.data(), int(text.size())));
}

// Where two trees first differ ("" when they are the same), for the failure message.
std::string firstDifference(const juce::XmlElement& a, const juce::XmlElement& b, const std::string& at)
{
    const std::string here = at + "/" + a.getTagName().toStdString();
    if (a.isTextElement() != b.isTextElement() || a.getTagName() != b.getTagName()) return here + ": tag";
    if (a.getNumAttributes() != b.getNumAttributes()) return here + ": attribute count";
    for (int i = 0; i < a.getNumAttributes(); ++i)
        if (a.getAttributeName(i) != b.getAttributeName(i) ||
            a.getAttributeValue(i) != b.getAttributeValue(i))
            return here + ": attribute " + a.getAttributeName(i).toStdString() + " = \"" +
                   a.getAttributeValue(i).toStdString() + "\" against " +
                   b.getAttributeName(i).toStdString() + " = \"" + b.getAttributeValue(i).toStdString() +
                   "\"";
    if (a.getNumChildElements() != b.getNumChildElements()) return here + ": child count";
    for (int i = 0; i < a.getNumChildElements(); ++i)
    {
        const std::string d = firstDifference(*a.getChildElement(i), *b.getChildElement(i), here);
        if (!d.empty()) return d;
    }
    return {};
}

// Expects the guarded parse to accept the text and to read it as JUCE does.
void expectReadAsJuceReadsIt(const std::string& text)
{
    const auto ours = parse(text);
    ASSERT_NE(ours, nullptr) << text;
    const auto theirs = parseWithJuce(text);
    ASSERT_NE(theirs, nullptr) << text;
    EXPECT_EQ(firstDifference(*ours, *theirs, ""), "") << text;
}

// Random documents of the subset the guard accepts: nested elements with attributes in either
// quote, text, comments and CDATA, every predefined and numeric reference, CR LF and lone CR,
// white space of ASCII and beyond, and characters of every UTF-8 length.
class DocumentMaker
{
public:
    explicit DocumentMaker(unsigned seed) : rng(seed) {}

    std::string document()
    {
        std::string s;
        if (chance(0.5)) s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        s += pick({"", "\n", "\r\n", "  "});
        if (chance(0.3)) s += "<!-- before -->\n";
        element(s, 0);
        if (chance(0.3)) s += pick({"\n", " trailing", "<!-- after -->"});
        return s;
    }

private:
    std::mt19937 rng;

    bool chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(rng) < p; }
    int upTo(int n) { return std::uniform_int_distribution<int>(0, n)(rng); }
    std::string pick(std::initializer_list<const char*> choices)
    {
        return *(choices.begin() + upTo(int(choices.size()) - 1));
    }

    // Characters and references that may stand in a value or in text (`quote` excluded raw).
    std::string piece(char quote)
    {
        switch (upTo(5))
        {
        case 0:
            return pick({"&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&AMP;", "&Lt;", "&#65;", "&#x20AC;",
                         "&#X41;", "&#13;", "&#10;", "&#9;", "&#32;", "&#x2003;", "&#xA0;", "&#1114111;",
                         "&#233;"});
        case 1:
            return pick({" ", "\t", "\n", "\r", "\r\n", "\n\r", "\r\r\n"});
        case 2:
            return pick({"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9D\x84\x9E", "\xE2\x80\x83", "\xE3\x80\x80",
                         "\xC2\xA0", "\xC2\x85"});
        case 3:
        {
            std::string s = pick({">", "]]", "'", "\"", "-", "?", "/", "=", ";", "#"});
            return s == std::string(1, quote) ? "x" : s;
        }
        default:
            return std::string(size_t(1 + upTo(6)), char('a' + upTo(25)));
        }
    }

    std::string run(char quote, int most)
    {
        std::string s;
        for (int i = upTo(most); i > 0; --i) s += piece(quote);
        return s;
    }

    void element(std::string& s, int depth)
    {
        const std::string name = pick({"A", "b", "LANE", "x.y", "n-1", "_z", "ns:q"});
        s += "<" + name;
        for (int i = upTo(4); i > 0; --i)
        {
            const char quote = chance(0.5) ? '"' : '\'';
            s += pick({" ", "\n", "\t ", "\r\n"}) + std::string("a") + std::to_string(i) +
                 pick({"=", " = ", "\n="}) + quote + run(quote, 8) + quote;
        }
        s += pick({"", " ", "\n"});
        if (depth >= 4 || chance(0.25))
        {
            s += "/>";
            return;
        }
        s += ">";
        for (int i = upTo(5); i > 0; --i)
        {
            switch (upTo(4))
            {
            case 0:
                element(s, depth + 1);
                break;
            case 1:
                s += "<!--" + pick({"", " note ", "-", "a&b<c"}) + "-->";
                break;
            case 2:
                s += "<![CDATA[" + pick({"", " ", "<raw & text>", "\r\n", "]]"}) + "]]>";
                break;
            default:
                s += run('<', 10);
                break;
            }
        }
        s += "</" + name + pick({"", " ", "\n"}) + ">";
    }
};

} // namespace

TEST(XmlTree, ReadsEveryTextAsJuceReadsIt)
{
    const char* const cases[] = {
        "<A/>",
        "<A n=\"a &amp; b &lt;c&gt; &quot;&apos; &#65;&#x20AC;\" m='\"' k=\"'\"/>",
        // Line ends: verbatim in attributes, CR LF and lone CR as LF in text, references as they are.
        "<A n=\"1\r\n2\r3\n\">a\r\nb\rc\n\rd&#13;e\r</A>",
        // Text broken by comments is one element; white space alone is no element, CDATA always is.
        "<A> x <!-- c --> y <!--c--></A>",
        "<A>\n  <!-- c -->\n  <B/>\n  \n</A>",
        "<A>&#32;&#9;<B/>&#x2003;</A>",
        "<A>\xE2\x80\x83</A>",
        "<A><![CDATA[]]><![CDATA[  ]]>x<![CDATA[<B/>&amp;]]>y</A>",
        "<A>text<B>inner</B>tail<C/></A>",
        "<?xml version=\"1.0\"?>\r\n<!-- a -->\n<?pi x?><A\r\n  a = \"1\"\n\tb='2'  >z</A  >",
        "<A>\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E</A> trailing <words",
    };
    for (const char* text : cases) expectReadAsJuceReadsIt(text);

    int accepted = 0;
    for (unsigned seed = 1; seed <= 3000; ++seed)
    {
        const std::string text = DocumentMaker(seed).document();
        if (parse(text) == nullptr) continue; // a text outside the subset: refused, nothing to compare
        ++accepted;
        expectReadAsJuceReadsIt(text);
        if (HasFailure()) break;
    }
    EXPECT_GT(accepted, 2900); // the maker stays inside the subset: a refusal here is a fault too
}

TEST(XmlTree, ReadsOurOwnFilesAsJuceReadsThem)
{
    const juce::File factory =
        juce::File(AYTUMBO_TESTS_DIR).getSiblingFile("resources").getChildFile("factory");
    const auto files = factory.findChildFiles(juce::File::findFiles, true, "*.atkit;*.atpreset");
    ASSERT_GT(files.size(), 50);
    for (const auto& file : files)
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE(file.loadFileAsData(bytes));
        expectReadAsJuceReadsIt(bytes.toString().toStdString());
    }

    // What JUCE's writer makes of awkward names: every character that needs a reference, control
    // characters, line ends and characters beyond ASCII.
    juce::XmlElement doc("AYTUMBO");
    doc.setAttribute("name",
                     juce::String::fromUTF8("R&B <live> \"1\" 'a'\r\n\t\x01\x1F \xC3\xA9\xF0\x9D\x84\x9E"));
    doc.createNewChildElement("PRESETS")->setAttribute("KIT", juce::String(repeated("&<>", 1000)));
    doc.createNewChildElement("T")->addTextElement(" a&b <c>\r\n ");
    const std::string written = doc.toString().toStdString();
    expectReadAsJuceReadsIt(written);
    EXPECT_EQ(parse(written)->getStringAttribute("name"), doc.getStringAttribute("name"));
}

TEST(XmlTree, ARepeatedAttributeKeepsItsFirstValue)
{
    // The value every reader takes (juce::XmlElement::getStringAttribute finds the first).
    auto xml = parse("<A n=\"1\" m=\"&amp;\" n=\"2\" m=\"3\"/>");
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getNumAttributes(), 2);
    EXPECT_EQ(xml->getStringAttribute("n"), "1");
    EXPECT_EQ(xml->getStringAttribute("m"), "&");
    EXPECT_EQ(xml->getStringAttribute("n"), parseWithJuce("<A n=\"1\" n=\"2\"/>")->getStringAttribute("n"));
}

// A repeated attribute is left out of the tree, and its value with it: the tree is the one JUCE
// makes of the same text without the repeats.
TEST(XmlTree, RepeatedAttributesReadAsTheTextWithoutThem)
{
    // Names at the cap, alike but for their last characters; and an element of the most
    // attributes, its last one repeating its first.
    const std::string name(kMaxXmlNameLength - 1, 'n');
    std::string wide = "<W", wideOnce;
    for (int i = 0; i < kMaxXmlElementAttributes - 1; ++i)
        wide += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    wideOnce = wide + ">z</W>";
    wide += " a0=\"again\">z</W>";

    const struct
    {
        std::string with, without;
    } cases[] = {
        {"<A n=\"1\" n=\"2\" m=\"3\"><B k=\"4\" k=\"5\"/>x</A>", "<A n=\"1\" m=\"3\"><B k=\"4\"/>x</A>"},
        {"<A l=\"\"><M id=\"\" id=\"6\" z=\"\"/></A>", "<A l=\"\"><M id=\"\" z=\"\"/></A>"},
        // A repeat's references and line ends go with it.
        {"<A n='&amp;' n='&#65;&lt;\r\n' m=\"\"><B/>&gt;</A>", "<A n='&amp;' m=\"\"><B/>&gt;</A>"},
        // Each element's names are its own.
        {"<A n=\"1\"><B n=\"2\" n=\"3\">y</B><C n=\"4\"/></A>",
         "<A n=\"1\"><B n=\"2\">y</B><C n=\"4\"/></A>"},
        {"<A " + name + "a=\"1\" " + name + "b=\"2\" " + name + "a=\"3\" n=\"4\"/>",
         "<A " + name + "a=\"1\" " + name + "b=\"2\" n=\"4\"/>"},
        {wide, wideOnce},
    };
    for (const auto& c : cases)
    {
        const auto ours = parse(c.with);
        ASSERT_NE(ours, nullptr) << c.with;
        const auto theirs = parseWithJuce(c.without);
        ASSERT_NE(theirs, nullptr) << c.without;
        EXPECT_EQ(firstDifference(*ours, *theirs, ""), "") << c.with;
    }
}

// JUCE judges white space character by character with the C library's iswspace, so in a UTF-8
// locale a text block of U+3000, U+2028 or U+1680 is white space, and dropped. Read here, too,
// raw or as references.
TEST(XmlTree, ReadsWhiteSpaceBeyondAsciiAsJuceDoesInAUtf8Locale)
{
    struct LocaleKept
    {
        const std::string previous = std::setlocale(LC_ALL, nullptr);
        ~LocaleKept() { std::setlocale(LC_ALL, previous.c_str()); }
    } kept;
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
    for (const juce::juce_wchar c : {0x3000, 0x2028, 0x1680})
        ASSERT_TRUE(juce::CharacterFunctions::isWhitespace(c)) << c;
    ASSERT_EQ(parseWithJuce("<A>\xE3\x80\x80</A>")->getNumChildElements(), 0);

    const char* const blocks[] = {"\xE3\x80\x80",
                                  "\xE2\x80\xA8",
                                  "\xE1\x9A\x80",
                                  "&#x3000;",
                                  "&#8232;",
                                  "&#x1680;",
                                  "\xE3\x80\x80&#x2028; \xE1\x9A\x80\t&#12288;\r\n"};
    for (const std::string b : blocks)
    {
        expectReadAsJuceReadsIt("<A>" + b + "</A>");
        expectReadAsJuceReadsIt("<A>" + b + "<B>" + b + b + "</B>" + b + "<!-- c -->" + b + "<C/>" + b +
                                "</A>");
        expectReadAsJuceReadsIt("<A><B/>" + b + "<![CDATA[" + b + "]]>" + b + "</A>");
        expectReadAsJuceReadsIt("<A>" + b + "x" + b + "<B/>" + b + "&amp;</A>");
        expectReadAsJuceReadsIt("<A n=\"" + b + "\">" + b + "</A>");
    }

    // And the random documents, whose text holds white space of ASCII and beyond.
    for (unsigned seed = 1; seed <= 1000 && !HasFailure(); ++seed)
    {
        const std::string text = DocumentMaker(seed).document();
        if (parse(text) != nullptr) expectReadAsJuceReadsIt(text);
    }
}

// JUCE's own parser reallocates an attribute's value for every few references it appends (and walks
// it each time), which took a host minutes on a few megabytes. Read here, a value takes the same
// few allocations whatever its number of references.
TEST(XmlTree, AValueTakesAsManyAllocationsWhateverItsReferences)
{
    auto allocations = [](const std::string& text)
    {
        testalloc::ScopedAllocationCounter counter;
        auto xml = parse(text);
        EXPECT_NE(xml, nullptr);
        return counter.count();
    };
    const struct
    {
        const char* what;
        std::string few, many;
    } cases[] = {
        {"references", "<A v=\"" + repeated("&amp;", 1000) + "\"/>",
         "<A v=\"" + repeated("&amp;", 400000) + "\"/>"},
        {"text and references", "<A v=\"" + repeated("x&#65;", 1000) + "\"/>",
         "<A v=\"" + repeated("x&#65;", 400000) + "\"/>"},
        {"long text ending in references",
         "<A v=\"" + std::string(1000, 'x') + repeated("&lt;", 1000) + "\"/>",
         "<A v=\"" + std::string(16000000, 'x') + repeated("&lt;", 1000) + "\"/>"},
        {"element text", "<A>" + repeated("&amp;x", 1000) + "</A>",
         "<A>" + repeated("&amp;x", 400000) + "</A>"},
    };
    for (const auto& c : cases)
    {
        const long few = allocations(c.few), many = allocations(c.many);
        // A doubling buffer grows a handful of times more for a longer value; one allocation per
        // reference would be hundreds of thousands.
        EXPECT_LT(many, few + 40) << c.what << ": " << few << " against " << many;
    }
}
