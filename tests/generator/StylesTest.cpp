// The style table: its order and names, the shape of every style's lists, and that every written
// text and corner name is one the instrument knows.

#include "generator/Styles.h"
#include "engine/waves/LaneNames.h"
#include "seq/PatternText.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
using namespace aytumbo;
using seq::Style;

// Duplicate names collapse in the set.
std::set<std::string> names(const char* (*name)(int), int count)
{
    std::set<std::string> set;
    for (int i = 0; i < count; ++i) set.insert(name(i));
    return set;
}

void expectAllIn(const std::vector<const char*>& list, const std::set<std::string>& known, size_t size)
{
    EXPECT_EQ(list.size(), size);
    for (const char* n : list) EXPECT_EQ(known.count(n), 1u) << n;
}

TEST(Styles, TableOrderNamesAndScalars)
{
    // Order matters because the style option indexes this table, so tests that take 8 as Broken
    // and 9 as Chip rely on it.
    const char* expected[] = {"Techno", "Industrial", "House",  "Electro", "Drum & Bass", "Trap",
                              "Dub",    "Ambient",    "Broken", "Chip",    "Tribal",      "Hard"};
    const auto& table = seq::styles();
    ASSERT_EQ(table.size(), 12u);
    for (size_t i = 0; i < table.size(); ++i)
    {
        EXPECT_STREQ(table[i].name, expected[i]);
        EXPECT_EQ(table[i].rate, i == 8 ? 3 : 2); // only Broken plays triplet sixteenths
        EXPECT_EQ(table[i].waves, i == 9);        // only Chip asks for the built-in waves
        EXPECT_FALSE(table[i].pitches.empty());
        EXPECT_GE(table[i].swingMax, 0.0f);
        EXPECT_LE(table[i].swingMax, 1.0f);
    }
    EXPECT_EQ(table[4].bpm, 172.0f);
    EXPECT_EQ(table[3].pitches[0], -12); // Electro's root
}

TEST(Styles, IndexIsClampedToTheTable)
{
    // Out-of-range indices clamp to the nearest end rather than wrapping: -3 gives Techno and 20
    // gives Hard.
    EXPECT_STREQ(seq::styleAt(-3).name, "Techno");
    EXPECT_STREQ(seq::styleAt(0).name, "Techno");
    EXPECT_STREQ(seq::styleAt(11).name, "Hard");
    EXPECT_STREQ(seq::styleAt(20).name, "Hard");
}

TEST(Styles, PatternVariantsParseToEqualLengths)
{
    for (const Style& s : seq::styles())
    {
        SCOPED_TRACE(s.name);
        // Broken cycles through 12 steps and every other style through 16, and each of the three
        // lists holds three variants.
        const size_t length = std::string(s.name) == "Broken" ? 12u : 16u;
        for (const auto* list : {&s.bodyPatterns, &s.snarePatterns, &s.hatPatterns})
        {
            EXPECT_EQ(list->size(), 3u);
            for (const char* text : *list)
            {
                // Only parsed steps are counted, so blanks and bars inside a text do not change
                // its length.
                const auto parsed = seq::parsePatternText(text);
                EXPECT_TRUE(parsed.unknown.empty()) << text;
                EXPECT_EQ(parsed.steps.size(), length) << text;
            }
        }
    }
}

TEST(Styles, CornerNamesAreSoundsOfTheirLane)
{
    const auto body = names(bodyTypeName, kNumBodyTypes);
    const auto snare = names(snareMaterialName, kNumSnareMaterials);
    auto machine = names(machineMaterialName, kNumMachineMaterials);
    // With "From file" removed from the known set, any style that lists it as a machine corner
    // fails.
    machine.erase("From file");
    // No name function is used for this lane, so its known names are written out here.
    const std::set<std::string> metal{"Bar", "Plate", "Pipe", "Bell", "Scrap"};
    for (const Style& s : seq::styles())
    {
        SCOPED_TRACE(s.name);
        expectAllIn(s.bodyCorners, body, 4);
        expectAllIn(s.snareCorners, snare, 4);
        // Machine lists have six corners and the other lanes four.
        expectAllIn(s.machineCorners, machine, 6);
        expectAllIn(s.metalCorners, metal, 4);
    }
}

} // namespace
