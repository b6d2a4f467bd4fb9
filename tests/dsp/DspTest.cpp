#include "engine/dsp/Dsp.h"
#include "engine/dsp/SampleRate.h"

#include "common/Signal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace aytumbo;

namespace
{

constexpr double kRate = 48000.0;

// Steady-state amplitude of a sine of `hz` after passing through `process` (transient skipped;
// the measured span holds a whole number of periods for the frequencies used here).
template <typename Process>
double sineGain(double hz, Process process)
{
    const size_t settle = 9600, span = 4800;
    std::vector<float> out(settle + span);
    for (size_t n = 0; n < out.size(); ++n)
        out[n] = float(process(std::sin(kTwoPi * hz * double(n) / kRate)));
    return testsig::rms(out, settle, settle + span) * std::sqrt(2.0);
}

} // namespace

TEST(Dsp, FastSinKnownValues)
{
    EXPECT_DOUBLE_EQ(fastSin(0.125), 0.7078125);
    EXPECT_NEAR(fastSin(0.25), 1.0, 1e-12);
    EXPECT_NEAR(fastSin(0.75), -1.0, 1e-12);
    EXPECT_EQ(fastSin(0.0), 0.0);
    EXPECT_NEAR(fastSin(0.5), 0.0, 1e-12);
    EXPECT_FLOAT_EQ(fastSin(0.125f), 0.7078125f);
}

TEST(Dsp, FastSinStaysCloseToSineForAnyPhase)
{
    double worst = 0.0;
    for (double p = -3.0; p <= 3.0; p += 1.0 / 1024.0)
        worst = std::max(worst, std::fabs(fastSin(p) - std::sin(kTwoPi * p)));
    EXPECT_LT(worst, 0.0012);
    EXPECT_GT(worst, 0.0005); // it is the polynomial, not the library sine
}

TEST(Dsp, TanhPadeSaturatesExactlyAndTracksTanh)
{
    EXPECT_EQ(tanhPade(5.0), 1.0);
    EXPECT_EQ(tanhPade(-10.0), -1.0);
    EXPECT_EQ(tanhPade(5.0f), 1.0f);
    EXPECT_EQ(tanhPade(-10.0f), -1.0f);
    EXPECT_EQ(tanhPade(0.0), 0.0);

    double worst = 0.0;
    for (double t = -4.97; t <= 4.97; t += 0.01)
    {
        worst = std::max(worst, std::fabs(tanhPade(t) - std::tanh(t)));
        EXPECT_NEAR(tanhPade(float(t)), tanhPade(t), 2e-6) << t;
        EXPECT_EQ(tanhPade(-t), -tanhPade(t));
    }
    EXPECT_LT(worst, 1e-4);
    // Just inside the threshold the rational form is still below 1, so the clip adds no step.
    EXPECT_LT(tanhPade(4.97), 1.0);
    EXPECT_NEAR(tanhPade(4.97), 1.0, 1e-4);
}

TEST(Dsp, T60CoeffFallsSixtyDecibelsInTheGivenTime)
{
    for (const double seconds : {0.003, 0.25, 1.0, 7.5})
    {
        const double samples = seconds * kRate;
        EXPECT_NEAR(std::pow(t60Coeff(seconds, kRate), samples), 0.001, 1e-8) << seconds;
    }
    // Multiplying step by step gives the same level as the closed form.
    double level = 1.0;
    const double c = t60Coeff(1.0, kRate);
    for (int n = 0; n < 48000; ++n) level *= c;
    EXPECT_NEAR(level, 0.001, 1e-8);
}

TEST(Dsp, SvfClampsItsCutoffToTheCeilingAndTheCallersFloor)
{
    struct Case
    {
        double freq, floorHz, expectHz;
    };
    const Case cases[] = {
        {30000.0, 10.0, 0.45 * kRate}, // above the ceiling
        {1e9, 10.0, 0.45 * kRate},
        {std::numeric_limits<double>::infinity(), 10.0, 0.45 * kRate},
        {1.0, 20.0, 20.0}, // below the floor
        {-500.0, 40.0, 40.0},
        {std::numeric_limits<double>::quiet_NaN(), 40.0, 40.0},
        {1000.0, 10.0, 1000.0},
    };
    for (const Case& c : cases)
    {
        Svf f;
        f.setUp(c.freq, 0.7, kRate, c.floorHz);
        EXPECT_DOUBLE_EQ(f.g, std::tan(kPi * c.expectHz / kRate)) << c.freq;
    }
}

TEST(Dsp, SvfAskedForThirtyKilohertzPeaksAtPointFourFiveOfTheRate)
{
    // k * bp has unity gain exactly at the (pre-warped) centre and less on either side.
    const auto bandGain = [](double setHz, double probeHz)
    {
        Svf f;
        f.setUp(setHz, 4.0, kRate, 10.0);
        return sineGain(probeHz, [&f](double x) { return f.k * f.tick(x).bp; });
    };
    EXPECT_NEAR(bandGain(30000.0, 21600.0), 1.0, 2e-3);
    EXPECT_LT(bandGain(30000.0, 20000.0), 0.6);
    EXPECT_NEAR(bandGain(21600.0, 21600.0), bandGain(30000.0, 21600.0), 1e-9);
}

TEST(Dsp, SvfOutputsHaveTheirTextbookResponses)
{
    const double fc = 1000.0, q = 1.0 / std::sqrt(2.0);
    const auto gain = [&](double probeHz, int output)
    {
        Svf f;
        f.setUp(fc, q, kRate, 10.0);
        return sineGain(probeHz,
                        [&](double x)
                        {
                            const Svf::Out o = f.tick(x);
                            return output == 0 ? o.lp : output == 1 ? o.bp : o.hp;
                        });
    };
    EXPECT_NEAR(gain(fc, 0), q, 1e-3);       // low-pass is -3 dB at the cut-off
    EXPECT_NEAR(gain(fc, 2), q, 1e-3);       // so is the high-pass
    EXPECT_NEAR(gain(10.0, 0), 1.0, 1e-3);   // low-pass passes low notes
    EXPECT_LT(gain(10.0, 2), 1e-3);          // high-pass removes them
    EXPECT_NEAR(gain(fc, 1) / q, 1.0, 1e-3); // band-pass peak is Q
    EXPECT_LT(gain(10000.0, 0), 0.02);
}

// Every rate a host gives passes unchanged; a rate no unit can run at reads as the nearest bound,
// and one that is not a rate at all as the fallback, so that all units agree on it.
TEST(Dsp, ValidRateKeepsHostRatesAndBoundsTheRest)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        double rate, expect;
    } cases[] = {
        {8000.0, 8000.0},
        {11025.0, 11025.0},
        {44100.0, 44100.0},
        {48000.0, 48000.0},
        {88200.0, 88200.0},
        {96000.0, 96000.0},
        {192000.0, 192000.0},
        {384000.0, 384000.0},
        {768000.0, 768000.0},
        {1.0, 1000.0},
        {999.5, 1000.0},
        {5.0e6, 1.0e6},
        {0.0, 48000.0},
        {-44100.0, 48000.0},
        {inf, 48000.0},
        {-inf, 48000.0},
        {std::numeric_limits<double>::quiet_NaN(), 48000.0},
    };
    for (const auto& c : cases) EXPECT_EQ(validRate(c.rate), c.expect) << c.rate;
}

TEST(Dsp, SvfStaysFiniteForAZeroOrNanQ)
{
    for (const double q : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()})
    {
        Svf f;
        f.setUp(2000.0, q, kRate, 10.0);
        ASSERT_TRUE(std::isfinite(f.k));
        bool finite = true;
        for (int n = 0; n < 4800; ++n)
        {
            const Svf::Out o = f.tick(n % 100 == 0 ? 1.0 : 0.0);
            finite = finite && std::isfinite(o.lp) && std::isfinite(o.bp) && std::isfinite(o.hp);
        }
        EXPECT_TRUE(finite) << q;
    }
}

TEST(Dsp, SvfFlushedTickMatchesTickThenSettlesToExactZero)
{
    Svf plain, flushed;
    plain.setUp(300.0, 8.0, kRate, 10.0);
    flushed.setUp(300.0, 8.0, kRate, 10.0);
    plain.tick(1.0);
    flushed.tickFlushed(1.0);
    for (int n = 0; n < 2000; ++n)
    {
        const Svf::Out a = plain.tick(0.0), b = flushed.tickFlushed(0.0);
        ASSERT_EQ(a.lp, b.lp) << n;
    }
    for (int n = 0; n < 2000000 && (flushed.s1 != 0.0 || flushed.s2 != 0.0); ++n) flushed.tickFlushed(0.0);
    EXPECT_EQ(flushed.s1, 0.0);
    EXPECT_EQ(flushed.s2, 0.0);
}

TEST(Dsp, OnePoleFiltersShapeSteadySines)
{
    OnePoleLowPass lp;
    const double c = onePoleCoeff(1000.0, kRate);
    // The exponential form's -3 dB point sits near (not exactly at) fc; well below it passes, well
    // above it falls 6 dB per octave.
    EXPECT_NEAR(sineGain(20.0, [&](double x) { return lp.process(x, c); }), 1.0, 1e-3);
    lp.reset();
    const double g8k = sineGain(8000.0, [&](double x) { return lp.process(x, c); });
    lp.reset();
    const double g16k = sineGain(16000.0, [&](double x) { return lp.process(x, c); });
    EXPECT_LT(g8k, 0.2);
    EXPECT_LT(g16k, g8k);

    // Step response time constant: 1 - exp(-2 pi fc n / sr).
    lp.reset();
    double y = 0.0;
    for (int n = 0; n < 48; ++n) y = lp.process(1.0, onePoleCoeff(159.15494309189535, kRate));
    EXPECT_NEAR(y, 1.0 - std::exp(-1.0), 1e-9);

    OnePoleHighPass hp;
    const double a = std::exp(-kTwoPi * 100.0 / kRate);
    EXPECT_NEAR(sineGain(10000.0, [&](double x) { return hp.process(x, a); }), 1.0, 0.01);
    hp.reset();
    double last = 1.0;
    for (int n = 0; n < 4800; ++n) last = hp.process(1.0, a); // a held step dies away
    EXPECT_LT(std::fabs(last), 1e-3);

    DcBlocker dc;
    const double p = std::exp(-kTwoPi * 20.0 / kRate);
    EXPECT_NEAR(sineGain(1000.0, [&](double x) { return dc.process(x, p); }), 1.0, 2e-3);
    dc.reset();
    for (int n = 0; n < 48000; ++n) last = dc.process(0.5, p);
    EXPECT_LT(std::fabs(last), 1e-6);
}

TEST(Dsp, XorshiftAndHitSeedsFollowTheFixedSequence)
{
    uint32_t x = 1;
    EXPECT_EQ(xorshift32(x), 270369u);
    EXPECT_EQ(x, 270369u);
    EXPECT_EQ(xorshift32(x), 67634689u);

    uint32_t rng = 0x2545F491u;
    EXPECT_EQ(nextHitSeed(rng), 0xE124B63Bu);
    EXPECT_EQ(rng, 0xE124B63Au); // the state itself is not forced odd
    EXPECT_EQ(nextHitSeed(rng), 0x8B9A74ABu);
}

TEST(Dsp, DerivedNoiseStatesMixTheSeedAndAreNeverZero)
{
    const uint32_t seed = 0xE124B63Bu;
    EXPECT_EQ(hatMachineNoiseState(seed), 0x33685B84u);
    EXPECT_EQ(snareNoiseState(seed), 0xA55AAB1Eu);
    EXPECT_EQ(metalNoiseState(seed), 0xFDA68FBCu);
    EXPECT_EQ(scrapState(seed), 0x95311204u);
    // Odd seeds (possible hit seeds) whose products wrap to exactly 0: a xorshift state of 0
    // would stay 0 for ever, so these become 1.
    EXPECT_EQ(hatMachineNoiseState(0x8BA68577u), 1u);
    EXPECT_EQ(snareNoiseState(0xB106BEE9u), 1u);
}

TEST(Dsp, NoiseReadOutsCoverTheirRanges)
{
    struct Case
    {
        double value, expect;
    };
    const Case cases[] = {
        {noiseBipolar(0u), -1.0},
        {noiseBipolar(0xFFFFFFFFu), 1.0 - std::ldexp(1.0, -23)},
        {noiseBipolar(0x80000000u), 0.0},
        {noiseWide(0u), -1.0},
        {noiseWide(0x80000000u), 0.0},
        {noiseWide(0xFFFFFFFFu), 1.0 - std::ldexp(1.0, -31)},
        {noiseUnit(0u), 0.0},
        {noiseUnit(0xFFFFFFFFu), 1.0 - std::ldexp(1.0, -24)},
        {lcgBipolar(0x80000000u), -1.0},
        {lcgBipolar(0x7FFFFFFFu), 1.0 - std::ldexp(1.0, -31)},
        {lcgBipolar(0xFFFFFFFFu), -std::ldexp(1.0, -31)},
        {lcgUnit(0xFFFFFFFFu), 1.0 - std::ldexp(1.0, -24)},
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].value, cases[i].expect) << i;

    uint32_t s = 0;
    EXPECT_EQ(lcgNext(s), 1013904223u);
    EXPECT_EQ(lcgNext(s), 1196435762u);
    EXPECT_EQ(s, 1196435762u);
}

TEST(Dsp, FrameReadInterpolatesAndWrapsAnyPhase)
{
    float frame[kFrameSize];
    for (int i = 0; i < kFrameSize; ++i) frame[i] = float(i);
    struct Case
    {
        double phase;
        float expect;
    };
    const Case cases[] = {
        {0.0, 0.0f},
        {10.25 / 128.0, 10.25f},
        {127.0 / 128.0, 127.0f},
        {127.5 / 128.0, 63.5f}, // between the last sample and the first
        {1.0, 0.0f},
        {1.25, 32.0f},
        {3.0 + 64.5 / 128.0, 64.5f},
        {-0.25, 96.0f},
        {-2.0 + 1.5 / 128.0, 1.5f},
        {-1e-20, 0.0f}, // wraps to exactly 1.0: index 128 must land on sample 0
    };
    for (const Case& c : cases) EXPECT_NEAR(frameRead(frame, c.phase), c.expect, 1e-4) << c.phase;
}

TEST(Dsp, CornerWeightsAndHitPositions)
{
    const CornerWeights w = cornerWeights(0.25, 0.25);
    EXPECT_DOUBLE_EQ(w.w[0], 0.5625);
    EXPECT_DOUBLE_EQ(w.w[1], 0.1875);
    EXPECT_DOUBLE_EQ(w.w[2], 0.1875);
    EXPECT_DOUBLE_EQ(w.w[3], 0.0625);

    // Corners 1..4 play A..D whatever the dot; 0 and anything else play the dot.
    const struct
    {
        int corner;
        std::array<double, 4> expect;
    } cases[] = {
        {1, {1, 0, 0, 0}},
        {2, {0, 1, 0, 0}},
        {3, {0, 0, 1, 0}},
        {4, {0, 0, 0, 1}},
        {0, {0.5625, 0.1875, 0.1875, 0.0625}},
        {5, {0.5625, 0.1875, 0.1875, 0.0625}},
        {-1, {0.5625, 0.1875, 0.1875, 0.0625}},
    };
    for (const auto& c : cases)
        for (size_t i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ(hitWeights(c.corner, 0.25, 0.25).w[i], c.expect[i]) << c.corner << " " << i;
}

TEST(Dsp, BlendsAreGeometricForFrequenciesAndLinearForAmounts)
{
    const double freqs[4] = {100.0, 200.0, 400.0, 800.0};
    const CornerWeights centre = cornerWeights(0.5, 0.5);
    EXPECT_NEAR(blendGeometric(centre, freqs), 200.0 * std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(blendLinear(centre, freqs), 375.0, 1e-12);
    // Half-way from A to B is the octave's geometric middle.
    EXPECT_NEAR(blendGeometric(cornerWeights(0.5, 0.0), freqs), 100.0 * std::sqrt(2.0), 1e-9);
    for (int c = 1; c <= 4; ++c) EXPECT_NEAR(blendGeometric(hitWeights(c, 0, 0), freqs), freqs[c - 1], 1e-9);

    const int counts[4] = {1, 2, 3, 4};
    EXPECT_DOUBLE_EQ(blendLinear(cornerWeights(1.0, 0.5), counts), 3.0);
}

TEST(Dsp, GeometricBlendIgnoresAZeroValueAtAnUnusedCorner)
{
    const double withZero[4] = {440.0, 880.0, 0.0, -5.0};
    EXPECT_NEAR(blendGeometric(cornerWeights(0.0, 0.0), withZero), 440.0, 1e-9);
    EXPECT_NEAR(blendGeometric(cornerWeights(0.5, 0.0), withZero), 440.0 * std::sqrt(2.0), 1e-9);
    // A used corner holding 0 pulls toward the 1e-6 floor but stays finite and positive.
    const double atDot = blendGeometric(cornerWeights(0.5, 0.5), withZero);
    EXPECT_TRUE(std::isfinite(atDot));
    EXPECT_GT(atDot, 0.0);
    EXPECT_LT(atDot, 1.0);
}

TEST(Dsp, HeaviestCornerBreaksTiesTowardTheEarlierCorner)
{
    const struct
    {
        double x, y;
        int expect;
    } cases[] = {
        {0.5, 0.5, 0}, // all four equal: A
        {1.0, 0.5, 1}, // B and D equal: B
        {0.5, 1.0, 2}, // C and D equal: C
        {0.5, 0.0, 0}, // A and B equal: A
        {0.9, 0.9, 3}, {0.6, 0.2, 1}, {0.2, 0.6, 2}, {0.1, 0.1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(heaviestCorner(cornerWeights(c.x, c.y)), c.expect) << c.x << "," << c.y;
}

TEST(Dsp, ShiftAmountLeavesTheBlendAloneAtTheKnobsDefault)
{
    EXPECT_DOUBLE_EQ(shiftAmount(0.5, 0.3, 0.5), 0.3);
    EXPECT_DOUBLE_EQ(shiftAmount(0.7, 0.3, 0.5), 0.5);
    EXPECT_DOUBLE_EQ(shiftAmount(1.0, 0.9, 0.5), 1.0);
    EXPECT_DOUBLE_EQ(shiftAmount(0.0, 0.2, 0.5), 0.0);
}
