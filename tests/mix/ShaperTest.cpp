#include "engine/mix/Shaper.h"

#include "engine/dsp/Dsp.h"

#include "common/Signal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace aytumbo;

namespace
{
constexpr double kRate = 48000.0;

std::vector<double> sine(double amplitude, double hz, size_t n)
{
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i) x[i] = amplitude * std::sin(kTwoPi * hz * double(i) / kRate);
    return x;
}

std::vector<float> shape(Shaper& s, const std::vector<double>& x, double strength)
{
    std::vector<float> y(x.size());
    for (size_t i = 0; i < x.size(); ++i) y[i] = float(s.process(x[i], strength));
    return y;
}
} // namespace

TEST(Shaper, StrengthZeroPassesTheInputAndLeavesTheStateAlone)
{
    const auto x = sine(0.8, 440.0, 300);
    Shaper a, b;
    // a: 100 samples shaped, 100 bypassed (any strength at or below 0), 100 shaped.
    // b: the same without the bypassed stretch. The shaped tails must match exactly.
    for (size_t i = 0; i < 100; ++i)
    {
        a.process(x[i], 0.5);
        b.process(x[i], 0.5);
    }
    for (size_t i = 100; i < 200; ++i)
    {
        const double s = i % 3 == 0 ? 0.0 : (i % 3 == 1 ? -1.0 : double(NAN));
        EXPECT_EQ(a.process(x[i], s), x[i]);
    }
    for (size_t i = 200; i < 300; ++i) EXPECT_EQ(a.process(x[i], 0.5), b.process(x[i], 0.5)) << i;
}

TEST(Shaper, SmallSignalGainFollowsTheTableOnALogScale)
{
    // A small constant settles at gain x mix + (1 - mix): the wet path is unity at DC.
    const struct
    {
        double strength, gain;
    } cases[] = {
        {0.1, 0.5 + 0.5 * 1.012},        // mix 0.5
        {0.15, 0.25 + 0.75 * 1.04},      // mix 0.75
        {0.2, 1.096},                    // fully wet from here on
        {0.45, std::sqrt(2.536 * 4.75)}, // halfway between 0.4 and 0.5 on a log scale
        {0.925, std::sqrt(30.7 * 36.8)}, // halfway between 0.85 and 1
        {1.0, 36.8},
        {4.0, 36.8},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.strength);
        Shaper s;
        double y = 0.0;
        for (int i = 0; i < 64; ++i) y = s.process(0.001, c.strength);
        EXPECT_NEAR(y / 0.001, c.gain, 0.003 * c.gain);
    }
}

TEST(Shaper, QuietSineComesBackSmoothAndDelayed)
{
    const double hz = 200.0;
    const auto x = sine(0.1, hz, 4800);
    Shaper s;
    const auto y = shape(s, x, 0.2);
    double worst = 0.0;
    for (size_t i = 100; i < x.size(); ++i)
    {
        const double delayed = 0.1 * std::sin(kTwoPi * hz * (double(i) - Shaper::kWetDelay) / kRate);
        worst = std::max(worst, std::fabs(double(y[i]) - 1.096 * delayed));
    }
    EXPECT_LT(worst, 0.0005); // under 0.5 % of the 0.11 peak
}

TEST(Shaper, LoudSineIsClippedAtTheClipLevel)
{
    Shaper s;
    const auto y = shape(s, sine(1.0, 200.0, 9600), 0.2);
    // Almost a square of height 0.151; the decimation filter rings a little at the edges.
    EXPECT_GT(testsig::peak(y, 480), 0.95 * Shaper::kClipLevel);
    EXPECT_LT(testsig::peak(y, 480), 1.12 * Shaper::kClipLevel);
    EXPECT_NEAR(testsig::rms(y, 480, y.size()), Shaper::kClipLevel, 0.1 * Shaper::kClipLevel);
}

TEST(Shaper, LowStrengthMixesAShareOfTheClippedSignal)
{
    // Strength 0.05: gain 1, mix 0.25. Removing three quarters of the dry input leaves a quarter
    // of the clipped (about 0.151) signal.
    const auto x = sine(1.0, 200.0, 9600);
    Shaper s;
    const auto y = shape(s, x, 0.05);
    std::vector<float> wet(x.size());
    for (size_t i = 0; i < x.size(); ++i) wet[i] = float(double(y[i]) - 0.75 * x[i]);
    EXPECT_LT(testsig::peak(wet, 480), 0.25 * 1.12 * Shaper::kClipLevel);
    EXPECT_NEAR(testsig::rms(wet, 480, wet.size()), 0.25 * Shaper::kClipLevel, 0.025 * Shaper::kClipLevel);
}

TEST(Shaper, OversamplingKeepsAliasesOfAHighSineLow)
{
    // A 6445 Hz sine driven 31 dB into the clipper becomes nearly a square. Clipped at the base
    // rate, its 5th and 7th harmonics fold back at about -14 dB. Clipped at four times the rate,
    // the first folded harmonics are the 29th and 31st (around 1/29, -29 dB); what the decimation
    // filter lets through from above the base Nyquist lands within a few kHz of it. So below 16 kHz
    // every non-harmonic line must stay 27 dB under the fundamental (2 dB of margin).
    const size_t fft = 8192, skip = 512;
    const size_t fundamentalBin = 1100;
    const double f0 = double(fundamentalBin) * kRate / double(fft); // exactly on a bin
    const auto x = sine(1.0, f0, skip + fft);

    Shaper s;
    const auto oversampled = shape(s, x, 1.0);
    std::vector<float> naive(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        naive[i] = float(std::clamp(36.8 * x[i], -Shaper::kClipLevel, Shaper::kClipLevel));

    auto worstAliasDb = [&](const std::vector<float>& y)
    {
        const auto mag = testsig::magnitudeSpectrum(y, skip, fft);
        const size_t top = size_t(16000.0 / kRate * double(fft));
        double worst = 0.0;
        for (size_t b = 3; b < top; ++b)
        {
            const size_t nearestHarmonic = (b + fundamentalBin / 2) / fundamentalBin * fundamentalBin;
            const size_t distance = b > nearestHarmonic ? b - nearestHarmonic : nearestHarmonic - b;
            if (distance > 2) worst = std::max(worst, mag[b]);
        }
        return testsig::toDb(worst / mag[fundamentalBin]);
    };
    EXPECT_LT(worstAliasDb(oversampled), -27.0);
    EXPECT_GT(worstAliasDb(naive), -20.0); // the measurement does see aliasing where there is some
}

TEST(Shaper, ResetClearsTheFilterMemory)
{
    Shaper s;
    for (int i = 0; i < 50; ++i) s.process(i % 2 ? 1.0 : -1.0, 1.0);
    s.reset();
    for (int i = 0; i < 30; ++i) EXPECT_EQ(s.process(0.0, 1.0), 0.0) << i;
}

TEST(Shaper, NonFiniteInputDoesNotPoisonTheState)
{
    Shaper s;
    s.process(NAN, 0.6);
    s.process(INFINITY, 0.6);
    for (int i = 0; i < 40; ++i) EXPECT_TRUE(std::isfinite(s.process(0.5, 0.6))) << i;
}
