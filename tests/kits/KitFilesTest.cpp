// Saving, listing and loading kits: names, refusals that change nothing, and what a load resets.

#include "KitFixture.h"

#include "library/files/XmlFile.h"

using kittest::FactoryContent;
using kittest::Kits;
using presettest::normalisedValues;
using presettest::realValue;
using presettest::writeText;

// Factory kits come first in alphabetical order. User kits follow in natural order, which ignores
// case and compares numbers by value, so "alpha 1" comes before "Alpha 9" and "Alpha 9" before
// "Alpha 10".
TEST_F(FactoryContent, KitsListFactoryFirstThenTheUsersEachInNaturalOrder)
{
    AyTumboProcessor p;
    for (const char* name : {"zeta", "Alpha 10", "Alpha 9", "alpha 1"}) ASSERT_TRUE(p.saveKit(name)) << name;
    // The listing must skip a file without the kit extension, even one placed in the kits folder.
    writeText(AyTumboProcessor::kitsFolder().getChildFile("notes.txt"), "not a kit");

    juce::StringArray names;
    for (const auto& file : AyTumboProcessor::listKits()) names.add(file.getFileName());
    juce::StringArray expected{"Acid Rain.atkit",    "Arcade Crush.atkit", "Broken Clock.atkit", "Dub Chamber.atkit",
                               "Electro Wire.atkit", "Gabber Ghost.atkit", "Glass Garden.atkit", "Hyper Pulse.atkit",
                               "Liquid Drum.atkit",  "Noise Cathedral.atkit", "Rust Belt.atkit", "Steel Factory.atkit",
                               "Swing Shop.atkit",   "Trap Spiral.atkit",  "Tribal Engine.atkit", "Vox House.atkit",
                               "alpha 1.atkit",      "Alpha 9.atkit",      "Alpha 10.atkit",     "zeta.atkit"};
    EXPECT_EQ(names, expected);
}

TEST_F(Kits, SaveNamesTheFileLegallyAndTheKitAsTyped)
{
    AyTumboProcessor p;
    const struct
    {
        const char* typed;
        // nullptr marks a refused save. The kit column then holds the name left over from the case
        // before, so the order of the cases matters.
        const char* file; // nullptr: refused
        const char* kit;
    } cases[] = {
        {"My/Kit", "MyKit.atkit", "My/Kit"},
        {"  Padded  ", "Padded.atkit", "Padded"},
        {"  ", nullptr, "Padded"},
        {"", nullptr, "Padded"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(p.saveKit(c.typed), c.file != nullptr) << c.typed;
        EXPECT_EQ(p.currentKitName(), c.kit) << c.typed;
        if (c.file == nullptr) continue;
        const auto document = aytumbo::readXmlFile(AyTumboProcessor::kitsFolder().getChildFile(c.file));
        ASSERT_NE(document, nullptr) << c.file;
        EXPECT_EQ(document->getChildByName("PRESETS")->getStringAttribute("KIT"), c.kit);
    }
    // Only the two accepted saves wrote files; the refused ones wrote nothing.
    EXPECT_EQ(AyTumboProcessor::listKits().size(), 2);
}

TEST_F(Kits, ALoadBringsBackTheWholeStateAndClearsTheLaneHistories)
{
    AyTumboProcessor saved;
    saved.setParam("bpm", 97);
    saved.setParam("b_decay", 0.12f);
    saved.setParam("h_tune", -5);
    // The pattern is changed as well as the parameters, so the round trip checks both the
    // sequencer state and the values.
    saved.editPattern([](aytumbo::seq::Pattern& pattern) { pattern.lanes[2].length = 11; });
    ASSERT_TRUE(saved.saveKit("Round Trip"));

    AyTumboProcessor loaded;
    // Each lane gets one history entry, so the load has something to clear.
    for (int lane = 0; lane < 5; ++lane) loaded.pushLaneHistory(lane);
    ASSERT_TRUE(loaded.loadKit(AyTumboProcessor::kitsFolder().getChildFile("Round Trip.atkit")));
    EXPECT_EQ(normalisedValues(loaded, -2), normalisedValues(saved, -2));
    EXPECT_EQ(loaded.copyPattern(), saved.copyPattern());
    EXPECT_EQ(loaded.currentKitName(), "Round Trip");
    for (int lane = 0; lane < 5; ++lane) EXPECT_TRUE(loaded.library().laneHistories[lane].empty()) << lane;
}

TEST_F(Kits, AKitWithoutAKitNameIsNamedAfterItsFile)
{
    AyTumboProcessor source;
    source.setParam("bpm", 133);
    juce::MemoryBlock block;
    source.getStateInformation(block);
    auto document = juce::AudioProcessor::getXmlFromBinary(block.getData(), int(block.getSize()));
    ASSERT_NE(document, nullptr);
    // Removing PRESETS also removes the KIT attribute that would otherwise supply the kit's name.
    document->removeChildElement(document->getChildByName("PRESETS"), true);
    const juce::File file = AyTumboProcessor::kitsFolder().getChildFile("Nameless Groove.atkit");
    // The kits folder is created first, so the write has a folder to go into even when no kit has
    // been saved yet.
    ASSERT_TRUE(file.getParentDirectory().createDirectory());
    ASSERT_TRUE(aytumbo::writeXmlFile(*document, file));

    AyTumboProcessor p;
    ASSERT_TRUE(p.loadKit(file));
    // With no stored name, the kit takes its file's base name.
    EXPECT_EQ(p.currentKitName(), "Nameless Groove");
    EXPECT_FLOAT_EQ(realValue(p, "bpm"), 133);
}

TEST_F(Kits, FilesThatAreNoKitAreRefusedWithNothingChanged)
{
    // A second processor saves a real lane preset, so one case is a well-formed file with the
    // wrong root element.
    AyTumboProcessor other;
    ASSERT_TRUE(other.saveLanePreset(0, "Just A Body"));
    const juce::File folder = AyTumboProcessor::kitsFolder();
    const juce::File cases[] = {
        AyTumboProcessor::laneFolder(0).getChildFile("Just A Body.atpreset"), // root AYTUMBO_PRESET
        writeText(folder.getChildFile("other.atkit"), "<OTHER_SYNTH><PARAM id=\"bpm\" value=\"60\"/></OTHER_SYNTH>"),
        writeText(folder.getChildFile("lower.atkit"), "<aytumbo><PARAM id=\"bpm\" value=\"60\"/></aytumbo>"),
        writeText(folder.getChildFile("broken.atkit"), "<AYTUMBO><PARAM id=\"bpm\" value=\"60\"/>"),
        writeText(folder.getChildFile("empty.atkit"), ""),
        folder.getChildFile("missing.atkit"),
        folder,
    };

    AyTumboProcessor p;
    // Saving sets the current kit name to "Mine". The edit and the history entry that follow come
    // after the save, so a refused load must keep unsaved changes too.
    ASSERT_TRUE(p.saveKit("Mine"));
    p.setParam("bpm", 150);
    p.pushLaneHistory(1);
    const auto before = normalisedValues(p, -2);
    const auto pattern = p.copyPattern();
    for (const auto& file : cases)
    {
        // Each refused load must leave the values, the pattern, the kit name and lane 1's single
        // history entry exactly as they were before.
        EXPECT_FALSE(p.loadKit(file)) << file.getFileName();
        EXPECT_EQ(normalisedValues(p, -2), before) << file.getFileName();
        EXPECT_EQ(p.copyPattern(), pattern) << file.getFileName();
        EXPECT_EQ(p.currentKitName(), "Mine") << file.getFileName();
        EXPECT_EQ(p.library().laneHistories[1].size(), 1u) << file.getFileName();
    }
}
