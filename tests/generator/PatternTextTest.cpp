// Pattern texts into steps: the alphabet, skipped separators, unknown characters, and the
// pitches handed to the on-steps.

#include "seq/PatternText.h"

#include <gtest/gtest.h>

namespace
{
using aytumbo::seq::parsePatternText;
using aytumbo::seq::Step;

// Fields in order: on, corner, pitch, velocity, chance, ratchet.
Step step(int on, int corner, int velocity, int chance = 100, int ratchet = 1)
{
    // Pitch is always 0 here because parsing leaves it at 0; applyPitches sets it later.
    return Step{uint8_t(on), uint8_t(corner), 0, uint8_t(velocity), uint8_t(chance), uint8_t(ratchet)};
}

TEST(PatternText, Alphabet)
{
    struct Case
    {
        char c;
        Step expected;
    };
    // Upper-case letters are accents at 125 and lower-case plain hits at 100; 'g' is a quiet hit,
    // '?' and '~' lower chance as well as velocity, and a digit is a ratchet of that count at 95.
    const Case cases[] = {
        {'.', step(0, 0, 100)},    {'x', step(1, 0, 100)},        {'X', step(1, 0, 125)},
        {'A', step(1, 1, 125)},    {'D', step(1, 4, 125)},        {'a', step(1, 1, 100)},
        {'c', step(1, 3, 100)},    {'g', step(1, 0, 50)},         {'?', step(1, 0, 90, 50)},
        {'~', step(1, 0, 80, 25)}, {'2', step(1, 0, 95, 100, 2)}, {'4', step(1, 0, 95, 100, 4)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(1, c.c));
        const auto parsed = parsePatternText(std::string(1, c.c));
        ASSERT_EQ(parsed.steps.size(), 1u);
        EXPECT_TRUE(parsed.steps[0] == c.expected);
        EXPECT_TRUE(parsed.unknown.empty());
    }
}

TEST(PatternText, BlanksAndBarsMakeNoStepAndUnknownCharactersAreCollected)
{
    // Tracing "x.| X Z1e5x": '|' and the blanks are dropped silently, while Z, 1, e and 5 are
    // collected in order. '1' counts as unknown even though '2' and '4' are ratchets.
    const auto parsed = parsePatternText("x.| X Z1e5x");
    EXPECT_EQ(parsed.steps.size(), 4u); // x . X x
    EXPECT_EQ(std::string(parsed.unknown.begin(), parsed.unknown.end()), "Z1e5");
}

TEST(PatternText, PitchesGoToOnStepsInOrderWithinAnOctave)
{
    auto steps = parsePatternText("x..x.xx").steps;
    // The on-steps at 0, 3, 5 and 6 take 14, -3 and -20, and then the list starts again. 14 is
    // clamped to 12 and -20 to -12, and the off steps keep 0.
    aytumbo::seq::applyPitches(steps, {14, -3, -20});
    const int expected[] = {12, 0, 0, -3, 0, -12, 12};
    for (size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(steps[i].pitch, expected[i]) << i;

    auto unpitched = parsePatternText("xx").steps;
    aytumbo::seq::applyPitches(unpitched, {});
    // With an empty list every pitch stays 0.
    EXPECT_EQ(unpitched[1].pitch, 0);
}

} // namespace
