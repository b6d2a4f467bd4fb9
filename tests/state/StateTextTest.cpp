/*
 * Tests the text forms of a lane's 32 steps and of a 64-point path. A step is written as six
 * space-separated integers, and steps are joined by semicolons. Reading clamps each field and
 * leaves steps the text does not fully set at their defaults. A path reads back only when exactly
 * 64 finite two-field points come through. The helpers compare steps field by field and build path
 * texts of repeated points.
 */
#include "library/state/StateText.h"
#include "StateFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

using namespace aytumbo;

namespace
{
// Compares exactly the six fields the text carries, in the order on, corner, pitch, velocity,
// chance, ratchet.
bool sameStep(const StepFields& a, const StepFields& b)
{
    return a.on == b.on && a.corner == b.corner && a.pitch == b.pitch && a.velocity == b.velocity &&
           a.chance == b.chance && a.ratchet == b.ratchet;
}

// Repeats one "x y" pair, so pathText(2) gives "0.2500 0.7500;0.2500 0.7500".
juce::String pathText(int points, const char* point = "0.2500 0.7500")
{
    juce::StringArray parts;
    for (int i = 0; i < points; ++i) parts.add(point);
    return parts.joinIntoString(";");
}
} // namespace

TEST(StepsText, WritesSixIntegersPerStepForAll32Steps)
{
    LaneSteps steps{};
    juce::StringArray expected;
    // A default step writes as off, corner 0, pitch 0, velocity 100, chance 100, ratchet 1.
    for (int i = 0; i < 32; ++i) expected.add("0 0 0 100 100 1");
    EXPECT_EQ(writeStepsText(steps), expected.joinIntoString(";"));

    steps[0] = {1, 2, -2, 100, 100, 1};
    steps[31] = {1, 4, 12, 127, 0, 4};
    const auto text = writeStepsText(steps);
    EXPECT_TRUE(text.startsWith("1 2 -2 100 100 1;0 0 0 100 100 1;"));
    EXPECT_TRUE(text.endsWith(";1 4 12 127 0 4"));

    const auto back = readStepsText(text);
    for (int i = 0; i < 32; ++i) EXPECT_TRUE(sameStep(back[(size_t)i], steps[(size_t)i])) << i;
}

TEST(StepsText, ClampsFieldsAndKeepsDefaultsForWhatTheTextDoesNotSet)
{
    const StepFields def{};
    struct Case
    {
        const char* what;
        const char* entry;
        StepFields expected;
    };
    // The cases show the clamp ranges: on becomes 1 for any non-zero value, corner 0..4, pitch
    // -12..12, velocity 1..127, chance 0..100 and ratchet 1..4. For example "1 7 -20 0 300 9"
    // gives corner 4, pitch -12, velocity 1, chance 100 and ratchet 4. An entry of fewer than six
    // fields keeps the whole default step, and fields past the sixth are ignored. In the overflow
    // case 4294967396 is 2^32 + 100, so it wraps to 100.
    const std::vector<Case> cases = {
        {"in range", "1 2 -2 100 100 1", {1, 2, -2, 100, 100, 1}},
        {"all clamped", "1 7 -20 0 300 9", {1, 4, -12, 1, 100, 4}},
        {"low ends", "0 -3 -99 -5 -1 0", {0, 0, -12, 1, 0, 1}},
        {"any non-zero on", "-1 0 0 100 100 1", {1, 0, 0, 100, 100, 1}},
        {"three fields", "1 2 3", def},
        {"five fields", "1 2 3 4 5", def},
        {"seven fields", "1 1 1 50 50 2 99", {1, 1, 1, 50, 50, 2}},
        {"words read as 0", "a b c d e f", {0, 0, 0, 1, 0, 1}},
        {"leading blanks and trailing junk", "1 \t2 3x 4 5 6", {1, 2, 3, 4, 5, 4}},
        // Empty fields count: field 1 is the empty text between the two blanks.
        {"double blank", "1  2 3 4 5", {1, 0, 2, 3, 4, 4}},
        {"signs", "1 +2 -0 +100 100 1", {1, 2, 0, 100, 100, 1}},
        {"overflowing digits wrap", "1 0 0 4294967396 100 1", {1, 0, 0, 100, 100, 1}},
        {"empty entry", "", def},
    };
    for (const auto& c : cases)
    {
        // The second entry shows that a malformed first entry neither shifts nor spoils the next
        // step, and step 2 shows that unset steps stay at the default.
        const auto steps = readStepsText(juce::String(c.entry) + ";1 1 1 1 1 1");
        EXPECT_TRUE(sameStep(steps[0], c.expected)) << c.what;
        EXPECT_TRUE(sameStep(steps[1], StepFields{1, 1, 1, 1, 1, 1})) << c.what;
        EXPECT_TRUE(sameStep(steps[2], def)) << c.what;
    }
}

TEST(StepsText, ReadsAtMost32EntriesAndNothingFromAnEmptyText)
{
    for (const auto& s : readStepsText("")) EXPECT_TRUE(sameStep(s, StepFields{}));

    juce::StringArray entries;
    // Of the 40 entries, only the first 32 land, each with pitch i % 13.
    for (int i = 0; i < 40; ++i) entries.add("1 0 " + juce::String(i % 13) + " 100 100 1");
    const auto steps = readStepsText(entries.joinIntoString(";"));
    for (int i = 0; i < 32; ++i) EXPECT_EQ(steps[(size_t)i].pitch, i % 13) << i;

    // Leading empty entries count as entries (and leave their steps at the default).
    const auto shifted = readStepsText(";;1 3 0 100 100 1");
    EXPECT_EQ(shifted[0].on, 0);
    EXPECT_EQ(shifted[1].on, 0);
    EXPECT_EQ(shifted[2].corner, 3);
}

TEST(StepsText, TemplatesFillTheSequencersStepRecord)
{
    // The template overloads take another record type with the same fields, and writing it must
    // match writing LaneSteps.
    statetest::Step steps[32];
    steps[3] = {1, 3, -12, 127, 55, 2};
    steps[30] = {1, 0, 12, 1, 0, 4};
    const auto text = writeStepsText(steps);
    LaneSteps fields{};
    fields[3] = {1, 3, -12, 127, 55, 2};
    fields[30] = {1, 0, 12, 1, 0, 4};
    EXPECT_EQ(text, writeStepsText(fields));

    statetest::Step back[32];
    // The non-default fill shows that reading resets every step the text lacks, here steps 1 to
    // 31.
    for (auto& s : back) s = {1, 1, 5, 5, 5, 3}; // every record is overwritten
    readStepsText("1 7 -20 0 300 9", back);
    EXPECT_EQ(back[0].corner, 4);
    EXPECT_EQ(back[0].pitch, -12);
    EXPECT_EQ(back[0].velocity, 1);
    EXPECT_EQ(back[0].ratchet, 4);
    EXPECT_EQ(back[1].on, 0);
    EXPECT_EQ(back[1].velocity, 100);

    readStepsText(text, back);
    EXPECT_EQ(back[3].pitch, -12);
    EXPECT_EQ(back[30].pitch, 12);
    EXPECT_EQ(back[30].chance, 0);
}

TEST(PathText, WritesFourDecimalsAndReadsBack64Points)
{
    PathPoints p = statetest::circlePath();
    p[0] = {0.25f, 0.75f};
    p[1] = {0.0f, 1.0f};
    const auto text = writePathText(p);
    EXPECT_TRUE(text.startsWith("0.2500 0.7500;0.0000 1.0000;"));
    EXPECT_EQ(juce::StringArray::fromTokens(text, ";", "").size(), 64);

    const auto back = readPathText(text);
    ASSERT_TRUE(back.has_value());
    for (int i = 0; i < 64; ++i)
    {
        // A tolerance of 0.00005 is half the last of the four written decimals.
        EXPECT_NEAR((*back)[(size_t)i].x, p[(size_t)i].x, 0.00005f) << i;
        EXPECT_NEAR((*back)[(size_t)i].y, p[(size_t)i].y, 0.00005f) << i;
    }
}

TEST(PathText, OnlyExactly64FinitePointsMakeAPath)
{
    EXPECT_TRUE(readPathText(pathText(64)).has_value());
    EXPECT_FALSE(readPathText(pathText(63)).has_value());
    EXPECT_FALSE(readPathText(pathText(65)).has_value());
    EXPECT_FALSE(readPathText("").has_value());

    // Entries without exactly two fields are skipped, not counted.
    EXPECT_TRUE(readPathText(pathText(64) + ";0.5;0.1 0.2 0.3;;0.5  0.5").has_value());
    EXPECT_FALSE(readPathText(pathText(63) + ";0.5").has_value());

    // 1e39 exceeds the float range and is refused like infinity.
    for (const char* bad : {"nan 0.5", "0.5 inf", "-inf 0", "1e39 0.5"})
        EXPECT_FALSE(readPathText(pathText(63) + ";" + bad).has_value()) << bad;
}

TEST(PathText, ReadsFieldsAsFloatsAndClampsToThePad)
{
    // "abc" reads as 0 and the exponent form is accepted, then both coordinates clamp into 0..1,
    // so 1.5 becomes 1 and -0.25 becomes 0.
    const auto p = readPathText(pathText(62) + ";0.5e0 abc;1.5 -0.25");
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ((*p)[62].x, 0.5f);
    EXPECT_EQ((*p)[62].y, 0.0f);
    EXPECT_EQ((*p)[63].x, 1.0f);
    EXPECT_EQ((*p)[63].y, 0.0f);
}
