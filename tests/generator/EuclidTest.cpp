// Euclidean hits: placements for a table of (k, n, rotation) and the generator's hit counts.

#include "generator/Euclid.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string text(const std::vector<bool>& hits)
{
    std::string s;
    for (bool h : hits) s.push_back(h ? 'x' : '.');
    return s;
}

TEST(Euclid, Placements)
{
    struct Case
    {
        int k, n, rotation;
        const char* expected;
    };
    const Case cases[] = {
        {4, 16, 0, "x...x...x...x..."},
        {3, 8, 0, "x..x..x."},
        {3, 8, 2, "x.x..x.."},
        {3, 8, -1, "..x..x.x"},
        {5, 8, 0, "x.x.xx.x"},
        {1, 8, 3, "...x...."},
        {8, 8, 5, "xxxxxxxx"},
        {0, 4, 0, "...."},
        {11, 16, 0, "x.xx.xx.xx.xx.xx"},
        {40, 4, 0, "xxxx"}, // more hits than steps: every step
        {1, 1, 0, "x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text(aytumbo::seq::euclidHits(c.k, c.n, c.rotation)), c.expected)
            << c.k << " in " << c.n << " rotated " << c.rotation;
    EXPECT_TRUE(aytumbo::seq::euclidHits(3, 0, 0).empty());
}

TEST(Euclid, HitCounts)
{
    struct Case
    {
        float busy;
        int steps;
        float density;
        int expected;
    };
    const Case cases[] = {
        {0.5f, 16, 0.7f, 11}, // 11.2
        {0.0f, 8, 0.08f, 1},  // 0.256 rounds to 0, raised to one hit
        {1.0f, 32, 0.7f, 32}, // 35.84 limited to the steps
        {0.5f, 10, 0.25f, 3}, // 2.5: halves round away from zero
        {1.0f, 16, 0.25f, 6}, // 6.4
        {0.5f, 32, 0.12f, 4}, // 3.84
        {0.5f, 1, 0.08f, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(aytumbo::seq::euclidHitCount(c.busy, c.steps, c.density), c.expected)
            << c.busy << " " << c.steps << " " << c.density;
}

} // namespace
