// The factory files as installed: exactly the documents the kit and preset formats describe, the
// kits' telling values, and every preset loading into its lane.

#include "KitFixture.h"

#include "library/files/XmlFile.h"
#include "library/files/XmlGuard.h"

#include <cmath>

using kittest::FactoryContent;
using kittest::factoryKits;
using presettest::realValue;

namespace
{
// Counts the children of parent that carry the given tag, giving 0 when there are none; the
// iterator yields only children whose tag matches.
int childCount(const juce::XmlElement& parent, const char* tag)
{
    int count = 0;
    for (auto* child : parent.getChildWithTagNameIterator(tag)) count += child != nullptr ? 1 : 0;
    return count;
}
} // namespace

TEST_F(FactoryContent, EveryKitHoldsTheWholeStateNamedAfterItselfInTheFactoryBanks)
{
    for (const auto& kit : factoryKits())
    {
        SCOPED_TRACE(kit.name);
        const auto document = aytumbo::readXmlFile(kittest::factoryKitFile(kit.name));
        ASSERT_NE(document, nullptr);
        EXPECT_TRUE(aytumbo::hasTag(*document, "AYTUMBO"));
        // Each factory kit must hold exactly 201 PARAM entries.
        EXPECT_EQ(childCount(*document, "PARAM"), 201);
        // A factory kit must carry no ui_scale attribute.
        EXPECT_FALSE(document->hasAttribute("ui_scale"));
        for (const char* absent : {"MWAVE", "SOUND"}) EXPECT_EQ(childCount(*document, absent), 0) << absent;

        const auto* yours = document->getChildByName("YOURS");
        ASSERT_NE(yours, nullptr);
        // getStringAttribute gives an empty string when the attribute is missing, so this fails
        // unless "mutated" is present and literally "0".
        EXPECT_EQ(yours->getStringAttribute("mutated"), "0");
        EXPECT_NE(yours->getChildByName("PLAYED"), nullptr);
        ASSERT_NE(document->getChildByName("SEQ"), nullptr);
        // The ASSERT just above makes sure SEQ exists before it is dereferenced here; it must hold
        // five LANE children.
        EXPECT_EQ(childCount(*document->getChildByName("SEQ"), "LANE"), 5);

        const auto* presets = document->getChildByName("PRESETS");
        ASSERT_NE(presets, nullptr);
        for (const char* lane : {"BODY", "SNARE", "MACHINE", "METAL", "HIHAT"})
        {
            // Each lane attribute names the kit itself, so every kit points at lane presets
            // sharing its name in the Factory bank.
            EXPECT_EQ(presets->getStringAttribute(lane), kit.name) << lane;
            EXPECT_EQ(presets->getStringAttribute(juce::String(lane) + "_BANK"), "Factory") << lane;
        }
        EXPECT_EQ(presets->getStringAttribute("KIT"), kit.name);

        const auto* samples = document->getChildByName("SAMPLES");
        ASSERT_NE(samples, nullptr);
        // Factory kits bring no samples, though the SAMPLES element itself must be present.
        EXPECT_EQ(samples->getNumChildElements(), 0);
        const auto* motion = document->getChildByName("MOTION");
        ASSERT_NE(motion, nullptr);
        EXPECT_EQ(motion->getNumChildElements(), 5);
        // A missing path attribute also reads as an empty string, so this passes whether each of
        // the five lanes has an empty path or none at all.
        for (auto* lane : motion->getChildIterator()) EXPECT_EQ(lane->getStringAttribute("path"), "");
    }
}

TEST_F(FactoryContent, EveryKitLoadsWithItsTellingValues)
{
    // One processor loads every kit in turn, so each load must overwrite everything the previous
    // kit set.
    AyTumboProcessor p;
    for (const auto& kit : factoryKits())
    {
        SCOPED_TRACE(kit.name);
        ASSERT_TRUE(p.loadKit(kittest::factoryKitFile(kit.name)));
        EXPECT_EQ(p.currentKitName(), kit.name);
        // Tempo is checked with a looser tolerance (1e-4) than swing, gate and grind (1e-6).
        EXPECT_NEAR(realValue(p, "bpm"), kit.bpm, 1e-4);
        EXPECT_NEAR(realValue(p, "swing"), kit.swing, 1e-6);
        EXPECT_NEAR(realValue(p, "gate"), kit.gate, 1e-6);
        EXPECT_NEAR(realValue(p, "grind"), kit.grind, 1e-6);
        const auto pattern = p.copyPattern();
        for (int lane = 0; lane < 5; ++lane)
        {
            EXPECT_EQ(pattern.lanes[lane].length, kit.lengths[lane]) << lane;
            EXPECT_EQ(pattern.lanes[lane].rate, kit.rates[lane]) << lane;
        }
        for (int lane = 0; lane < 5; ++lane)
        {
            // After a kit load, every lane reports the kit's name as its preset and "Factory" as
            // its bank.
            EXPECT_EQ(p.lanePresetName(lane), kit.name) << lane;
            EXPECT_EQ(p.laneBankName(lane), "Factory") << lane;
        }
    }
}

TEST_F(FactoryContent, EveryLanePresetCarriesItsOwnNameAndLoadsIntoItsLane)
{
    // The expected PARAM count for each lane's presets, indexed by lane number.
    const int paramCounts[5] = {29, 30, 30, 35, 24};
    AyTumboProcessor p;
    for (int lane = 0; lane < 5; ++lane)
    {
        // Selecting the Factory bank is what makes listLanePresets return that lane's factory
        // files.
        ASSERT_TRUE(p.setBank(lane, "Factory"));
        const auto files = p.listLanePresets(lane);
        ASSERT_EQ(files.size(), 16) << lane;
        for (const auto& file : files)
        {
            SCOPED_TRACE(file.getFullPathName());
            const auto preset = aytumbo::readXmlFile(file);
            ASSERT_NE(preset, nullptr);
            // Each preset's name attribute must match its file name without the extension.
            EXPECT_EQ(preset->getStringAttribute("name"), file.getFileNameWithoutExtension());
            EXPECT_EQ(preset->getStringAttribute("version"), "1");
            EXPECT_EQ(childCount(*preset, "PARAM"), paramCounts[lane]);
            for (const char* absent : {"MOTION", "SAMPLE", "SOUND", "MWAVE"})
                EXPECT_EQ(childCount(*preset, absent), 0) << absent;
            const auto* yours = preset->getChildByName("YOURS");
            // Only presets of lane 3 carry a YOURS element, and every one of them must have it.
            EXPECT_EQ(yours != nullptr, lane == 3);
            if (yours != nullptr)
            {
                EXPECT_EQ(yours->getStringAttribute("mutated"), "0");
                EXPECT_TRUE(yours->hasAttribute("r0") && yours->hasAttribute("base_decay"));
            }
            // Every factory preset must load into its own lane, and the lane then reports the
            // file's base name.
            EXPECT_TRUE(p.loadLanePreset(lane, file));
            EXPECT_EQ(p.lanePresetName(lane), file.getFileNameWithoutExtension());
        }
    }
}
