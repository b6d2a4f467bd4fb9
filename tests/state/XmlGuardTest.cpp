#include "library/files/XmlGuard.h"
#include "StateFixture.h"
#include "common/AllocCounter.h"
#include "common/DocumentEdits.h"
#include "library/state/StateBlock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace aytumbo;

namespace
{
std::unique_ptr<juce::XmlElement> parse(const std::string& text)
{
    return parseXmlChecked(text.data(), text.size());
}

std::string nested(int depth)
{
    std::string s;
    for (int i = 0; i < depth; ++i) s += "<a>";
    for (int i = 0; i < depth; ++i) s += "</a>";
    return s;
}

std::vector<char> blockBytes(const juce::MemoryBlock& b)
{
    return std::vector<char>(static_cast<const char*>(b.getData()),
                             static_cast<const char*>(b.getData()) + b.getSize());
}
} // namespace

TEST(GuardedParse, AcceptsWellFormedDocumentsAndTrailingNuls)
{
    const std::string doc =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- kit -->\n<AYTUMBO a=\"1\">"
        "<PARAM id=\"bpm\" value=\"120.0\"/> <SEQ><LANE steps='x &amp; &#233;&#x20AC;'/></SEQ>"
        "<![CDATA[<not markup>]]></AYTUMBO >\n";
    auto xml = parse(doc);
    ASSERT_NE(xml, nullptr);
    EXPECT_TRUE(hasTag(*xml, "AYTUMBO"));
    EXPECT_EQ(xml->getChildByName("SEQ")->getChildByName("LANE")->getStringAttribute("steps"),
              juce::String::fromUTF8("x & \xC3\xA9\xE2\x82\xAC"));

    std::string withNuls = doc + std::string(5, '\0');
    EXPECT_NE(parseXmlChecked(withNuls.data(), withNuls.size()), nullptr);

    // JUCE never reads past the root element; neither does the structure check.
    EXPECT_NE(parse("<A/> trailing words"), nullptr);
    // Multi-byte characters of every length, up to U+10FFFF, in values and text.
    EXPECT_NE(parse("<A n=\"\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E\xF4\x8F\xBF\xBF\">\xC3\xA9</A>"), nullptr);
}

TEST(GuardedParse, RefusesBadTextAsAWhole)
{
    struct Case
    {
        const char* what;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"only NULs", std::string(4, '\0')},
        {"NUL inside", std::string("<A>\0</A>", 8)},
        {"overlong C0 80", "<A n=\"\xC0\x80\"/>"},
        {"surrogate ED A0 80", "<A n=\"\xED\xA0\x80\"/>"},
        {"overlong E0 80 80", "<A n=\"\xE0\x80\x80\"/>"},
        {"above U+10FFFF F4 90", "<A n=\"\xF4\x90\x80\x80\"/>"},
        {"byte F5", "<A n=\"\xF5\x80\x80\x80\"/>"},
        {"lone continuation", "<A n=\"\x80\"/>"},
        {"sequence cut by a quote", "<A n=\"\xE2\x82\"/>"},
        {"sequence cut by the end", "<A/>\xE2\x82"},
        {"not XML", "just words"},
        {"cut off", "<A b=\"1\""},
        {"unclosed", "<A><B/>"},
        {"closing tag of another name", "<A></B>"},
        {"DOCTYPE", "<!DOCTYPE A [<!ENTITY e \"<B/>\">]><A>&e;</A>"},
        {"DOCTYPE without entities", "<!DOCTYPE A><A/>"},
        {"DOCTYPE declaring an element", "<!DOCTYPE A [<!ELEMENT A EMPTY>]><A/>"},
        {"unknown entity", "<A n=\"&e;\"/>"},
        {"entity parsed as markup", "<A>&<B><B><B>;</A>"},
        {"reference without digits", "<A n=\"&#;\"/>"},
        {"reference of 13 decimal digits", "<A n=\"&#0000000000065;\"/>"},
        {"reference of 9 hex digits", "<A n=\"&#x000000041;\"/>"},
        // JUCE's parser loops forever on an instruction followed by text inside an element.
        {"instruction inside an element", "<A><?pi?>text</A>"},
        {"unquoted attribute", "<A n=1/>"},
        {"blank before the name", "< A/>"},
        {"17 levels", nested(17)},
        {"a million levels", nested(1000000)},
    };
    for (const auto& c : cases) EXPECT_EQ(parse(c.text), nullptr) << c.what;

    EXPECT_EQ(parseXmlChecked(nullptr, 10), nullptr);
    EXPECT_EQ(parseXmlChecked("", 0), nullptr);
}

TEST(GuardedParse, ReferencesToNoCharacterReadAsReplacementCharacters)
{
    // What JUCE's writer made of file names that were not valid UTF-8. Each such reference, in an
    // attribute or in text, becomes one U+FFFD; every other reference and all other text reads
    // as before, and CDATA and comments are left alone.
    const juce::String fffd = juce::String::fromUTF8("\xEF\xBF\xBD");
    struct Case
    {
        const char* text;
        juce::String attribute, content;
    };
    const std::vector<Case> cases = {
        {"<A n=\"a&#56320;b\"/>", "a" + fffd + "b", ""},
        {"<A n=\"&#1114112;&#0;&#xD800;&#XDFFF;\"/>", fffd + fffd + fffd + fffd, ""},
        {"<A n='&#99999999999;&#x41;&#233;'>x&#55296;y</A>", fffd + "A" + juce::String::fromUTF8("\xC3\xA9"),
         "x" + fffd + "y"},
        {"<A n=\"&amp;#0;\"><![CDATA[&#0;]]></A>", "&#0;", "&#0;"},
        {"<A n=\"&#0;\"><!-- &#0; -->&#x10FFFF;</A>", fffd, juce::String::fromUTF8("\xF4\x8F\xBF\xBF")},
    };
    for (const auto& c : cases)
    {
        auto xml = parse(c.text);
        ASSERT_NE(xml, nullptr) << c.text;
        EXPECT_EQ(xml->getStringAttribute("n"), c.attribute) << c.text;
        EXPECT_EQ(xml->getAllSubText(), c.content) << c.text;
    }
    // The strict structure check alone still refuses them, and raw ill-formed bytes stay refused.
    const std::string reference = "<A n=\"&#56320;\"/>";
    EXPECT_FALSE(isSafeXmlStructure(reference.data(), reference.size()));
    EXPECT_EQ(parse("<A n=\"\xED\xB0\x80\"/>"), nullptr);
    EXPECT_EQ(parse("<A n=\"&#56320;\" m=\"\xF4\x90\x80\x80\"/>"), nullptr);
    EXPECT_EQ(parse("<A n=\"&#56320;\"><B></A>"), nullptr);
}

TEST(GuardedParse, NestingAndSizeLimitsSitAtTheirEdges)
{
    EXPECT_NE(parse(nested(kMaxXmlDepth)), nullptr);
    EXPECT_EQ(parse(nested(kMaxXmlDepth + 1)), nullptr);

    auto children = [](int n, const char* child)
    {
        std::string s = "<R>";
        for (int i = 0; i < n; ++i) s += child;
        return s + "</R>";
    };
    EXPECT_NE(parse(children(kMaxXmlElements - 1, "<c/>")), nullptr);
    EXPECT_EQ(parse(children(kMaxXmlElements, "<c/>")), nullptr);

    // n attributes in all, at most perElement on each element.
    auto attributes = [](int n, int perElement)
    {
        std::string s = "<R>";
        for (int i = 0; i < n; ++i)
        {
            if (i % perElement == 0) s += i == 0 ? "<e" : "/><e";
            s += " a" + std::to_string(i % perElement) + "=\"\"";
        }
        return s + "/></R>";
    };
    EXPECT_NE(parse(attributes(kMaxXmlAttributes, kMaxXmlElementAttributes)), nullptr);
    EXPECT_EQ(parse(attributes(kMaxXmlAttributes + 1, kMaxXmlElementAttributes)), nullptr);
    EXPECT_NE(parse(attributes(kMaxXmlElementAttributes, kMaxXmlElementAttributes + 1)), nullptr);
    EXPECT_EQ(parse(attributes(kMaxXmlElementAttributes + 1, kMaxXmlElementAttributes + 1)), nullptr);

    // Tag and attribute names, of the root or of an element inside it.
    const std::string name(kMaxXmlNameLength, 'n'), longer(kMaxXmlNameLength + 1, 'n');
    EXPECT_NE(parse("<" + name + " " + name + "=\"1\"><" + name + "/></" + name + ">"), nullptr);
    EXPECT_EQ(parse("<" + longer + "/>"), nullptr);
    EXPECT_EQ(parse("<A><" + longer + "/></A>"), nullptr);
    EXPECT_EQ(parse("<A " + longer + "=\"1\"/>"), nullptr);
    EXPECT_EQ(parse("<A><B a=\"1\" " + longer + "=\"1\"/></A>"), nullptr);

    // The length limit counts the bytes passed in, trailing NULs included.
    std::vector<char> big(kMaxXmlTextBytes + 1, '\0');
    std::memcpy(big.data(), "<A/>", 4);
    EXPECT_EQ(parseXmlChecked(big.data(), big.size()), nullptr);
    EXPECT_NE(parseXmlChecked(big.data(), big.size() - 1), nullptr);
}

// 250 elements of 256 attributes whose names are 898 characters long and alike but for their
// ends (58 MB): refused at the first name, before the tree holds anything of them. Read, every
// name would have gone to JUCE's pool of names and been compared with the names before it.
TEST(GuardedParse, AKitOfLongNamesIsRefusedAtItsFirstName)
{
    const std::string text = documentedits::kitOfLongNames();
    ASSERT_GT(text.size(), 57000000u);
    ASSERT_LT(text.size(), kMaxXmlTextBytes);

    testalloc::ScopedAllocationCounter counter;
    EXPECT_EQ(parse(text), nullptr);
    EXPECT_LT(counter.count(), 20);
}

TEST(GuardedParse, RootTagComparisonIsExact)
{
    auto xml = parse("<aytumbo/>");
    ASSERT_NE(xml, nullptr);
    EXPECT_TRUE(xml->hasTagName("AYTUMBO")); // JUCE's own comparison ignores case
    EXPECT_FALSE(hasTag(*xml, "AYTUMBO"));

    auto doc = parse("<R><yours n=\"1\"/><YOURS n=\"2\"/></R>");
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(firstChildWithTag(*doc, "YOURS"), nullptr);
    EXPECT_EQ(firstChildWithTag(*doc, "YOURS")->getStringAttribute("n"), "2");
    EXPECT_EQ(firstChildWithTag(*doc, "SEQ"), nullptr);
}

TEST(StateBlock, WritesTheHostBlockAndReadsItBack)
{
    auto doc = statetest::makeStateDocument();
    juce::MemoryBlock block;
    writeStateBlock(*doc, block);
    const auto bytes = blockBytes(block);
    ASSERT_GT(bytes.size(), 9u);
    EXPECT_EQ(std::string(bytes.data(), 4), "VC2!");
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(bytes.data() + 4), (juce::uint32)(bytes.size() - 9));
    EXPECT_EQ(bytes.back(), '\0');
    const std::string text(bytes.data() + 8, bytes.size() - 9);
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    EXPECT_EQ(text.find('\n'), std::string::npos);

    auto back = xmlFromBinary(block.getData(), (int)block.getSize());
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isEquivalentTo(doc.get(), false));

    // Bytes after the counted text are ignored.
    auto longer = bytes;
    longer.insert(longer.end(), {'x', '<', '\xFF', '\0'});
    EXPECT_NE(xmlFromBinary(longer.data(), (int)longer.size()), nullptr);
}

TEST(StateBlock, RefusesBadHeaders)
{
    juce::MemoryBlock block;
    writeStateBlock(juce::XmlElement("AYTUMBO"), block);
    const auto good = blockBytes(block);
    auto withCount = [&](juce::uint32 n)
    {
        auto b = good;
        n = juce::ByteOrder::swapIfBigEndian(n);
        std::memcpy(b.data() + 4, &n, 4);
        return b;
    };
    auto wrongMagic = good;
    wrongMagic[0] = 'W';
    const std::vector<std::pair<const char*, std::vector<char>>> cases = {
        {"wrong magic", wrongMagic},
        {"zero count", withCount(0)},
        {"count beyond the data", withCount((juce::uint32)good.size() - 7)},
        {"count of 2^32 - 1", withCount(0xFFFFFFFFu)},
        {"header only", std::vector<char>(good.begin(), good.begin() + 8)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(xmlFromBinary(c.second.data(), (int)c.second.size()), nullptr) << c.first;
    EXPECT_EQ(xmlFromBinary(nullptr, 100), nullptr);
    EXPECT_EQ(xmlFromBinary(good.data(), -1), nullptr);
    // The count without the NUL is still the whole text.
    EXPECT_NE(xmlFromBinary(good.data(), (int)good.size() - 1), nullptr);
}
