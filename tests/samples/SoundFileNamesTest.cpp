// The file choosers' patterns show every name the loaders read, in any case, and nothing else:
// judged as zenity (GTK) judges them, by fnmatch(3) with case, and as JUCE's own browser does,
// by juce::WildcardFileFilter on a real file.

#include "library/samples/SoundFileNames.h"
#include "library/yours/LoadedSound.h"

#include <gtest/gtest.h>

#include <fnmatch.h>

using namespace aytumbo;

namespace
{
// GTK's rule: a name is listed when one pattern matches it, with case.
bool zenityShows(const juce::String& patterns, const juce::String& name)
{
    for (const auto& pattern : juce::StringArray::fromTokens(patterns, ";", ""))
        if (fnmatch(pattern.toRawUTF8(), name.toRawUTF8(), 0) == 0) return true;
    return false;
}
} // namespace

TEST(SoundFileNames, TheChoosersShowEveryNameTheLoadersReadInAnyCaseAndNoOther)
{
    const struct
    {
        const char* name;
        bool shown;
    } rows[] = {
        {"take.wav", true},  {"TAKE.WAV", true},  {"Take.Wav", true},   {"x.wAv", true},
        {"take.bwf", true},  {"TAKE.BWF", true},  {"Take.Bwf", true},   {"take.aif", true},
        {"TAKE.AIF", true},  {"Take.Aif", true},  {"take.aiff", true},  {"TAKE.AIFF", true},
        {"Take.Aiff", true}, {"take.flac", true}, {"TAKE.FLAC", true},  {"Take.Flac", true},
        {"x.ogg", false},    {"x.mp3", false},    {"x.wav.txt", false}, {"x.flac~", false},
        {"x.wavx", false},   {"wav", false},
    };

    const juce::String patterns = soundFileChooserPatterns();
    EXPECT_FALSE(patterns.containsAnyOf(" ,")) << patterns; // kdialog gets only ';' as a separator
    const juce::WildcardFileFilter browser(patterns, "*", "");

    const auto dir = juce::File::createTempFile("names");
    ASSERT_TRUE(dir.createDirectory());
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const auto file = dir.getChildFile(row.name);
        ASSERT_TRUE(file.replaceWithText("x"));
        EXPECT_EQ(zenityShows(patterns, row.name), row.shown);
        EXPECT_EQ(browser.isFileSuitable(file), row.shown);
        EXPECT_EQ(isSoundFilePath(file), row.shown); // what is shown can be loaded, and only that
    }
    dir.deleteRecursively();
}
