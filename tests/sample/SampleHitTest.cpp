/*
 * Checks that buildSampleHit turns knob settings and a note into a hit on the given sample. Each
 * case plays a note through knobs based on a body or a snare preset, and the hit must point at
 * that same sample, carry the level 0.8 from the knobs, and give the expected pitch and length.
 * The expected pitches fit 2^((note + tune − first knob value)/12): snare note 55 gives 2^(7/12) ≈
 * 1.4983, and body tune −12 on note 36 gives 0.5.
 */
#include "engine/sample/SampleHit.h"

#include <gtest/gtest.h>

using namespace aytumbo;

TEST(SampleHit, PitchFollowsTheNoteAndTuneAndLengthFollowsItsKnob)
{
    LaneSample oneSecond;
    oneSecond.samples.assign(44100, 0.0f);
    oneSecond.sampleRate = 44100.0;

    const SampleKnobs body{36.0f, 0.0f, 0.0f, 0.5f, true, 0.5f, 0.0f, 0.8f};
    const SampleKnobs snare{48.0f, 0.0f, 0.7f, 3.5f, false, 0.5f, 0.0f, 0.8f};
    struct Case
    {
        const char* what;
        SampleKnobs k;
        int note;
        float pitch, length;
    };
    // Copies a preset and changes only tune and length, so the cases differ from their preset in
    // those two knobs alone.
    auto with = [](SampleKnobs k, float tune, float length)
    {
        k.tune = tune;
        k.length = length;
        return k;
    };
    const Case cases[] = {
        {"BODY decay 0 at its own pitch: 0.08 of one second", body, 36, 1.0f, 0.08f},
        {"BODY decay 0.25 an octave up: 0.54 of half a second", with(body, 0.0f, 0.25f), 48, 2.0f, 0.27f},
        {"BODY decay 0.5 rings on", with(body, 0.0f, 0.5f), 36, 1.0f, 100.0f},
        {"BODY tune -12 on note 36", with(body, -12.0f, 0.0f), 36, 0.5f, 0.16f},
        {"SNARE length in seconds", snare, 55, 1.4983071f, 0.7f},
        {"SNARE length 3.5 rings on", with(snare, 12.0f, 3.5f), 48, 2.0f, 100.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const SampleHit hit = buildSampleHit(c.k, c.note, &oneSecond);
        EXPECT_EQ(hit.sample, &oneSecond);
        EXPECT_NEAR(hit.pitch, c.pitch, 1e-5f);
        EXPECT_NEAR(hit.length, c.length, 1e-5f);
        EXPECT_EQ(hit.level, 0.8f);
    }
}
