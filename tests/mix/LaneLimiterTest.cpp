/*
 * Checks LaneLimiter, which holds audio under a ceiling of 1 with one gain shared by both
 * channels. Each test prepares a limiter at 48 kHz, runs process in place on a mono or stereo
 * buffer and then inspects the samples. The tests cover instant peak reduction with an 80 ms
 * recovery, untouched output under the ceiling, linked stereo gain, and no heap allocation inside
 * process.
 */
#include "engine/mix/LaneLimiter.h"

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

// Returns a limiter already prepared at kRate; the recovery test measures its 80 ms timing against
// this rate.
LaneLimiter preparedLimiter()
{
    LaneLimiter l;
    l.prepare(kRate);
    return l;
}
} // namespace

TEST(LaneLimiter, APeakIsCutAtOnceAndTheGainReturnsWithAnEightyMsTimeConstant)
{
    LaneLimiter lim = preparedLimiter();
    std::vector<float> x(20000, 0.5f);
    x[0] = 2.0f;
    // A null second channel runs the limiter on one channel only.
    lim.process(x.data(), nullptr, int(x.size()));
    // The 2.0 peak needs gain 0.5 to reach the ceiling, so the first sample comes out at exactly
    // 1.
    EXPECT_FLOAT_EQ(x[0], 1.0f);

    // Gain after the peak: 1 - 0.5 exp(-t / 80 ms). Find where it has recovered 1 - 1/e and
    // 1 - 1/e^3 of the way: one and three time constants.
    auto reachedAt = [&](double fraction)
    {
        // Gain runs from 0.5 toward 1, so recovering a fraction f means gain 1 - 0.5(1 - f); for f
        // = 1 - 1/e that is about 0.816.
        const double target = 1.0 - 0.5 * (1.0 - fraction);
        size_t i = 1;
        while (i < x.size() && double(x[i]) / 0.5 < target) ++i;
        // The gain at sample i is the output over the 0.5 input, and i / kRate turns the first
        // crossing into seconds: 3840 samples is 80 ms.
        return double(i) / kRate;
    };
    EXPECT_NEAR(reachedAt(1.0 - std::exp(-1.0)), 0.08, 0.0005);
    // Three time constants is 240 ms, and the tolerance is wider because the curve is flatter
    // there.
    EXPECT_NEAR(reachedAt(1.0 - std::exp(-3.0)), 0.24, 0.0015);
}

TEST(LaneLimiter, SignalsUnderTheCeilingPassUnchanged)
{
    LaneLimiter lim = preparedLimiter();
    std::vector<float> x(4800);
    for (size_t i = 0; i < x.size(); ++i) x[i] = float(0.99 * std::sin(0.05 * double(i)));
    auto y = x;
    lim.process(y.data(), nullptr, int(y.size()));
    // Comparing the vectors with EXPECT_EQ demands bit-exact output, not just closeness.
    EXPECT_EQ(y, x);
}

TEST(LaneLimiter, LinkedChannelsShareOneGainAndStayUnderTheCeiling)
{
    LaneLimiter lim = preparedLimiter();
    uint32_t noise = 7;
    std::vector<float> left(4800), right(4800), l0, r0;
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = 0.2f * std::sin(0.01f * float(i));
        xorshift32(noise);
        right[i] = float(6.0 * noiseBipolar(noise)); // loud noise, up to 6
    }
    l0 = left;
    r0 = right;
    lim.process(left.data(), right.data(), int(left.size()));
    for (size_t i = 0; i < left.size(); ++i)
    {
        ASSERT_LE(std::fabs(right[i]), 1.0f + 1e-6f) << i;
        ASSERT_LE(std::fabs(left[i]), 1.0f + 1e-6f) << i;
        if (std::fabs(r0[i]) > 0.01f && std::fabs(l0[i]) > 0.01f)
        {
            // Equal output-to-input ratios on both sides show one linked gain; near-zero inputs
            // are skipped because their ratio would be dominated by rounding.
            ASSERT_NEAR(left[i] / l0[i], right[i] / r0[i], 1e-5) << i;
        }
    }
    // The quiet left side was pulled down by the loud right side.
    EXPECT_LT(testsig::rms(left.data(), left.size()), 0.5 * testsig::rms(l0.data(), l0.size()));
}

TEST(LaneLimiter, ProcessDoesNotAllocate)
{
    LaneLimiter lim = preparedLimiter();
    std::vector<float> l(512, 3.0f), r(512, -3.0f);
    // Counts heap allocations only from here on, so the buffers built above are not counted.
    testalloc::ScopedAllocationCounter counter;
    lim.process(l.data(), r.data(), 512);
    lim.process(l.data(), nullptr, 512);
    EXPECT_EQ(counter.count(), 0);
}
