#include "engine/reverb/Reverb.h"
#include "common/AllocCounter.h"
#include "common/Signal.h"
#include "engine/dsp/Dsp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace aytumbo;

namespace
{
constexpr double kRate = 48000.0;

struct Stereo
{
    std::vector<float> left, right;
};

std::vector<float> noise(size_t n, uint32_t seed, float level = 0.5f)
{
    std::vector<float> x(n);
    for (auto& v : x) v = level * float(noiseBipolar(xorshift32(seed)));
    return x;
}

Reverb preparedReverb(const ReverbParams& p, double rate = kRate)
{
    Reverb r;
    r.target = p;
    r.prepare(rate);
    return r;
}

// A unit impulse at sample 0 on both channels, processed in blocks of `block` samples.
Stereo impulseResponse(Reverb& r, size_t n, size_t block)
{
    Stereo s{std::vector<float>(n, 0.0f), std::vector<float>(n, 0.0f)};
    s.left[0] = s.right[0] = 1.0f;
    for (size_t i = 0; i < n; i += block)
    {
        const int m = int(std::min(block, n - i));
        r.process(s.left.data() + i, s.right.data() + i, m);
    }
    return s;
}

// Runs x through r in blocks of `block` samples (mono).
void processMono(Reverb& r, std::vector<float>& x, size_t block)
{
    for (size_t i = 0; i < x.size(); i += block)
        r.process(x.data() + i, nullptr, int(std::min(block, x.size() - i)));
}

// Two one-pole low-passes at fc, in place.
void lowPass(std::vector<float>& x, double fc)
{
    const double c = onePoleCoeff(fc, kRate);
    double a = 0.0, b = 0.0;
    for (auto& v : x)
    {
        a += (double(v) - a) * c;
        b += (a - b) * c;
        v = float(b);
    }
}

ReverbParams wetOnly()
{
    ReverbParams p;
    p.mix = 1.0f;
    return p;
}
} // namespace

TEST(Reverb, ReverbTimeSpansPointThreeToTwentySeconds)
{
    struct Case
    {
        float x;
        float seconds;
    };
    const Case cases[] = {{0.0f, 0.3f},  {1.0f, 20.0f}, {0.5f, 2.4494898f},
                          {-1.0f, 0.3f}, {3.0f, 20.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.3f}};
    for (const auto& c : cases) EXPECT_NEAR(reverbTime(c.x), c.seconds, c.seconds * 1e-5f) << "x " << c.x;
}

TEST(Reverb, MixZeroPassesTheSignalBitForBit)
{
    Reverb r = preparedReverb(ReverbParams{}); // mix 0
    const auto inL = noise(1000, 7), inR = noise(1000, 8);

    auto l = inL, rr = inR;
    r.process(l.data(), rr.data(), 1000);
    EXPECT_EQ(l, inL);
    EXPECT_EQ(rr, inR);

    auto mono = inL;
    r.process(mono.data(), nullptr, 1000);
    EXPECT_EQ(mono, inL);
}

TEST(Reverb, BypassesAgainOnceTheMixHasFadedToZero)
{
    Reverb r = preparedReverb(wetOnly());
    auto warm = noise(4800, 3);
    r.process(warm.data(), nullptr, 4800);

    r.target.mix = 0.0f;
    std::vector<float> silence(256, 0.0f);
    for (int b = 0; b < 200; ++b) r.process(silence.data(), nullptr, 256); // about 1 s of fade
    ASSERT_LE(r.current.mix, 0.0005f);

    const auto in = noise(512, 11);
    auto out = in;
    r.process(out.data(), nullptr, 512);
    EXPECT_EQ(out, in); // the still-ringing tail is not added once bypassed
}

TEST(Reverb, PassesTheSignalThroughBeforePrepare)
{
    Reverb r;
    r.target = wetOnly();
    r.target.shimmer = 1.0f;
    const auto inL = noise(700, 5), inR = noise(700, 6);
    auto l = inL, rr = inR;
    r.process(l.data(), rr.data(), 700);
    EXPECT_EQ(l, inL);
    EXPECT_EQ(rr, inR);
    r.process(l.data(), nullptr, 700);
    EXPECT_EQ(l, inL);
}

// The first echo on the left comes from the shortest line (47.3 ms, unmodulated at the start), on
// the right from the second (53.9 ms, its modulation starting an eighth of a cycle in). Both are
// scaled by 1.05 size + 0.35 and follow the predelay of predelay x 200 ms. With the line read by
// linear interpolation, an echo L samples long first shows at floor(L) samples.
TEST(Reverb, FirstEchoArrivesAfterPredelayAndLineLength)
{
    struct Case
    {
        float predelay, size;
    };
    const Case cases[] = {{0.0f, 0.6f}, {0.1234f, 0.0f}, {0.5555f, 1.0f}, {0.7731f, 0.3f}};
    const double modRight = 0.0006 * kRate * 0.7078125; // fast sine of 1/8 cycle
    for (const auto& c : cases)
    {
        ReverbParams p = wetOnly();
        p.predelay = c.predelay;
        p.size = c.size;
        Reverb r = preparedReverb(p);
        const Stereo s = impulseResponse(r, 20000, 20000);

        const double predelay = double(c.predelay) * 0.2 * kRate;
        const double scale = 1.05 * double(c.size) + 0.35;
        const double lenL = scale * 47.3 * 0.001 * kRate;
        const double lenR = scale * 53.9 * 0.001 * kRate + modRight;
        for (double v : {predelay, lenL, lenR}) // keep the cases clear of rounding at whole samples
            ASSERT_TRUE(v == 0.0 || std::fabs(v - std::round(v)) > 1e-3) << v;

        const long expectL = long(predelay) + long(lenL);
        const long expectR = long(predelay) + long(lenR);
        SCOPED_TRACE(testing::Message() << "predelay " << c.predelay << " size " << c.size);
        EXPECT_EQ(testsig::onset(s.left), expectL);
        EXPECT_EQ(testsig::onset(s.right), expectR);
    }
}

TEST(Reverb, MixUsesEqualPowerGains)
{
    Reverb full = preparedReverb(wetOnly());
    const Stereo ref = impulseResponse(full, 9600, 9600);
    const double wetRef = testsig::rms(ref.left, 1, ref.left.size());
    ASSERT_GT(wetRef, 0.0);

    for (float mix : {0.1f, 0.25f, 0.5f, 0.81f})
    {
        ReverbParams p = wetOnly();
        p.mix = mix;
        Reverb r = preparedReverb(p);
        const Stereo s = impulseResponse(r, 9600, 9600);
        // The impulse itself is all dry (no echo yet), the rest all wet.
        const double dry = s.left[0];
        const double wet = testsig::rms(s.left, 1, s.left.size()) / wetRef;
        SCOPED_TRACE(testing::Message() << "mix " << mix);
        EXPECT_NEAR(dry, std::sqrt(1.0 - mix), 1e-6);
        EXPECT_NEAR(wet, std::sqrt(double(mix)), 1e-5);
        EXPECT_NEAR(dry * dry + wet * wet, 1.0, 1e-5);
    }
}

// The line gains set the decay; the damping only takes the highs away faster. Measured below
// 1 kHz, where the damping loses little, and from 0.9 s on, once the low end has built up.
TEST(Reverb, TailDecaysAtSixtyDecibelsPerReverbTime)
{
    for (float decay : {0.0f, 0.25f, 0.5f})
    {
        ReverbParams p = wetOnly();
        p.decay = decay;
        Reverb r = preparedReverb(p);
        const double seconds = reverbTime(decay);
        const size_t from = size_t(0.9 * kRate);
        const size_t to = from + size_t(std::min(0.7 * seconds, 1.5) * kRate);
        Stereo s = impulseResponse(r, to, 512);
        lowPass(s.left, 1000.0);
        const double slope = testsig::decaySlopeDbPerSecond(s.left, from, to, 960, kRate);
        EXPECT_NEAR(slope, -60.0 / seconds, 0.05 * 60.0 / seconds) << "decay " << decay;
    }
}

TEST(Reverb, ShimmerAddsTheOctaveAbove)
{
    const double f = 400.0;
    const size_t n = size_t(1.5 * kRate), fft = 8192;
    auto bandLevel = [&](const std::vector<float>& x, double hz)
    {
        const auto mag = testsig::magnitudeSpectrum(x, n - fft, fft);
        const size_t bin = size_t(std::lround(hz * double(fft) / kRate));
        double m = 0.0;
        for (size_t b = bin - 3; b <= bin + 3; ++b) m = std::max(m, mag[b]);
        return m;
    };

    std::vector<float> out[2];
    for (int shimmer = 0; shimmer < 2; ++shimmer)
    {
        ReverbParams p = wetOnly();
        p.shimmer = float(shimmer);
        Reverb r = preparedReverb(p);
        out[shimmer].resize(n);
        for (size_t i = 0; i < n; ++i)
            out[shimmer][i] = 0.3f * float(std::sin(kTwoPi * f * double(i) / kRate));
        processMono(r, out[shimmer], 512);
        ASSERT_TRUE(testsig::allFinite(out[shimmer]));
    }

    const double plainRatio = bandLevel(out[0], 2 * f) / bandLevel(out[0], f);
    const double shimmerRatio = bandLevel(out[1], 2 * f) / bandLevel(out[1], f);
    EXPECT_LT(plainRatio, 0.01);
    EXPECT_GT(shimmerRatio, 0.1);
    EXPECT_NEAR(testsig::spectralPeak(out[1], n - fft, fft, kRate, 1.5 * f, 2.5 * f), 2 * f, 5.0);
}

// Loud audio is frozen in the shimmer buffer when the shimmer stops. After the network has died
// away, turning the shimmer back on over silence must stay silent.
TEST(Reverb, ShimmerComingBackDoesNotReplayOldAudio)
{
    ReverbParams p = wetOnly();
    p.decay = 0.0f; // 0.3 s
    p.shimmer = 1.0f;
    Reverb r = preparedReverb(p);
    const size_t block = 256;

    auto loud = noise(size_t(0.5 * kRate), 21);
    processMono(r, loud, block);
    r.target.shimmer = 0.0f; // stops while the input is still loud
    auto more = noise(size_t(0.5 * kRate), 22);
    processMono(r, more, block);
    ASSERT_EQ(r.current.shimmer, 0.0f);

    std::vector<float> silence(size_t(4.0 * kRate), 0.0f); // -800 dB of decay
    processMono(r, silence, block);
    ASSERT_LT(testsig::peak(silence, silence.size() - 4800), 1e-20);

    r.target.shimmer = 1.0f;
    std::vector<float> after(size_t(0.5 * kRate), 0.0f);
    processMono(r, after, block);
    EXPECT_LT(testsig::peak(after), 1e-15);
}

// A mix change glides with a 12 ms time constant and ramps inside each block: the dry gain of a
// constant input (heard alone before the first echo) moves without steps.
TEST(Reverb, MixChangesGlideWithoutSteps)
{
    ReverbParams p;
    p.mix = 0.2f;
    p.predelay = 1.0f; // 200 ms before anything wet
    Reverb r = preparedReverb(p);
    std::vector<float> x(9600, 1.0f);
    r.process(x.data(), nullptr, 256);
    EXPECT_NEAR(x[255], std::sqrt(0.8), 1e-6);

    r.target.mix = 0.9f;
    for (size_t i = 256; i < x.size(); i += 256)
        r.process(x.data() + i, nullptr, int(std::min<size_t>(256, x.size() - i)));
    double step = 0.0;
    for (size_t i = 1; i < x.size(); ++i) step = std::max(step, std::fabs(double(x[i]) - double(x[i - 1])));
    EXPECT_LT(step, 0.003);
    const double mixAfter12ms = 0.2 + 0.7 * (1.0 - std::exp(-1.0));
    EXPECT_NEAR(x[256 + 576], std::sqrt(1.0 - mixAfter12ms), 0.03);
    EXPECT_NEAR(x.back(), std::sqrt(0.1), 1e-4);
}

TEST(Reverb, ProcessingNeverAllocates)
{
    ReverbParams p;
    Reverb r = preparedReverb(p);
    auto l = noise(4096, 1), rr = noise(4096, 2);
    testalloc::ScopedAllocationCounter counter;
    r.process(l.data(), rr.data(), 512); // bypassed
    r.target = wetOnly();
    r.target.shimmer = 0.7f;
    r.target.size = 1.0f;
    for (int b = 0; b < 6; ++b) r.process(l.data() + b * 512, rr.data() + b * 512, 512); // wakes, ramps
    r.target.shimmer = 0.0f;
    r.process(l.data(), nullptr, 1000);
    r.target.shimmer = 1.0f;
    r.process(l.data(), nullptr, 1000);
    r.snap();
    r.clear();
    r.process(l.data(), rr.data(), 3);
    EXPECT_EQ(counter.count(), 0);
    EXPECT_TRUE(testsig::allFinite(l));
    EXPECT_TRUE(testsig::allFinite(rr));
}

TEST(Reverb, ANonFiniteInputSampleIsSilenceOnBothPaths)
{
    for (float mix : {1.0f, 0.5f})
    {
        ReverbParams p;
        p.mix = mix;
        Reverb clean = preparedReverb(p), hit = preparedReverb(p);
        auto reference = noise(9600, 7u);
        auto bad = reference;
        reference[4000] = 0.0f;
        bad[4000] = std::numeric_limits<float>::quiet_NaN();
        bad[4001] = std::numeric_limits<float>::infinity();
        reference[4001] = 0.0f;
        processMono(clean, reference, 512);
        processMono(hit, bad, 512);
        EXPECT_EQ(bad, reference) << mix;
    }
}
