#include "FxRig.h"
#include "common/Signal.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace aytumbo;
using namespace fxtest;

namespace
{
FxParams chorusParams(int type, float depth, float rate = 0.3f)
{
    FxParams p = plainParams();
    p.chorusType = chorusTypeValue(type);
    p.chorusDepth = depth;
    p.chorusRate = rate;
    return p;
}

struct Pulse
{
    double sum = 0.0;    // signed area
    double centre = 0.0; // centre of weight, samples
};

Pulse pulseIn(const std::vector<float>& x, size_t from, size_t to)
{
    Pulse p;
    double weighted = 0.0;
    for (size_t k = from; k < to; ++k)
    {
        p.sum += x[k];
        weighted += double(k) * x[k];
    }
    p.centre = p.sum != 0.0 ? weighted / p.sum : -1.0;
    return p;
}
} // namespace

// At the smallest depth every voice reads 20 ms back plus the drift (2.5 ms, the left side a
// little more and the right a little less as the 0.02 Hz drift LFO rises), through a quadratic
// spline centred half a sample later, with inverted polarity: one, two or three coinciding
// negative pulses for "I", "II" and "I + II".
TEST(Chorus, VoicesAreInvertedCopiesTwentyMillisecondsPlusDriftBack)
{
    const size_t at = 0, n = 3000;
    // Drift LFO sine 1081 samples after the start, when the voices read the impulse.
    const double s = std::sin(2.0 * M_PI * 0.02 * 1081.0 / kRate);
    const double left = at + (20.0 + 2.5 * (1.0 + s)) * 48.0 + 0.5;
    const double right = at + (20.0 + 2.5 * (1.0 - s)) * 48.0 + 0.5;
    for (int type = 0; type < 3; ++type)
    {
        const FxParams p = chorusParams(type, 0.0f);
        FxBus bus = preparedBus(p);
        const Stereo out = render(bus, p, sendTo(kFxChorus, impulse(n, at)), n);
        EXPECT_EQ(testsig::peak(out.left, 0, at + 1070), 0.0) << "sound before the voices' delay";
        EXPECT_EQ(testsig::peak(out.right, 0, at + 1070), 0.0) << "sound before the voices' delay";
        const Pulse l = pulseIn(out.left, at + 1070, at + 1100), r = pulseIn(out.right, at + 1070, at + 1100);
        EXPECT_NEAR(l.sum, -(type + 1), 1e-3) << "type " << type;
        EXPECT_NEAR(r.sum, -(type + 1), 1e-3) << "type " << type;
        EXPECT_NEAR(l.centre, left, 0.05) << "type " << type;
        EXPECT_NEAR(r.centre, right, 0.05) << "type " << type;
        EXPECT_LT(testsig::peak(out.left, at + 1100), 1e-6) << "sound after the voices";
    }
}

// At the largest depth (0.5) voice 1's delay swings between 20 x 4^-0.5 = 10 ms and
// 20 x 4^0.5 = 40 ms with its LFO (1 Hz at rate 1). Impulses every 50 ms sample the swing; the
// mean of the two sides' delays is the voice's delay plus the 2.5 ms mean drift.
TEST(Chorus, LargestDepthSwingsTheDelayBetweenTenAndFortyMilliseconds)
{
    const FxParams p = chorusParams(0, 1.0f, 1.0f);
    FxBus bus = preparedBus(p);
    const size_t spacing = 2400, count = 24, n = spacing * (count + 1);
    std::vector<float> x(n, 0.0f);
    for (size_t i = 0; i < count; ++i) x[i * spacing] = 1.0f;
    const Stereo out = render(bus, p, sendTo(kFxChorus, x), n);

    double shortest = 1e9, longest = 0.0;
    for (size_t i = 0; i < count; ++i)
    {
        const size_t from = i * spacing, to = from + spacing;
        const Pulse l = pulseIn(out.left, from, to), r = pulseIn(out.right, from, to);
        // The moving read head stretches or squeezes the pulse; it stays one negative pulse.
        ASSERT_LT(l.sum, -0.7) << i;
        ASSERT_LT(r.sum, -0.7) << i;
        const double ms = ((l.centre + r.centre) / 2.0 - double(from) - 0.5) / 48.0 - 2.5;
        shortest = std::min(shortest, ms);
        longest = std::max(longest, ms);
    }
    EXPECT_NEAR(shortest, 10.0, 0.5);
    EXPECT_NEAR(longest, 40.0, 1.0);
}

// A steady tone at the smallest depth comes back at one, two and three times its level for the
// three types; switching "I" to "I + II" ramps the added voices in over 10 ms.
TEST(Chorus, TypesPlayOneTwoThreeVoicesAndSwitchingRampsInTenMilliseconds)
{
    const size_t n = 24000, change = 12000;
    const std::vector<float> x = sine(n, 500.0, 0.1f); // 96-sample period
    const double in = 0.1 / std::sqrt(2.0);
    for (int type = 0; type < 3; ++type)
    {
        const FxParams p = chorusParams(type, 0.0f);
        FxBus bus = preparedBus(p);
        const Stereo out = render(bus, p, sendTo(kFxChorus, x), n);
        EXPECT_NEAR(testsig::rms(out.left, 4800, 9600) / in, type + 1.0, 0.02) << type;
        EXPECT_NEAR(testsig::rms(out.right, 4800, 9600) / in, type + 1.0, 0.02) << type;
    }

    const FxParams one = chorusParams(0, 0.0f), three = chorusParams(2, 0.0f);
    FxBus bus = preparedBus(one);
    const Stereo out = render(bus, one, sendTo(kFxChorus, x), n, {100}, {{change, three}});
    EXPECT_NEAR(testsig::rms(out.left, change - 960, change) / in, 1.0, 0.02);
    EXPECT_NEAR(testsig::rms(out.left, change + 192, change + 288) / in, 2.0, 0.1); // around 5 ms
    EXPECT_NEAR(testsig::rms(out.left, change + 480, change + 1440) / in, 3.0, 0.02);
    double worst = 0.0;
    for (size_t k = change - 100; k < change + 600; ++k)
        worst = std::max(worst, double(std::fabs(out.left[k + 1] - out.left[k])));
    EXPECT_LT(worst, 3.0 * 0.1 * 2.0 * M_PI * 500.0 / kRate * 1.05) << "a step in the ramp";
}
