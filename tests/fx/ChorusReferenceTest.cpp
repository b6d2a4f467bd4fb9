// The Chorus against the plain per-sample chorus of ChorusReference: the same bits for random
// settings (type switches that ramp voices in and out, depth and mix glides, rate changes),
// rates and inputs, in one block, sample by sample and in odd splits.

#include "ChorusReference.h"
#include "common/FastPathCheck.h"
#include "engine/fx/Chorus.h"

#include <gtest/gtest.h>

#include <vector>

using aytumbo::Chorus;
using chorusref::ChorusReference;

namespace
{

struct Settings
{
    float rate, depth, mix, type;
};

// One setting changed at random: the chorus then glides (mix, depth), ramps voices (type) or
// runs settled (rate), so both its settled and its gliding paths are taken.
Settings changed(Settings set, fastpath::Dice& dice)
{
    const float types[3] = {0.05f, 0.45f, 0.85f};
    switch (dice.pick(4))
    {
    case 0:
        set.rate = dice.corner(0.0f, 1.0f);
        break;
    case 1:
        set.depth = dice.corner(0.0f, 1.0f);
        break;
    case 2:
        set.mix = dice.corner(0.0f, 1.0f);
        break;
    default:
        set.type = types[dice.pick(3)];
        break;
    }
    return set;
}

TEST(ChorusReference, FastPathRendersTheReferenceBits)
{
    fastpath::forEachCase(
        104729u,
        [](double rate, uint32_t seed, fastpath::Dice& dice)
        {
            const size_t n = 120000, segment = 10000; // new settings every segment
            std::vector<float> inL(n), inR(n);
            for (size_t i = 0; i < n; ++i)
            {
                inL[i] = dice.uniform(-0.5f, 0.5f);
                inR[i] = (i / 1000) % 4 == 3 ? 0.0f : dice.uniform(-0.5f, 0.5f);
            }
            std::vector<Settings> settings = {{dice.uniform(0.0f, 1.0f), dice.uniform(0.0f, 1.0f), 1.0f, 0.85f}};
            std::vector<size_t> at = {0};
            while (at.back() + segment < n)
            {
                settings.push_back(changed(settings.back(), dice));
                at.push_back(at.back() + segment);
            }

            for (const auto& split : fastpath::splits())
            {
                Chorus fast;
                fast.prepare(rate);
                ChorusReference reference;
                reference.reset(rate);
                std::vector<float> fl = inL, fr = inR, rl = inL, rr = inR;
                fastpath::play(
                    n, at, split,
                    [&](size_t k)
                    {
                        const Settings& s = settings[k];
                        fast.setParams(s.rate, s.depth, s.mix, s.type);
                        reference.setParams(s.rate, s.depth, s.mix, s.type);
                    },
                    [&](size_t from, size_t m)
                    {
                        fast.process(&fl[from], &fr[from], int(m));
                        reference.process(&rl[from], &rr[from], int(m));
                    });
                EXPECT_EQ(fastpath::firstBitDifference(fl, rl), -1) << fastpath::where(split, rate, seed);
                EXPECT_EQ(fastpath::firstBitDifference(fr, rr), -1) << fastpath::where(split, rate, seed);
            }
        });
}

} // namespace
