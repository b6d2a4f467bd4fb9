#include "BodyTestSupport.h"
#include "common/Signal.h"
#include "engine/body/BodyTypes.h"

#include <gtest/gtest.h>

using namespace aytumbo;
using namespace bodytest;

TEST(BodyHit, MakeBodyHitReadsKnobsPositionNoteAndWave)
{
    BodyKnobs k;
    k.b_mat_a = 2.7f;          // integer part
    k.b_mat_b = -3.0f;         // clamped to Kick
    k.b_mat_c = 9.0f;          // clamped to Clap
    k.b_mat_d = std::nanf(""); // not a number: Kick
    k.b_tune = 3.0f;
    k.b_decay = 0.25f;
    k.b_level = 0.6f;
    const float frame[kFrameSize] = {};

    const BodyHit dot = buildBodyHit(k, hitWeights(0, 0.3, 0.8), 40, frame);
    EXPECT_EQ(dot.mat[0], 2);
    EXPECT_EQ(dot.mat[1], 0);
    EXPECT_EQ(dot.mat[2], 6);
    EXPECT_EQ(dot.mat[3], 0);
    EXPECT_FLOAT_EQ(dot.x, 0.3f);
    EXPECT_FLOAT_EQ(dot.y, 0.8f);
    EXPECT_FLOAT_EQ(dot.tune, 7.0f); // b_tune + note - 36
    EXPECT_FLOAT_EQ(dot.decay, 0.25f);
    EXPECT_FLOAT_EQ(dot.level, 0.6f);
    EXPECT_EQ(dot.wave, frame);

    const BodyHit cornerB = buildBodyHit(k, hitWeights(2, 0.3, 0.8), 36, nullptr);
    EXPECT_EQ(cornerB.x, 1.0f);
    EXPECT_EQ(cornerB.y, 0.0f);
    EXPECT_EQ(cornerB.wave, nullptr);
}

// A dot halfway between two corners sounds at the geometric mean of their frequencies.
TEST(BodyHit, DotBetweenCornersPlaysGeometricMeanFrequency)
{
    BodyHit h;
    h.mat[0] = 0; // Kick 48 Hz
    h.mat[1] = 2; // Low Tom 95 Hz
    h.x = 0.5f;
    h.y = 0.0f;
    h.punch = 0.0f; // no sweep: the pitch is steady from the start
    h.fm = 0.0f;
    h.noise = 0.0f;
    const double expected = std::sqrt(48.0 * 95.0);

    const DrumHit d = blendBodyHit(h, 1.0);
    EXPECT_NEAR(d.freq, expected, 1e-9);
    EXPECT_NEAR(d.decay, std::sqrt(0.5 * 0.45), 1e-12);
    EXPECT_NEAR(d.level, 0.8 * (1.1 + 1.0) / 2.0, 1e-7);

    BodyLane lane;
    const auto out = renderLane(lane, {{0, h}}, 24000, 512);
    EXPECT_NEAR(testsig::zeroCrossingFrequency(out, 2400, 14400, kRate), expected, 0.005 * expected);
}

// Choices come from the heaviest corner; at the centre all weigh 0.25 and corner A wins.
TEST(BodyHit, ChoicesFollowTheHeaviestCornerWithTiesToA)
{
    struct Case
    {
        const char* name;
        int mat[4];
        float x, y;
        int algorithm;
        double clapCount;
    };
    const Case cases[] = {
        {"centre, Clap at A", {6, 0, 0, 0}, 0.5f, 0.5f, 1, 3.0},
        {"centre, Clap at D", {0, 0, 0, 6}, 0.5f, 0.5f, 0, 0.0},
        {"B strictly heavier", {0, 6, 0, 0}, 0.51f, 0.5f, 1, 3.0},
        {"B equal to A on the top edge", {0, 6, 0, 0}, 0.5f, 0.0f, 0, 0.0},
    };
    for (const Case& c : cases)
    {
        BodyHit h;
        std::copy(std::begin(c.mat), std::end(c.mat), h.mat);
        h.x = c.x;
        h.y = c.y;
        const DrumHit d = blendBodyHit(h, 1.0);
        EXPECT_EQ(d.algorithm, c.algorithm) << c.name;
        EXPECT_EQ(d.clapCount, c.clapCount) << c.name;
        EXPECT_EQ(d.clapSpacing, c.clapCount > 0 ? 0.011 : 0.0) << c.name;
    }
}

// b_tune and the note both move the pitch in semitones from the type's own frequency.
TEST(BodyHit, TuneAndNoteSetThePitch)
{
    struct Case
    {
        int note;
        float tune;
    };
    for (const Case c : {Case{36, 0.0f}, Case{43, 0.0f}, Case{36, 12.0f}, Case{30, -6.0f}, Case{47, -24.0f}})
    {
        BodyKnobs k;
        k.b_tune = c.tune;
        k.b_punch = 0.0f;
        k.b_fm = 0.0f;
        k.b_noise = 0.0f;
        const BodyHit h = buildBodyHit(k, hitWeights(1, 0.0, 0.0), c.note, nullptr);
        BodyLane lane;
        const auto out = renderLane(lane, {{0, h}}, 24000, 512);
        const double expected = 48.0 * std::exp2((c.note - 36 + c.tune) / 12.0);
        EXPECT_NEAR(testsig::zeroCrossingFrequency(out, 2400, 16800, kRate), expected, 0.005 * expected)
            << "note " << c.note << " tune " << c.tune;
    }
}

// b_decay scales the type's decays by 3^((b_decay - 0.5) 2): a third at 0, unchanged at 0.5,
// three times at 1. The Kick's 0.5 s tone then falls 360, 120 or 40 dB per second.
TEST(BodyHit, DecayKnobScalesTheDecay)
{
    for (float knob : {0.0f, 0.5f, 1.0f})
    {
        BodyKnobs k;
        k.b_decay = knob;
        k.b_noise = 0.0f;
        const BodyHit h = buildBodyHit(k, hitWeights(1, 0.0, 0.0), 36, nullptr);
        BodyLane lane;
        const double t60 = 0.5 * std::pow(3.0, (knob - 0.5) * 2.0);
        const auto out = renderLane(lane, {{0, h}}, long(1.2 * t60 * kRate), 512);
        const double slope = testsig::decaySlopeDbPerSecond(out, size_t(0.45 * t60 * kRate),
                                                            size_t(0.9 * t60 * kRate), 500, kRate);
        EXPECT_NEAR(slope, -60.0 / t60, 6.0 / t60) << "b_decay " << knob;
    }
}

// Knobs that scale a type's amount stop at 2, and the noise share never exceeds 1.
TEST(BodyHit, AmountKnobsAreLimited)
{
    BodyHit h;
    h.punch = 5.0f;
    h.fm = 3.0f;
    h.noise = 2.0f;
    const DrumHit kick = cornerDrumHit(0, h, 1.0);
    EXPECT_DOUBLE_EQ(kick.pitchDepth, 2.0 * 34.0);
    EXPECT_DOUBLE_EQ(kick.fmDepth, (2.0 * 0.3) * (2.0 * 0.3) * 14.0);
    EXPECT_DOUBLE_EQ(kick.noiseMix, 0.5);
    EXPECT_DOUBLE_EQ(cornerDrumHit(6, h, 1.0).noiseMix, 1.0); // Clap: 2 x 0.8 capped
    h.punch = -1.0f;
    EXPECT_DOUBLE_EQ(cornerDrumHit(0, h, 1.0).pitchDepth, 0.0);
}
