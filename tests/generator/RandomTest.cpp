// The generator's random draws against values worked out by hand from a plain 32-bit Mersenne
// Twister: the raw outputs, the unit draw, the unbiased index (with a rejected draw) and the
// front-to-back shuffle.

#include "generator/GeneratorRandom.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using aytumbo::seq::GeneratorRandom;

TEST(GeneratorRandom, RawOutputsAreTheStandardMersenneTwister)
{
    GeneratorRandom r(12345);
    EXPECT_EQ(r.raw(), 3992670690u);
    EXPECT_EQ(r.raw(), 3823185381u);
}

TEST(GeneratorRandom, UnitDrawIsTheTop24BitsOfOneOutput)
{
    GeneratorRandom r(12345);
    // 3992670690 >> 8 = 15596369 and 3823185381 >> 8 = 14934317, over 2^24.
    EXPECT_EQ(r.unit(), 15596369.0f / 16777216.0f);
    EXPECT_EQ(r.unit(), 14934317.0f / 16777216.0f);

    GeneratorRandom same(12345);
    EXPECT_FALSE(same.chance(0.0f));    // p = 0 still takes its draw ...
    EXPECT_EQ(same.raw(), 3823185381u); // ... so the next output is the second one
}

TEST(GeneratorRandom, IndexTable)
{
    struct Case
    {
        uint32_t seed;
        int n;
        int expected[5];
    };
    const Case cases[] = {
        {1, 2, {0, 1, 1, 1, 0}},
        {1, 6, {2, 5, 4, 5, 0}},
        {7, 16, {1, 3, 12, 5, 7}},
        {42, 3, {1, 2, 2, 0, 2}},
        {99, 32, {21, 23, 15, 26, 26}},
        {5, 1, {0, 0, 0, 0, 0}},
        {2024, 1000000007, {588014519, 757153395, 699108747, 738747274, 188151963}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("seed " + std::to_string(c.seed) + " n " + std::to_string(c.n));
        GeneratorRandom r(c.seed);
        for (int expected : c.expected) EXPECT_EQ(r.randomIndex(c.n), expected);
    }
}

TEST(GeneratorRandom, IndexDrawsAgainBelowTheRejectionThreshold)
{
    // Seed 14: the first output 2207369835 times n leaves low bits below (2^32 - n) mod n, so the
    // index comes from the second output and the third is next.
    GeneratorRandom r(14);
    EXPECT_EQ(r.randomIndex(1000000007), 921893444);
    EXPECT_EQ(r.raw(), 3320718604u);
}

TEST(GeneratorRandom, IndexRefusesAnEmptyRangeWithoutDrawing)
{
    for (int n : {0, -1, -100})
    {
        GeneratorRandom r(12345);
        EXPECT_EQ(r.randomIndex(n), 0);
        EXPECT_EQ(r.raw(), 3992670690u);
    }
}

TEST(GeneratorRandom, ShuffleIsFisherYatesFromTheFront)
{
    GeneratorRandom r(2);
    std::vector<char> list{'a', 'b', 'c', 'd', 'e', 'f'};
    r.shuffle(list);
    EXPECT_EQ(std::string(list.begin(), list.end()), "dabfec");
}

} // namespace
