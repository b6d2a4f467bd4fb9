// The two name helpers on their own: text made valid for XML, and a name made a legal file name.

#include "FilesFixture.h"

#include "library/presets/PresetBanks.h"
#include "library/files/SafeNames.h"
#include "library/files/XmlGuard.h"

using namespace filestest;
using aytumbo::legalFileName;
using aytumbo::validXmlText;

namespace
{
// Concatenates s n times, so any n below one gives an empty string. The length cases below use it
// to build names past the limits.
std::string times(const char* s, int n)
{
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}
} // namespace

// Inputs go through rawString so ill-formed bytes reach validXmlText unchanged, and outputs are
// compared byte for byte. The cases fix how many replacements a bad run yields: two stray
// continuation bytes give two, and a sequence cut off by the end or by a character gives one. Of
// the three controls, the last is kept.
TEST(SafeNames, ValidXmlTextReplacesEachBadSequenceByOneReplacementCharacter)
{
    const std::string r = "\xEF\xBF\xBD";
    struct Case
    {
        const char* what;
        std::string in, out;
    };
    const std::vector<Case> cases = {
        {"plain", "Kick 1", "Kick 1"},
        {"every length of valid UTF-8", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\xA5\x81\xF4\x8F\xBF\xBF",
         "\xC3\xA9\xE2\x82\xAC\xF0\x9F\xA5\x81\xF4\x8F\xBF\xBF"},
        {"lone surrogate", "a\xED\xB0\x80z", "a" + r + "z"},
        {"beyond U+10FFFF", "a\xF4\x90\x80\x80z", "a" + r + "z"},
        {"stray continuation bytes", "a\x80\xBFz", "a" + r + r + "z"},
        {"bytes that start nothing", "\xFF\xFE\xF8", r + r + r},
        {"overlong", "\xC0\xAF\xE0\x80\x80", r + r},
        {"cut off by the end", "a\xE2\x82", "a" + r},
        {"cut off by a character", "\xE2\x82z", r + "z"},
        {"controls XML cannot hold", "a\x01\x1B\x7F", "a" + r + r + "\x7F"},
        {"tab and line ends kept", "a\tb\nc\rd", "a\tb\nc\rd"},
        {"non-characters", "\xEF\xBF\xBE\xEF\xBF\xBF", r + r},
        {"XML specials kept", "<&\"'>", "<&\"'>"},
    };
    for (const auto& c : cases)
    {
        const auto out = validXmlText(rawString(c.in));
        EXPECT_EQ(std::string(out.toRawUTF8()), c.out) << c.what;
        // What JUCE writes of it, its own guarded reader takes back unchanged.
        juce::XmlElement e("A");
        e.setAttribute("n", out);
        const auto text = e.toString();
        // The length passed is the text's byte count in UTF-8, not its character count, so names
        // with multi-byte characters are parsed whole.
        const auto back = aytumbo::parseXmlChecked(text.toRawUTF8(), text.getNumBytesAsUTF8());
        ASSERT_NE(back, nullptr) << c.what;
        EXPECT_EQ(back->getStringAttribute("n"), out) << c.what;
    }
}

// Cuts count the extension within the 255 bytes. 123 two-byte accents make 246 bytes, and 9 more
// for .atpreset make 255. 62 four-byte emoji make 248, and 6 for .atkit make 254; a 63rd would
// reach 258. In the trailing-blank case, 122 accents, a blank, an accent and the extension would
// make 256 bytes, so the last accent goes and the blank left at the end is dropped too.
TEST(SafeNames, LegalFileNamesAreCompleteAndFitTheFileSystem)
{
    const std::string e = "\xC3\xA9", drum = "\xF0\x9F\xA5\x81";
    struct Case
    {
        const char* what;
        std::string in;
        const char* extension;
        std::string out;
    };
    const std::vector<Case> cases = {
        {"plain", "  My Kit  ", ".atkit", "My Kit"},
        {"JUCE's removed characters", "a/b\\c:d*e?f\"g<h>i|j#k@l,m;n^o", ".atkit", "abcdefghijklmno"},
        {"control characters dropped", "Esc\x1B[1m\tTab\r\nLine\x7F\xC2\x85", ".atkit", "Esc[1mTabLine"},
        {"ill-formed bytes replaced", "a\xED\xB0\x80z", ".atkit", "a\xEF\xBF\xBDz"},
        {"128 characters at most", times("x", 200), ".atkit", times("x", 128)},
        {"200 accents cut to 255 bytes with the extension", times(e.c_str(), 200), ".atpreset",
         times(e.c_str(), 123)},
        {"100 emoji cut to 255 bytes with the extension", times(drum.c_str(), 100), ".atkit",
         times(drum.c_str(), 62)},
        {"a cut never leaves a trailing blank", times(e.c_str(), 122) + " " + e, ".atpreset",
         times(e.c_str(), 122)},
        {"exactly 255 bytes", times("x", 122), ".atpreset", times("x", 122)},
        {"one dot", ".", ".atpreset", ""},
        {"two dots", "..", ".atkit", ""},
        {"dots and blanks", " . .. ", "", ""},
        {"only removed characters", "///", ".atkit", ""},
        {"only controls", "\n\t", ".atkit", ""},
        {"dots inside a name stay", "v1.2", ".atkit", "v1.2"},
    };
    for (const auto& c : cases)
    {
        const auto out = legalFileName(rawString(c.in), c.extension);
        EXPECT_EQ(std::string(out.toRawUTF8()), c.out) << c.what;
        // This is checked for every case, including those that come out empty: name bytes plus
        // extension bytes never pass kMaxFileNameBytes.
        EXPECT_LE(std::strlen(out.toRawUTF8()) + std::strlen(c.extension), aytumbo::kMaxFileNameBytes)
            << c.what;
    }
    // A bank name is a legal folder name; "User" and names of dots select the User bank.
    EXPECT_EQ(aytumbo::legalBankName(" User "), "");
    EXPECT_EQ(aytumbo::legalBankName(".."), "");
    EXPECT_EQ(aytumbo::legalBankName("a/b"), "ab");
    // With no extension counted, 63 four-byte emoji fit in 252 bytes, and a 64th would make 256.
    EXPECT_EQ(aytumbo::legalBankName(times(drum.c_str(), 100)), utf8(times(drum.c_str(), 63).c_str()));
}

// The stem is cut at the last dot only, and a name whose only dot is its first character keeps it
// whole. For example, Kick.v2.wav gives Kick.v2, and ...wav gives two dots. Bad bytes in a name
// become replacement sequences in the stem.
TEST(SafeNames, FileStemComesFromTheBytesOfTheName)
{
    const std::string r = "\xEF\xBF\xBD";
    struct Case
    {
        std::string name, stem;
    } cases[] = {
        {"a\xFFz.wav", "a" + r + "z"},     // JUCE's own stem reads "a\xFFz.wa"
        {"x\xC0\xAFy.wav", "x" + r + "y"}, // JUCE reads C0 AF as a '/'
        {"Kick.v2.wav", "Kick.v2"},        {".hidden", ".hidden"}, {"...wav", ".."},
        {"no extension", "no extension"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            std::string(aytumbo::fileStem(juce::File(rawString("/tmp/some folder/" + c.name))).toRawUTF8()),
            c.stem)
            << c.name;
}
