// Files and names as users have them: every awkward name goes through the three sound loaders, a
// save and reopen of the project, and a lane preset and kit save and load, and nothing is lost.

#include "FilesFixture.h"

#include "editor/panel/LibraryStepping.h"

#include <cstring>

using namespace filestest;

namespace
{

struct AwkwardName
{
    const char* what;
    std::string bytes;  // the name as the file system or the user has it
    juce::String stem;  // what the instrument shows and stores: the bytes, each ill-formed sequence and
                        // each character XML cannot hold as one U+FFFD
    bool savesAsPreset; // a preset or kit of this name can be saved
    juce::String typedStem = stem; // as the name of a preset or kit typed by a user: control
                                   // characters dropped
};

juce::String fffd()
{
    return utf8("\xEF\xBF\xBD");
}

std::string repeated(const char* s, int n)
{
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

std::vector<AwkwardName> awkwardNames()
{
    const auto r = fffd();
    return {
        {"lone surrogate", "Kick \xED\xB0\x80 low", "Kick " + r + " low", true},
        {"beyond U+10FFFF", "Snare\xF4\x90\x80\x80", "Snare" + r, true},
        {"invalid bytes", "Hat\xFF\xFE x", "Hat" + r + r + " x", true},
        {"stray continuation byte", "a\x80z", "a" + r + "z", true},
        {"overlong slash", "x\xC0\xAFy", "x" + r + "y", true},
        {"control characters", "Esc\x1B[1m\tTab\nLine", "Esc" + r + "[1m\tTab\nLine", true, "Esc[1mTabLine"},
        {"XML specials", "a&b<c>\"d'e&#0;", utf8("a&b<c>\"d'e&#0;"), true},
        {"emoji at the byte limit", repeated("\xF0\x9F\xA5\x81", 62),
         utf8(repeated("\xF0\x9F\xA5\x81", 62).c_str()), true},
        {"accents at the byte limit", repeated("\xC3\xA9", 125), utf8(repeated("\xC3\xA9", 125).c_str()),
         true},
        {"one dot", ".", ".", false},
        {"two dots", "..", "..", false},
    };
}

class AwkwardNames : public presettest::FreshHome
{
};

} // namespace

TEST_F(AwkwardNames, SoundsOfAnyNameLoadAndTheProjectReopensWithEverything)
{
    for (const auto& name : awkwardNames())
    {
        SCOPED_TRACE(name.what);
        const auto file = soundNamed(name.bytes);
        ASSERT_TRUE(file.existsAsFile());

        AyTumboProcessor made;
        ASSERT_TRUE(made.loadLaneSample(0, file));
        ASSERT_TRUE(made.loadWaveFile(file));
        ASSERT_TRUE(made.loadSoundFile(file));
        made.getParameterTree().getParameter("bpm")->setValueNotifyingHost(0.7f);
        EXPECT_EQ(made.laneSampleName(0), name.stem);
        EXPECT_EQ(made.loadedSound().name, name.stem);
        // (Not file.getParentDirectory(): JUCE reads the overlong C0 AF as a '/'.)
        const auto folder =
            juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile("sounds");
        EXPECT_EQ(made.loadedSound().path, folder.getFullPathName() + "/" + name.stem + ".wav");
        EXPECT_TRUE(made.waveFileText().startsWith("\"" + name.stem + "\""));

        // Reopened by the host: the same document, byte for byte, so nothing went back to a default.
        const auto saved = stateOf(made);
        EXPECT_GT(saved.getSize(), 100000u); // samples, frames and the sound's excerpt are in it
        AyTumboProcessor reopened;
        reopened.setStateInformation(saved.getData(), int(saved.getSize()));
        EXPECT_TRUE(stateOf(reopened) == saved);
        EXPECT_EQ(reopened.laneSampleName(0), name.stem);
        EXPECT_EQ(reopened.loadedSound().name, name.stem);
        EXPECT_EQ(reopened.waveFileText(), made.waveFileText());
        EXPECT_NEAR(presettest::normalised(reopened, "bpm"), 0.7f, 1e-6f);
    }
}

TEST_F(AwkwardNames, PresetsAndKitsOfAnyNameSaveAndLoadBack)
{
    auto names = awkwardNames();
    // Names typed or pasted by a user that are longer than any file name can be.
    const auto emoji = repeated("\xF0\x9F\xA5\x81", 100), accents = repeated("\xC3\xA9", 200);
    names.push_back({"100 emoji", emoji, utf8(emoji.c_str()), true});
    names.push_back({"200 accents", accents, utf8(accents.c_str()), true});
    names.push_back({"dots and blanks", " . . ", "", false});

    const auto sound = soundNamed("bell");
    const auto presetFolder = AyTumboProcessor::laneFolder(0), kitFolder = AyTumboProcessor::kitsFolder();
    for (const auto& name : names)
    {
        SCOPED_TRACE(name.what);
        const auto typed = rawString(name.bytes);
        AyTumboProcessor made;
        ASSERT_TRUE(made.loadLaneSample(0, sound));
        EXPECT_EQ(made.saveLanePreset(0, typed), name.savesAsPreset);
        EXPECT_EQ(made.saveKit(typed), name.savesAsPreset);
        if (!name.savesAsPreset)
        {
            // Nothing written, not even a hidden file.
            EXPECT_EQ(presetFolder.getNumberOfChildFiles(juce::File::findFiles), 0);
            EXPECT_EQ(kitFolder.getNumberOfChildFiles(juce::File::findFiles), 0);
            continue;
        }
        const auto presets = made.listLanePresets(0);
        const auto kits = AyTumboProcessor::listKitFiles(kitFolder);
        ASSERT_EQ(presets.size(), 1);
        ASSERT_EQ(kits.size(), 1);
        EXPECT_EQ(made.lanePresetName(0), name.typedStem);
        EXPECT_EQ(made.currentKitName(), name.typedStem);
        // Each file name fits the file system's 255 bytes, and the editor finds the current file.
        EXPECT_LE(strlen(presets[0].getFileName().toRawUTF8()), 255u);
        EXPECT_LE(strlen(kits[0].getFileName().toRawUTF8()), 255u);
        EXPECT_EQ(library_stepping::lastMatch(presets, made.lanePresetName(0)), 0);
        EXPECT_EQ(library_stepping::lastMatch(kits, made.currentKitName()), 0);

        AyTumboProcessor other;
        ASSERT_TRUE(other.loadLanePreset(0, presets[0]));
        EXPECT_EQ(other.lanePresetName(0), name.typedStem);
        EXPECT_EQ(other.laneSampleName(0), "bell");

        AyTumboProcessor third;
        ASSERT_TRUE(third.loadKit(kits[0]));
        EXPECT_EQ(third.currentKitName(), name.typedStem);
        EXPECT_TRUE(stateOf(third) == stateOf(made));

        ASSERT_TRUE(presets[0].deleteFile());
        ASSERT_TRUE(kits[0].deleteFile());
    }
}

TEST_F(AwkwardNames, AProjectSavedWithAReferenceToNoCharacterOpensWithItsContents)
{
    // Before names were made valid, a file name holding ED B0 80 was written as "&#56320;".
    AyTumboProcessor made;
    const auto sound = soundNamed("bell");
    ASSERT_TRUE(made.loadLaneSample(0, sound));
    ASSERT_TRUE(made.loadWaveFile(sound));
    ASSERT_TRUE(made.loadSoundFile(sound));
    made.getParameterTree().getParameter("b_decay")->setValueNotifyingHost(0.3f);
    const auto block = stateOf(made);
    const auto* bytes = static_cast<const char*>(block.getData());
    const juce::String text = juce::String::fromUTF8(bytes + 8, int(block.getSize()) - 9)
                                  .replace("name=\"bell\"", "name=\"bell&#56320;\"")
                                  .replace("bell.wav\"", "bell&#xDC00;.wav\"");
    ASSERT_TRUE(text.contains("name=\"bell&#56320;\""));
    ASSERT_TRUE(text.contains("bell&#xDC00;.wav\""));
    juce::MemoryOutputStream old;
    old.writeInt(0x21324356);
    old.writeInt(int(text.getNumBytesAsUTF8()));
    old << text;
    old.writeByte(0);

    AyTumboProcessor reopened;
    reopened.setStateInformation(old.getData(), int(old.getDataSize()));
    const auto bell = "bell" + fffd();
    EXPECT_EQ(reopened.laneSampleName(0), bell);
    EXPECT_EQ(reopened.loadedSound().name, bell);
    EXPECT_TRUE(reopened.loadedSound().path.endsWith(bell + ".wav"));
    EXPECT_TRUE(reopened.waveFileText().startsWith("\"" + bell + "\""));
    EXPECT_EQ(reopened.loadedSound().excerpt, made.loadedSound().excerpt);
    EXPECT_EQ(reopened.laneSampleOverview(0, 64), made.laneSampleOverview(0, 64));
    EXPECT_NEAR(presettest::normalised(reopened, "b_decay"), 0.3f, 1e-6f);
    // And it saves again as a document its reader takes.
    const auto again = stateOf(reopened);
    AyTumboProcessor third;
    third.setStateInformation(again.getData(), int(again.getSize()));
    EXPECT_TRUE(stateOf(third) == again);
}
