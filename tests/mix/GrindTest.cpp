#include "engine/mix/Grind.h"

#include "engine/dsp/Dsp.h"

#include "common/AllocCounter.h"
#include "common/Signal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace aytumbo;

namespace
{
constexpr double kRate = 48000.0;

std::vector<float> sine(double amplitude, double hz, size_t n)
{
    std::vector<float> x(n);
    for (size_t i = 0; i < n; ++i) x[i] = float(amplitude * std::sin(kTwoPi * hz * double(i) / kRate));
    return x;
}

Grind preparedGrind(float grind, float tone)
{
    Grind g;
    g.prepare(kRate);
    g.setTargets(grind, tone);
    return g;
}

// Runs a stereo pair through the stage in blocks of 256 and returns the left side.
std::vector<float> run(Grind& g, std::vector<float> left, std::vector<float> right = {})
{
    if (right.empty()) right = left;
    for (size_t pos = 0; pos < left.size(); pos += 256)
    {
        const int n = int(std::min<size_t>(256, left.size() - pos));
        g.process(left.data() + pos, right.data() + pos, n);
    }
    return left;
}

// Steady-state gain (dB) of a quiet sine through the stage.
double smallSignalGainDb(float grind, float tone, double hz)
{
    Grind g = preparedGrind(grind, tone);
    const auto x = sine(0.0005, hz, 9600);
    const auto y = run(g, x);
    return testsig::toDb(testsig::rms(y, 4800, 9600) / testsig::rms(x, 4800, 9600));
}
} // namespace

TEST(Grind, AtZeroTheSignalPassesUntouched)
{
    const auto x = sine(0.9, 330.0, 2048);
    Grind g = preparedGrind(0.0f, 0.7f);
    EXPECT_EQ(run(g, x), x);
    EXPECT_EQ(g.amount(), 0.0);
}

TEST(Grind, TurnedDownItRampsOutOverOneBlockThenIsBypassed)
{
    Grind g = preparedGrind(1.0f, 0.7f);
    auto block = sine(0.9, 330.0, 512);
    std::vector<float> right = block;
    g.process(block.data(), right.data(), 512);
    ASSERT_EQ(g.amount(), 1.0);

    g.setTargets(0.0f, 0.7f);
    const auto x = sine(0.9, 330.0, 512);
    auto ramp = x, rampRight = x;
    g.process(ramp.data(), rampRight.data(), 512);
    EXPECT_NE(ramp, x);
    // The last samples of the ramp are almost dry again (amount near 0, output near input).
    EXPECT_LT(std::fabs(ramp[511] - x[511]), 0.05);
    EXPECT_EQ(g.amount(), 0.0);

    auto after = x, afterRight = x;
    g.process(after.data(), afterRight.data(), 512);
    EXPECT_EQ(after, x);
}

TEST(Grind, FullAmountRaisesQuietSignalsAndDarkensTowardTheTone)
{
    // At amount 1 a quiet signal is raised by 4 (soft stage) x 8.78 (Shaper at strength 0.6)
    // / 1.8, about +25.8 dB, and low-passed by a one-pole at 700 x 28^tone Hz.
    const double base = 20.0 * std::log10(4.0 * 8.78 / 1.8);
    EXPECT_NEAR(smallSignalGainDb(1.0f, 0.0f, 100.0), base, 0.2);
    EXPECT_NEAR(smallSignalGainDb(1.0f, 0.0f, 700.0), base - 3.0, 0.25); // tone 0: corner 700 Hz
    EXPECT_NEAR(smallSignalGainDb(1.0f, 0.0f, 5600.0), base - 18.0, 1.0);
    EXPECT_NEAR(smallSignalGainDb(1.0f, 1.0f, 5600.0), base, 0.5); // tone 1: corner 19.6 kHz
}

TEST(Grind, FullAmountClipsLoudSignalsAtTheClipLevelOverOnePointEight)
{
    Grind g = preparedGrind(1.0f, 1.0f);
    const auto y = run(g, sine(1.0, 200.0, 9600));
    // The Shaper's clip level, undone from the 0.1 input scale, lowered by 1 / 1.8: about 0.84.
    const double level = Shaper::kClipLevel / 0.1 / 1.8;
    EXPECT_GT(testsig::peak(y, 960), 0.95 * level);
    EXPECT_LT(testsig::peak(y, 960), 1.12 * level);
    EXPECT_NEAR(testsig::rms(y, 960, y.size()), level, 0.1 * level);
}

TEST(Grind, BadNumbersNeverReachTheOutput)
{
    Grind g = preparedGrind(NAN, NAN);
    EXPECT_EQ(run(g, sine(0.5, 100.0, 256)), sine(0.5, 100.0, 256)); // NaN grind counts as 0

    g.setTargets(0.8f, 0.5f);
    auto x = sine(0.5, 100.0, 1024);
    x[10] = NAN;
    x[20] = INFINITY;
    x[30] = -INFINITY;
    EXPECT_TRUE(testsig::allFinite(run(g, x)));
    EXPECT_TRUE(testsig::allFinite(run(g, sine(0.5, 100.0, 1024))));
}

TEST(Grind, ProcessDoesNotAllocate)
{
    Grind g = preparedGrind(0.6f, 0.3f);
    auto l = sine(0.7, 220.0, 512), r = l;
    testalloc::ScopedAllocationCounter counter;
    for (int i = 0; i < 4; ++i) g.process(l.data(), r.data(), 512);
    EXPECT_EQ(counter.count(), 0);
}
