// The Shaper and the Grind stage against the plain per-sample forms of GrindReference: the same
// bits for random signals (loud enough to clip, silences, non-finite samples), strengths that
// jump, ramp and pause, random GRIND settings changing between blocks, stereo and mono, in one
// block, sample by sample and in odd splits.

#include "GrindReference.h"
#include "common/FastPathCheck.h"
#include "engine/mix/Grind.h"
#include "engine/mix/Shaper.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using aytumbo::Grind;
using aytumbo::Shaper;

namespace
{

// Noise whose level changes every 500 samples (0.001 .. 3, or silence, in which the filter
// memories fall to nothing), with a NaN and an infinity.
template <typename T>
std::vector<T> signal(size_t n, fastpath::Dice& dice)
{
    std::vector<T> x(n);
    float level = 0.1f;
    for (size_t i = 0; i < n; ++i)
    {
        if (i % 500 == 0) level = dice.pick(5) == 0 ? 0.0f : 0.001f * std::pow(3000.0f, dice.uniform(0.0f, 1.0f));
        x[i] = T(dice.uniform(-level, level));
    }
    x[n / 4] = std::numeric_limits<T>::quiet_NaN();
    x[n / 2] = -std::numeric_limits<T>::infinity();
    return x;
}

// Segments of 1..300 samples: held strengths (0, negative and NaN among them: the bypass) and
// ramps that change every sample.
std::vector<double> strengths(size_t n, fastpath::Dice& dice)
{
    std::vector<double> st(n);
    for (size_t i = 0; i < n;)
    {
        const size_t len = 1 + size_t(dice.pick(300));
        const int kind = dice.pick(20);
        const double from = dice.uniform(0.0f, 1.2f), to = dice.uniform(0.0f, 1.2f);
        for (size_t k = 0; k < len && i < n; ++k, ++i)
            st[i] = kind < 2   ? 0.0
                    : kind < 3 ? -0.5
                    : kind < 4 ? std::numeric_limits<double>::quiet_NaN()
                    : kind < 12 ? from
                                : from + (to - from) * double(k) / double(len);
    }
    return st;
}

TEST(GrindReference, ShaperPairRendersTheReferenceBits)
{
    const size_t n = 20000;
    for (uint32_t seed = 1; seed <= 6; ++seed)
    {
        fastpath::Dice dice(seed * 7919u);
        const auto xl = signal<double>(n, dice), xr = signal<double>(n, dice);
        const auto st = strengths(n, dice);
        grindref::ShaperReference refL, refR;
        std::vector<double> wantL(n), wantR(n);
        for (size_t i = 0; i < n; ++i)
        {
            wantL[i] = refL.process(xl[i], st[i]);
            wantR[i] = refR.process(xr[i], st[i]);
        }
        for (const auto& split : fastpath::splits())
        {
            Shaper left, right;
            std::vector<double> yl(n), yr(n);
            fastpath::play(n, {}, split, [](size_t) {},
                           [&](size_t from, size_t m)
                           {
                               Shaper::processPair(left, right, &xl[from], &xr[from], &st[from], &yl[from],
                                                   &yr[from], int(m));
                           });
            EXPECT_EQ(fastpath::firstBitDifference(yl, wantL), -1) << split.name << ", seed " << seed;
            EXPECT_EQ(fastpath::firstBitDifference(yr, wantR), -1) << split.name << ", seed " << seed;
        }
        // The single-channel form, and the pair after its Shapers have run apart.
        Shaper single, other;
        std::vector<double> y(n), yr(n);
        for (size_t i = 0; i < n / 2; ++i) y[i] = single.process(xl[i], st[i]);
        for (size_t i = 0; i < n / 2; ++i) yr[i] = other.process(xr[i], i % 3 == 0 ? 0.0 : st[i]);
        Shaper::processPair(single, other, &xl[n / 2], &xr[n / 2], &st[n / 2], &y[n / 2], &yr[n / 2],
                            int(n - n / 2));
        EXPECT_EQ(fastpath::firstBitDifference(y, wantL), -1) << "seed " << seed;
    }
}

struct Setting
{
    float grind, tone;
};

TEST(GrindReference, GrindRendersTheReferenceBits)
{
    fastpath::forEachCase(
        104729u,
        [](double rate, uint32_t seed, fastpath::Dice& dice)
        {
            const size_t n = 24000;
            const bool stereo = seed % 3 != 0;
            const auto inL = signal<float>(n, dice), inR = signal<float>(n, dice);
            // New settings every 3000 samples: 0 among them, so the stage ramps out, rests bypassed
            // and comes back.
            std::vector<Setting> settings;
            std::vector<size_t> at;
            for (size_t i = 0; i < n; i += 3000)
            {
                settings.push_back({dice.corner(0.0f, 1.0f), dice.corner(0.0f, 1.0f)});
                at.push_back(i);
            }
            for (const auto& split : fastpath::splits())
            {
                Grind fast;
                fast.prepare(rate);
                grindref::GrindReference reference;
                reference.prepare(rate);
                Setting now{};
                std::vector<float> fl = inL, fr = inR, rl = inL, rr = inR;
                fastpath::play(
                    n, at, split,
                    [&](size_t k)
                    {
                        now = settings[k];
                        fast.setTargets(now.grind, now.tone);
                    },
                    [&](size_t from, size_t m)
                    {
                        fast.process(&fl[from], stereo ? &fr[from] : nullptr, int(m));
                        reference.process(&rl[from], stereo ? &rr[from] : nullptr, int(m), now.grind, now.tone);
                    });
                const auto where = fastpath::where(split, rate, seed) + (stereo ? ", stereo" : ", mono");
                EXPECT_EQ(fastpath::firstBitDifference(fl, rl), -1) << where;
                EXPECT_EQ(fastpath::firstBitDifference(fr, rr), -1) << where;
            }
        });
}

} // namespace
