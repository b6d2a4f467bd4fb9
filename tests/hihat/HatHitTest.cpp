#include "engine/hihat/HatHit.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace aytumbo;

namespace
{
// Corner sounds by index: 0 Closed, 1 Pedal, 2 Open, 3 Sizzle, 4 Shaker, 5 Trash.
HatKnobs cornersOf(float a, float b, float c, float d)
{
    HatKnobs k;
    k.h_mat_a = a;
    k.h_mat_b = b;
    k.h_mat_c = c;
    k.h_mat_d = d;
    return k;
}
} // namespace

TEST(HatHit, RatioAndDecayBlendOnALogScaleAmountsLinearly)
{
    struct Case
    {
        const char* what;
        HatKnobs knobs;
        int corner;
        double x, y;
        int note;
        double ratio, decay, tone, metal, sizzle, drive;
    };
    HatKnobs longDecay = cornersOf(3, 0, 0, 0);
    longDecay.h_decay = 3.0f;
    HatKnobs shifted = cornersOf(4, 0, 0, 0);
    shifted.h_tone = 0.8f;
    shifted.h_metal = 0.0f;
    shifted.h_sizzle = 0.9f;
    shifted.h_drive = 0.5f;
    HatKnobs tuned = cornersOf(0, 0, 0, 0);
    tuned.h_tune = -12.0f;

    const Case cases[] = {
        // Halfway between Closed (ratio 1, 0.08 s) and Trash (0.7, 0.5 s): geometric means.
        {"Closed-Trash halfway", cornersOf(0, 5, 2, 3), 0, 0.5, 0.0, 84, std::sqrt(0.7),
         std::sqrt(0.08 * 0.5), 0.55, 0.8, 0.3, 0.45},
        // Channel 3 plays corner B exactly, wherever the dot is.
        {"corner B ignores the dot", cornersOf(0, 1, 2, 3), 2, 0.7, 0.3, 84, 0.9, 0.04, 0.45, 0.8, 0.1, 0.05},
        // Centre of Open, Sizzle, Shaker, Trash.
        {"centre of four", cornersOf(2, 3, 4, 5), 0, 0.5, 0.5, 84, std::pow(1.0 * 1.1 * 1.3 * 0.7, 0.25),
         std::pow(0.9 * 1.6 * 0.12 * 0.5, 0.25), 0.6375, 0.5625, 0.475, 0.2625},
        // 3 s on Sizzle would be 60 s: clamped to 4 s.
        {"decay clamped", longDecay, 1, 0, 0, 84, 1.1, 4.0, 0.7, 0.6, 0.85, 0.15},
        // Knobs shift amounts around their defaults and clamp: Shaker metal 0.05 - 0.7 -> 0.
        {"knob shifts", shifted, 1, 0, 0, 84, 1.3, 0.12, 0.95, 0.0, 1.0, 0.5},
        {"note and tune", tuned, 1, 0, 0, 108, 2.0, 0.08, 0.6, 0.7, 0.0, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const HatHit h = buildHatHit(c.knobs, hitWeights(c.corner, c.x, c.y), c.note, 77u, nullptr);
        EXPECT_NEAR(h.ratio, c.ratio, 1e-5 * c.ratio);
        EXPECT_NEAR(h.decay, c.decay, 1e-5 * c.decay);
        EXPECT_NEAR(h.tone, c.tone, 1e-6);
        EXPECT_NEAR(h.metal, c.metal, 1e-6);
        EXPECT_NEAR(h.sizzle, c.sizzle, 1e-6);
        EXPECT_NEAR(h.drive, c.drive, 1e-6);
        EXPECT_FLOAT_EQ(h.level, c.knobs.h_level);
        EXPECT_EQ(h.seed, 77u);
    }
}

TEST(HatHit, CornerChoiceIsTruncatedAndClamped)
{
    const struct
    {
        float value;
        int index;
    } cases[] = {{-3.0f, 0}, {0.0f, 0}, {2.9f, 2}, {5.0f, 5}, {12.0f, 5}, {NAN, 0}};
    for (const auto& c : cases) EXPECT_EQ(hatCornerIndex(c.value), c.index) << c.value;
}
