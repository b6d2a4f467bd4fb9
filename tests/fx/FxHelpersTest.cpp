/*
 * Checks three helpers of the effects engine through tables of inputs and expected outputs: the
 * feedback curve, the names of the send effects by bus index, and the estimate of how long the bus
 * keeps ringing. Each row prints its input on failure. The tail cases start from defaultSettings
 * and change one setting at a time, so the longest-ringing effect decides each expected value.
 */
#include "engine/fx/FxBus.h"
#include "engine/fx/FxTail.h"
#include "engine/fx/TapeEcho.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace aytumbo;

TEST(FeedbackCurve, LinearUpToPointFourThenEasesTowardPointFourTwo)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The rows trace the curve. Below 0.4 the slope is 0.85, so 0.2 gives 0.17 and 0.4 gives 0.34.
    // Negative and NaN inputs give 0, and inputs past 1 give the value at 1.
    const struct
    {
        double x, expected;
    } cases[] = {{-1.0, 0.0}, {nan, 0.0},      {0.0, 0.0},      {0.2, 0.17},
                 {0.4, 0.34}, {0.6, 0.410445}, {1.0, 0.419864}, {5.0, 0.419864}};
    for (const auto& c : cases) EXPECT_NEAR(feedbackCurve(c.x), c.expected, 1e-5) << "x " << c.x;
    // The value at 1 also stays near 0.42 under a looser tolerance.
    EXPECT_NEAR(feedbackCurve(1.0), 0.42, 0.001);
}

TEST(FeedbackCurve, ContinuousWithSlopePointEightFiveAtPointFour)
{
    // One-sided difference quotients on each side of 0.4 both land near 0.85, so the two pieces
    // meet with no jump in value or slope.
    const double h = 1e-7;
    EXPECT_NEAR((feedbackCurve(0.4) - feedbackCurve(0.4 - h)) / h, 0.85, 1e-4);
    EXPECT_NEAR((feedbackCurve(0.4 + h) - feedbackCurve(0.4)) / h, 0.85, 1e-4);
}

TEST(EffectName, FourNamesInBusOrderAndEmptyOutside)
{
    const struct
    {
        int index;
        const char* name;
    } cases[] = {{-1, ""}, {0, "Chorus"}, {1, "Tape Echo"}, {2, "Delay"}, {3, "Reverb"}, {4, ""}, {1000, ""}};
    // Indices outside 0..3 must give an empty name rather than fail.
    for (const auto& c : cases) EXPECT_EQ(std::string(effectName(c.index)), c.name) << c.index;
}

namespace
{
// The parameters' default values.
FxParams defaultSettings()
{
    FxParams p;
    p.tapeTime = 7;
    p.reverbDecay = 0.55f;
    return p;
}
} // namespace

TEST(FxTail, LongestEffectPlusTwoSecondsClampedToSixAndHundredTwenty)
{
    struct Case
    {
        const char* what;
        FxParams p;
        float space, spaceDecay, sRoom;
        double expected;
    };
    std::vector<Case> cases;
    // Defaults: the tape (1/8. at 120 bpm, feedback 0.35) rings longest, 6.53 s.
    cases.push_back({"defaults", defaultSettings(), 0.2f, 0.45f, 0.0f, 8.5338});
    {
        // Delay 1/4 at 120 bpm with feedback 1: 0.5 s echoes at gain 0.9 fall 100 dB in 54.6 s.
        FxParams p = defaultSettings();
        p.delayTime = 8;
        p.delayFeedback = 1.0f;
        p.delaySpread = 0.0f;
        cases.push_back({"delay feedback 1", p, 0.2f, 0.45f, 0.0f, 56.636});
        // Spread 1 puts the right line's echoes 0.75 s apart.
        p.delaySpread = 1.0f;
        cases.push_back({"delay feedback 1, spread 1", p, 0.2f, 0.45f, 0.0f, 83.954});
        // 1/2 at 20 bpm: 6 s echoes, far beyond the clamp.
        p.delayTime = 9;
        p.bpm = 20.0;
        cases.push_back({"clamped", p, 0.0f, 0.0f, 0.0f, 120.0});
        p.bpm = 5.0; // below 20 counts as 20
        cases.push_back({"tempo 5", p, 0.0f, 0.0f, 0.0f, 120.0});
    }
    {
        FxParams dry = defaultSettings();
        dry.delayTime = dry.tapeTime = 9;
        dry.delaySpread = 1.0f;
        dry.delayFeedback = dry.tapeFeedback = 0.0f;
        dry.reverbDecay = 0.0f;
        // Both echoes are at 1/2 with no feedback and no reverb decay, so the 6 s floor decides.
        cases.push_back({"dry and short", dry, 0.0f, 1.0f, 0.0f, 6.0});
        cases.push_back({"snare room", dry, 0.0f, 1.0f, 0.5f, 8.0437});
        cases.push_back({"space", dry, 0.5f, 1.0f, 0.0f, 42.0});
        FxParams tape = dry;
        tape.tapeTime = 8;
        tape.tapeFeedback = 1.0f;
        cases.push_back({"tape feedback 1", tape, 0.0f, 1.0f, 0.0f, 20.202});
        FxParams bad = dry;
        bad.bpm = std::numeric_limits<double>::quiet_NaN();
        bad.delayFeedback = std::numeric_limits<float>::quiet_NaN();
        cases.push_back(
            {"non-finite settings", bad, std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f, 6.0});
    }
    // Each expected value is the longest tail plus 2 s, kept within 6..120 s. The defaults' 6.53 s
    // tape gives 8.53, and the delay's 54.6 s gives 56.6. NaN settings fall to the 6 s floor.
    for (const auto& c : cases)
        EXPECT_NEAR(fxTailSeconds(c.p, c.space, c.spaceDecay, c.sRoom), c.expected, 0.002) << c.what;
}
