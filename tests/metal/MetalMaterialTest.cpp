/*
 * Checks makeMaterial and sanitiseMaterial. It covers the built-in tables and how they are
 * extended, the seeded Scrap generator against fixed reference values and its bounds, the mapping
 * of unknown types to Scrap, and how sanitising replaces or clamps each field.
 */
#include "engine/metal/MetalMaterial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace aytumbo;

namespace
{
// One row per built-in type, giving where its listed ratios end and how its decays fall.
struct BuiltInCase
{
    int type;
    float lastListed; // ratio of the last listed mode
    int listed;       // listed ratios; the rest are extended by x1.37
    float exponent;   // decayMul[j] = (1 / (j + 1))^exponent
};
} // namespace

TEST(MetalMaterial, BuiltInRatiosExtensionAndDecays)
{
    const BuiltInCase cases[] = {
        {kMaterialBar, 31.87f, 8, 0.35f},
        {kMaterialPlate, 5.13f, 12, 0.25f},
        {kMaterialPipe, 19.6f, 8, 0.15f},
        {kMaterialBell, 8.215f, 12, 0.1f},
    };
    for (const BuiltInCase& c : cases)
    {
        SCOPED_TRACE(c.type);
        // Built with seed 99 here and seed 1 at the end; the table values are expected either way.
        const MetalMaterial m = makeMaterial(c.type, 99);
        EXPECT_FLOAT_EQ(m.ratio[c.listed - 1], c.lastListed);
        double expected = c.lastListed;
        // Each slot past the list is 1.37 times the one before. For Bar, slot 8 is 31.87 × 1.37 ≈
        // 43.66.
        for (int i = c.listed; i < kMetalModes; ++i)
        {
            expected *= 1.37;
            EXPECT_NEAR(m.ratio[i], expected, expected * 1e-5) << "mode " << i;
        }
        for (int j = 0; j < kMetalModes; ++j)
        {
            // For Bar, mode 1 decays at (1/2)^0.35 ≈ 0.785 of the base. Every built-in mode has
            // amplitude 1.
            EXPECT_NEAR(m.decayMul[j], std::pow(1.0 / (j + 1), double(c.exponent)), 1e-6) << "mode " << j;
            EXPECT_EQ(m.amp[j], 1.0f);
        }
        // Built-ins leave both base fields at zero.
        EXPECT_EQ(m.baseHz, 0.0f);
        EXPECT_EQ(m.baseDecay, 0.0f);
    }
    EXPECT_FLOAT_EQ(makeMaterial(kMaterialBell, 1).ratio[0], 0.5f);
}

// Reference values computed separately from the generator's definition, in single precision.
TEST(MetalMaterial, ScrapFollowsItsGeneratorForTwoSeeds)
{
    struct ScrapCase
    {
        uint32_t seed;
        float ratio1, ratio5, ratio11, decay1, decay11;
    };
    const ScrapCase cases[] = {
        {1, 1.21801f, 5.871834f, 163.1787f, 0.6716579f, 0.6175838f},
        {7, 1.335896f, 8.380911f, 165.5386f, 0.6201016f, 0.5734261f},
    };
    for (const ScrapCase& c : cases)
    {
        SCOPED_TRACE(c.seed);
        const MetalMaterial m = makeMaterial(kMaterialScrap, c.seed);
        // Scrap always starts at ratio 1 and decay 1. Slot 11 is near 163, so single precision
        // only holds it to about 1e-3.
        EXPECT_EQ(m.ratio[0], 1.0f);
        EXPECT_EQ(m.decayMul[0], 1.0f);
        EXPECT_NEAR(m.ratio[1], c.ratio1, 1e-5);
        EXPECT_NEAR(m.ratio[5], c.ratio5, 1e-5);
        EXPECT_NEAR(m.ratio[11], c.ratio11, 1e-3);
        EXPECT_NEAR(m.decayMul[1], c.decay1, 1e-6);
        EXPECT_NEAR(m.decayMul[11], c.decay11, 1e-6);
        // Each step between neighbouring ratios lies in [1.18, 2.08), and every decay lies in
        // [0.25, 1].
        for (int i = 1; i < kMetalModes; ++i)
        {
            const float step = m.ratio[i] / m.ratio[i - 1];
            EXPECT_GE(step, 1.18f);
            EXPECT_LT(step, 2.08f);
            EXPECT_GE(m.decayMul[i], 0.25f);
            EXPECT_LE(m.decayMul[i], 1.0f);
        }
    }
    // Any type outside the built-ins is Scrap, and the same seed always gives the same material.
    const MetalMaterial a = makeMaterial(kMaterialScrap, 7), b = makeMaterial(-3, 7), c = makeMaterial(9, 7);
    for (int i = 0; i < kMetalModes; ++i)
    {
        EXPECT_EQ(a.ratio[i], b.ratio[i]);
        EXPECT_EQ(a.ratio[i], c.ratio[i]);
        EXPECT_EQ(a.decayMul[i], c.decayMul[i]);
    }
}

TEST(MetalMaterial, SanitiserReplacesNonFiniteAndClampsRanges)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const MetalMaterial bar = makeMaterial(kMaterialBar, 1);

    MetalMaterial m = makeMaterial(kMaterialPlate, 1);
    const MetalMaterial plate = m;
    // Non-finite ratios and decays take Bar's value at the same slot. Ratios at or below zero are
    // raised to 1e-3.
    m.ratio[2] = nan;
    m.ratio[3] = inf;
    m.ratio[4] = -3.0f;
    m.ratio[5] = 0.0f;
    m.decayMul[1] = nan;
    m.decayMul[2] = -inf;
    // Negative decays become 0, but a large one such as 40 is kept.
    m.decayMul[3] = -0.5f;
    m.decayMul[4] = 40.0f;
    // A non-finite amplitude becomes 1, other amplitudes are clamped into [0, 1], and non-finite
    // base fields become 0.
    m.amp[0] = nan;
    m.amp[1] = 2.0f;
    m.amp[2] = -0.5f;
    m.amp[3] = 0.4f;
    m.baseHz = inf;
    m.baseDecay = nan;

    const MetalMaterial s = sanitiseMaterial(m);
    EXPECT_EQ(s.ratio[2], bar.ratio[2]);
    EXPECT_EQ(s.ratio[3], bar.ratio[3]);
    EXPECT_FLOAT_EQ(s.ratio[4], 1e-3f);
    EXPECT_FLOAT_EQ(s.ratio[5], 1e-3f);
    // Slots that were not touched keep the plate's values.
    EXPECT_EQ(s.ratio[6], plate.ratio[6]);
    EXPECT_EQ(s.decayMul[1], bar.decayMul[1]);
    EXPECT_EQ(s.decayMul[2], bar.decayMul[2]);
    EXPECT_EQ(s.decayMul[3], 0.0f);
    EXPECT_EQ(s.decayMul[4], 40.0f);
    EXPECT_EQ(s.amp[0], 1.0f);
    EXPECT_EQ(s.amp[1], 1.0f);
    EXPECT_EQ(s.amp[2], 0.0f);
    EXPECT_EQ(s.amp[3], 0.4f);
    EXPECT_EQ(s.baseHz, 0.0f);
    EXPECT_EQ(s.baseDecay, 0.0f);
}
