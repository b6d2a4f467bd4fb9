/*
 * Tests buildSnareHit, which turns knob values, weights over the four material corners, a MIDI
 * note, a seed and a wave pointer into the parameters of one snare hit. The build helper gets
 * weights from hitWeights, either for the dot at x, y or for a chosen corner. It always passes
 * seed 77 and no wave. The tests check how corners blend, corner selection, transposition by note
 * and tune, knob shifts, scaling and clamps, the choice of material, and the pass-through of seed
 * and wave.
 */
#include "engine/snare/SnareHit.h"
#include "engine/dsp/Dsp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace aytumbo;

namespace
{
// Materials A Classic, B Fat, C Piccolo, D Industrial (the parameters' defaults).
SnareHit build(const SnareKnobs& knobs, double x, double y, int note = 48, int corner = 0)
{
    // Corner 0 uses the dot position, 1..4 pick one corner outright. Note 48 with tune 0 plays a
    // corner at its own pitch, so Classic sounds at 185 Hz.
    return buildSnareHit(knobs, hitWeights(corner, x, y), note, 77u, nullptr);
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
} // namespace

// Frequencies and times blend on a log scale, amounts linearly.
TEST(SnareHit, BlendsFrequenciesAndTimesGeometricallyAndAmountsLinearly)
{
    const SnareKnobs knobs;
    const SnareHit ab = build(knobs, 0.5, 0.0); // halfway Classic .. Fat
    // Geometric mean: sqrt(185 × 140) ≈ 160.9 Hz, below the linear midpoint 162.5.
    EXPECT_NEAR(ab.hz, std::sqrt(185.0 * 140.0), 1e-3);
    EXPECT_NEAR(ab.bodyDecay, std::sqrt(0.2 * 0.35), 1e-6);
    EXPECT_NEAR(ab.length, std::sqrt(0.6 * 1.2), 1e-6);
    EXPECT_NEAR(ab.body, (0.6 + 0.85) / 2, 1e-6);
    EXPECT_NEAR(ab.punch, (0.4 + 0.55) / 2, 1e-6);
    EXPECT_NEAR(ab.drive, 0.05, 1e-6);

    const SnareHit centre = build(knobs, 0.5, 0.5);
    // At the centre each corner weighs a quarter, so frequency and time become fourth roots of the
    // four corners' product.
    EXPECT_NEAR(centre.hz, std::pow(185.0 * 140.0 * 290.0 * 170.0, 0.25), 1e-3);
    EXPECT_NEAR(centre.tone, (0.55 + 0.4 + 0.8 + 0.6) / 4, 1e-6);
    EXPECT_NEAR(centre.length, std::pow(0.6 * 1.2 * 0.35 * 2.0, 0.25), 1e-6);
}

TEST(SnareHit, CornerSelectorPlaysThatCornerWhateverTheDot)
{
    const SnareKnobs knobs;
    struct Case
    {
        int corner;
        float hz, body, length;
    };
    const Case cases[] = {{1, 185.0f, 0.6f, 0.6f},
                          {2, 140.0f, 0.85f, 1.2f},
                          {3, 290.0f, 0.45f, 0.35f},
                          {4, 170.0f, 0.7f, 2.0f}};
    for (const auto& c : cases)
    {
        // The dot at (0.3, 0.9) would mix corners; a nonzero selector must override it completely.
        const SnareHit h = build(knobs, 0.3, 0.9, 48, c.corner);
        EXPECT_NEAR(h.hz, c.hz, 1e-3) << "corner " << c.corner;
        EXPECT_NEAR(h.body, c.body, 1e-6) << "corner " << c.corner;
        EXPECT_NEAR(h.length, c.length, 1e-6) << "corner " << c.corner;
    }
}

TEST(SnareHit, NoteAndTuneTransposeInSemitones)
{
    struct Case
    {
        int note;
        float tune;
        double factor;
    };
    // Note and tune add up in semitones above 48. For 55 + 5 that is 12 semitones, so × 2. A NaN
    // tune counts as 0.
    const Case cases[] = {{48, 0.0f, 1.0},
                          {60, 0.0f, 2.0},
                          {48, -12.0f, 0.5},
                          {55, 5.0f, 2.0},
                          {59, 0.0f, std::pow(2.0, 11.0 / 12.0)},
                          {48, kNaN, 1.0}};
    for (const auto& c : cases)
    {
        SnareKnobs knobs;
        knobs.s_tune = c.tune;
        EXPECT_NEAR(build(knobs, 0.0, 0.0, c.note).hz, 185.0 * c.factor, 1e-3)
            << "note " << c.note << " tune " << c.tune;
    }
}

// An amount knob shifts the blend by its distance from its default; time knobs scale the blended
// time by knob / the Classic value; everything is clamped to its range.
TEST(SnareHit, KnobsShiftAmountsAndScaleTimesWithinTheirRanges)
{
    struct Case
    {
        const char* what;
        int corner; // 1 Classic, 2 Fat, 3 Piccolo, 4 Industrial
        void (*set)(SnareKnobs&);
        float SnareHit::*field;
        float expected;
    };
    // Time examples: the Classic value is 0.2 for body decay and 0.6 for length. Fat body decay is
    // 0.35 × 1.5 / 0.2 = 2.625, clamped to 2.0. Fat length is 1.2 × 0.3 / 0.6 = 0.6. Industrial
    // length is 2.0 × 4.0 / 0.6 ≈ 13.3, clamped to 5.0. Piccolo length is 0.35 × 0.05 / 0.6 ≈
    // 0.029, raised to 0.04.
    const Case cases[] = {
        {"body up", 1, [](SnareKnobs& k) { k.s_body = 0.9f; }, &SnareHit::body, 0.9f},
        {"body clamped at 1", 2, [](SnareKnobs& k) { k.s_body = 1.0f; }, &SnareHit::body, 1.0f},
        {"snap clamped at 0", 2, [](SnareKnobs& k) { k.s_snap = 0.0f; }, &SnareHit::snap, 0.0f},
        {"wires shifted", 3, [](SnareKnobs& k) { k.s_wires = 0.5f; }, &SnareHit::wires, 0.55f},
        {"tone shifted", 4, [](SnareKnobs& k) { k.s_tone = 0.75f; }, &SnareHit::tone, 0.8f},
        {"buzz shifted", 4, [](SnareKnobs& k) { k.s_buzz = 0.1f; }, &SnareHit::buzz, 0.6f},
        {"punch shifted", 1, [](SnareKnobs& k) { k.s_punch = 0.0f; }, &SnareHit::punch, 0.0f},
        {"drive added", 2, [](SnareKnobs& k) { k.s_drive = 0.2f; }, &SnareHit::drive, 0.3f},
        {"drive clamped", 4, [](SnareKnobs& k) { k.s_drive = 0.5f; }, &SnareHit::drive, 1.0f},
        {"body decay scaled", 1, [](SnareKnobs& k) { k.s_body_decay = 1.5f; }, &SnareHit::bodyDecay, 1.5f},
        {"body decay up to 2 s", 2, [](SnareKnobs& k) { k.s_body_decay = 1.5f; }, &SnareHit::bodyDecay, 2.0f},
        {"body decay down to 0.02 s", 3, [](SnareKnobs& k) { k.s_body_decay = 0.03f; }, &SnareHit::bodyDecay,
         0.02f},
        {"length scaled", 2, [](SnareKnobs& k) { k.s_length = 0.3f; }, &SnareHit::length, 0.6f},
        {"length up to 5 s", 4, [](SnareKnobs& k) { k.s_length = 4.0f; }, &SnareHit::length, 5.0f},
        {"length down to 0.04 s", 3, [](SnareKnobs& k) { k.s_length = 0.05f; }, &SnareHit::length, 0.04f},
        {"level taken as is", 1, [](SnareKnobs& k) { k.s_level = 0.35f; }, &SnareHit::level, 0.35f},
        {"bad knob is its default", 1, [](SnareKnobs& k) { k.s_body = kNaN; }, &SnareHit::body, 0.6f},
    };
    for (const auto& c : cases)
    {
        SnareKnobs knobs;
        c.set(knobs);
        EXPECT_NEAR(build(knobs, 0.5, 0.5, 48, c.corner).*c.field, c.expected, 1e-5) << c.what;
    }
}

TEST(SnareHit, MaterialChoiceIsTheIntegerPartClampedToTheSixSounds)
{
    struct Case
    {
        float value;
        float hz;
    };
    // The integer part, clamped to 0..5, picks the sound: -3 and 0.99 give 0 (Classic), 2.9 gives
    // 2 (Piccolo) and 7.9 gives 5. NaN falls back to Classic.
    const Case cases[] = {{-3.0f, 185.0f}, {0.99f, 185.0f}, {2.9f, 290.0f}, {4.0f, 230.0f},
                          {5.0f, 200.0f},  {7.9f, 200.0f},  {kNaN, 185.0f}};
    for (const auto& c : cases)
    {
        SnareKnobs knobs;
        knobs.s_mat_a = c.value;
        EXPECT_NEAR(build(knobs, 0.0, 0.0).hz, c.hz, 1e-3) << "value " << c.value;
    }
    // Brush: no pitch drop at all.
    SnareKnobs brush;
    brush.s_mat_a = 5.0f;
    EXPECT_EQ(build(brush, 0.0, 0.0).punch, 0.0f);
}

TEST(SnareHit, SeedAndWaveComeFromTheCaller)
{
    float frame[kFrameSize] = {};
    // Calls buildSnareHit directly with cornerWeights. The seed and the frame pointer come back
    // unchanged, and a null wave stays null.
    const SnareHit h = buildSnareHit(SnareKnobs{}, cornerWeights(0.2, 0.4), 50, 12345u, frame);
    EXPECT_EQ(h.seed, 12345u);
    EXPECT_EQ(h.wave, frame);
    EXPECT_EQ(buildSnareHit(SnareKnobs{}, cornerWeights(0.2, 0.4), 50, 1u, nullptr).wave, nullptr);
}
