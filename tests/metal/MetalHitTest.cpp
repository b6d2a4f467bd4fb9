/*
 * Checks buildMetalHit, which combines knobs, the corner weights from hitWeights, a note, an
 * optional Yours material and an optional loaded sound into a MetalHit. The tests cover the strike
 * position, pitch from note and tune, material indices, knobs that are copied, and the conditions
 * under which the loaded sound is passed on.
 */
#include "engine/metal/MetalHit.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace aytumbo;

TEST(MetalHit, PositionComesFromTheDotOrTheCorner)
{
    struct Case
    {
        int corner;
        float x, y;
    };
    // Corner 0 keeps the dot (0.3, 0.7). Corners 1 to 4 are expected at the four corners of the
    // unit square, and out-of-range corner 9 falls back to the dot.
    const Case cases[] = {{0, 0.3f, 0.7f}, {1, 0.0f, 0.0f}, {2, 1.0f, 0.0f},
                          {3, 0.0f, 1.0f}, {4, 1.0f, 1.0f}, {9, 0.3f, 0.7f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.corner);
        const MetalHit h =
            buildMetalHit(MetalKnobs{}, hitWeights(c.corner, 0.3, 0.7), 72, nullptr, nullptr, 0);
        EXPECT_NEAR(h.x, c.x, 1e-6);
        EXPECT_NEAR(h.y, c.y, 1e-6);
    }
}

TEST(MetalHit, PitchMaterialsAndKnobs)
{
    struct Case
    {
        int note;
        float tune;
        double hz;
    };
    // Tune adds semitones to the note, and note 72 is 220 Hz. For example, 84−12 = 72 gives 220
    // Hz, 79+2 = 81 is nine semitones up, and 60−36 = 24 is four octaves down (220/16).
    const Case cases[] = {{72, 0.0f, 220.0},
                          {84, -12.0f, 220.0},
                          {79, 2.0f, 220.0 * std::pow(2.0, 9.0 / 12.0)},
                          {60, -36.0f, 220.0 / 16.0}};
    for (const Case& c : cases)
    {
        MetalKnobs p;
        p.tune = c.tune;
        const MetalHit h = buildMetalHit(p, hitWeights(1, 0, 0), c.note, nullptr, nullptr, 0);
        EXPECT_NEAR(h.hz, c.hz, c.hz * 1e-6) << c.note << " " << c.tune;
    }

    MetalKnobs p;
    p.mat_a = 2.9f; // truncated
    p.mat_b = 7.0f; // beyond Yours: Yours
    p.mat_c = 4.0f;
    p.mat_d = 5.0f;
    p.seed = 12.0f;
    p.decay = 2.5f;
    p.ring_hz = 1234.0f;
    p.rattle_time = 0.7f;
    // The hit is expected to keep this very address, not a copy, as checked by h.yours below.
    const MetalMaterial yours = makeMaterial(kMaterialBell, 1);
    const MetalHit h = buildMetalHit(p, hitWeights(0, 0.5, 0.5), 72, &yours, nullptr, 0);
    EXPECT_EQ(h.mat[0], 2);
    EXPECT_EQ(h.mat[1], 5);
    EXPECT_EQ(h.mat[2], 4);
    EXPECT_EQ(h.mat[3], 5);
    EXPECT_EQ(h.seed, 12);
    EXPECT_EQ(h.yours, &yours);
    EXPECT_EQ(h.decay, 2.5f);
    EXPECT_EQ(h.ring_hz, 1234.0f);
    EXPECT_EQ(h.rattle_time, 0.7f);
    // Knobs left at their defaults pass through unchanged.
    EXPECT_EQ(h.drive, MetalKnobs{}.drive);
    EXPECT_EQ(h.noise, MetalKnobs{}.noise);
}

TEST(MetalHit, LoadedSoundPassesOnlyWhenChosenAndAudible)
{
    const float sound[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    struct Case
    {
        float source, through, dry;
        const float* playable;
        bool passes;
    };
    // The sound passes only with a non-zero source, a non-null buffer and a non-zero through or
    // dry level. Otherwise through is null and the length is 0.
    const Case cases[] = {
        {1.0f, 0.5f, 0.0f, sound, true},    {1.0f, 0.0f, 0.4f, sound, true},
        {1.0f, 0.0f, 0.0f, sound, false},   {0.0f, 0.5f, 0.5f, sound, false},
        {1.0f, 0.5f, 0.5f, nullptr, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.source << " " << c.through << " " << c.dry);
        MetalKnobs p;
        p.source = c.source;
        p.through = c.through;
        p.dry = c.dry;
        const MetalHit h = buildMetalHit(p, hitWeights(1, 0, 0), 72, nullptr, c.playable, 4);
        EXPECT_EQ(h.through, c.passes ? sound : nullptr);
        EXPECT_EQ(h.throughLength, c.passes ? 4 : 0);
        if (c.passes)
        {
            EXPECT_EQ(h.throughLevel, c.through);
            EXPECT_EQ(h.dry, c.dry);
        }
    }
}
