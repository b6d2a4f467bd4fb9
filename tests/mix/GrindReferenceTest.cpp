// The Shaper and the Grind stage against the plain per-sample forms of GrindReference: the same
// bits for random signals (loud enough to clip, with non-finite samples), strengths that jump,
// ramp and pause, random GRIND settings changing between blocks, stereo and mono, in one block,
// sample by sample and in odd splits.

#include "GrindReference.h"
#include "common/Signal.h"
#include "engine/dsp/Dsp.h"
#include "engine/mix/Grind.h"
#include "engine/mix/Shaper.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using aytumbo::Grind;
using aytumbo::Shaper;

namespace
{

double unit(uint32_t& s)
{
    return aytumbo::noiseUnit(aytumbo::xorshift32(s));
}

// Noise whose level changes every 500 samples (0.001 .. 3, or silence, in which the filter
// memories fall to nothing), with a NaN and an infinity.
template <typename T>
std::vector<T> signal(size_t n, uint32_t s)
{
    std::vector<T> x(n);
    double level = 0.1;
    for (size_t i = 0; i < n; ++i)
    {
        if (i % 500 == 0) level = unit(s) < 0.2 ? 0.0 : 0.001 * std::pow(3000.0, unit(s));
        x[i] = T(level * aytumbo::noiseBipolar(aytumbo::xorshift32(s)));
    }
    x[n / 4] = std::numeric_limits<T>::quiet_NaN();
    x[n / 2] = -std::numeric_limits<T>::infinity();
    return x;
}

// Segments of 1..300 samples: held strengths (0, negative and NaN among them: the bypass) and
// ramps that change every sample.
std::vector<double> strengths(size_t n, uint32_t s)
{
    std::vector<double> st(n);
    for (size_t i = 0; i < n;)
    {
        const size_t len = 1 + size_t(unit(s) * 300.0);
        const double kind = unit(s), from = 1.2 * unit(s), to = 1.2 * unit(s);
        for (size_t k = 0; k < len && i < n; ++k, ++i)
            st[i] = kind < 0.1   ? 0.0
                    : kind < 0.15 ? -0.5
                    : kind < 0.2  ? std::numeric_limits<double>::quiet_NaN()
                    : kind < 0.6  ? from
                                  : from + (to - from) * double(k) / double(len);
    }
    return st;
}

const std::vector<std::vector<int>> kSplits = {{1 << 20}, {1}, {37, 113, 7, 401}, {64}, {65, 3}};

TEST(GrindReference, ShaperPairRendersTheReferenceBits)
{
    const size_t n = 20000;
    for (uint32_t seed = 1; seed <= 6; ++seed)
    {
        const auto xl = signal<double>(n, seed * 7919u), xr = signal<double>(n, seed * 104729u);
        const auto st = strengths(n, seed * 31u);
        grindref::ShaperReference refL, refR;
        std::vector<double> expectL(n), expectR(n);
        for (size_t i = 0; i < n; ++i)
        {
            expectL[i] = refL.process(xl[i], st[i]);
            expectR[i] = refR.process(xr[i], st[i]);
        }
        for (const auto& split : kSplits)
        {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " split " << split[0]);
            Shaper left, right;
            std::vector<double> yl(n), yr(n);
            for (size_t pos = 0, b = 0; pos < n; ++b)
            {
                const size_t m = std::min(size_t(split[b % split.size()]), n - pos);
                Shaper::processPair(left, right, &xl[pos], &xr[pos], &st[pos], &yl[pos], &yr[pos], int(m));
                pos += m;
            }
            EXPECT_EQ(testsig::firstBitDifference(yl, expectL), -1);
            EXPECT_EQ(testsig::firstBitDifference(yr, expectR), -1);
        }
        // The single-channel form, and the pair after its Shapers have run apart.
        Shaper single, other;
        std::vector<double> y(n), yr(n);
        for (size_t i = 0; i < n / 2; ++i) y[i] = single.process(xl[i], st[i]);
        for (size_t i = 0; i < n / 2; ++i) yr[i] = other.process(xr[i], i % 3 == 0 ? 0.0 : st[i]);
        Shaper::processPair(single, other, &xl[n / 2], &xr[n / 2], &st[n / 2], &y[n / 2], &yr[n / 2],
                            int(n - n / 2));
        EXPECT_EQ(testsig::firstBitDifference(y, expectL), -1) << "seed " << seed;
    }
}

struct Setting
{
    float grind, tone;
};

TEST(GrindReference, GrindRendersTheReferenceBits)
{
    const size_t n = 24000;
    const double rates[3] = {44100.0, 48000.0, 96000.0};
    for (uint32_t seed = 1; seed <= 6; ++seed)
    {
        const bool stereo = seed % 3 != 0;
        const double rate = rates[seed % 3];
        const auto inL = signal<float>(n, seed * 7919u), inR = signal<float>(n, seed * 104729u);
        // New settings every 3000 samples (a boundary of every split): 0 among them, so the stage
        // ramps out, rests bypassed and comes back.
        uint32_t s = seed * 2654435761u;
        std::vector<Setting> settings;
        for (size_t i = 0; i < n; i += 3000)
            settings.push_back({unit(s) < 0.25 ? 0.0f : float(unit(s)), float(unit(s))});

        for (const auto& split : kSplits)
        {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " stereo " << stereo << " split " << split[0]);
            Grind fast;
            fast.prepare(rate);
            grindref::GrindReference reference;
            reference.prepare(rate);
            std::vector<float> fl = inL, fr = inR, rl = inL, rr = inR;
            for (size_t pos = 0, b = 0; pos < n; ++b)
            {
                size_t m = std::min(size_t(split[b % split.size()]), n - pos);
                m = std::min(m, 3000 - pos % 3000);
                const Setting& set = settings[pos / 3000];
                fast.setTargets(set.grind, set.tone);
                fast.process(&fl[pos], stereo ? &fr[pos] : nullptr, int(m));
                reference.process(&rl[pos], stereo ? &rr[pos] : nullptr, int(m), set.grind, set.tone);
                pos += m;
            }
            EXPECT_EQ(testsig::firstBitDifference(fl, rl), -1);
            EXPECT_EQ(testsig::firstBitDifference(fr, rr), -1);
        }
    }
}

} // namespace
