// The Chorus against the plain per-sample chorus of ChorusReference: the same bits for random
// settings (type switches that ramp voices in and out, depth and mix glides, rate changes),
// rates and inputs, in one block, sample by sample and in odd splits.

#include "ChorusReference.h"
#include "common/Signal.h"
#include "engine/dsp/Dsp.h"
#include "engine/fx/Chorus.h"

#include <gtest/gtest.h>

#include <vector>

using aytumbo::Chorus;
using chorusref::ChorusReference;

namespace
{

float unit(uint32_t& s)
{
    return float(aytumbo::noiseUnit(aytumbo::xorshift32(s)));
}

struct Settings
{
    float rate, depth, mix, type;
};

// One setting changed at random: the chorus then glides (mix, depth), ramps voices (type) or
// runs settled (rate), so both its settled and its gliding paths are taken.
Settings changed(Settings set, uint32_t& s)
{
    const float types[3] = {0.05f, 0.45f, 0.85f};
    const int which = int(unit(s) * 3.999f);
    (which == 0 ? set.rate : which == 1 ? set.depth : which == 2 ? set.mix : set.type) =
        which == 3 ? types[int(unit(s) * 2.999f)] : unit(s);
    return set;
}

TEST(ChorusReference, FastPathRendersTheReferenceBits)
{
    const std::vector<std::vector<int>> splits = {{1 << 20}, {1}, {37, 113, 7, 401}, {128}, {64, 3, 500}};
    const double rates[3] = {44100.0, 48000.0, 96000.0};
    const size_t n = 120000, segment = 10000; // new settings every segment (a boundary of every split)
    for (uint32_t seed = 1; seed <= 8; ++seed)
    {
        uint32_t s = seed * 2654435761u;
        const double rate = rates[seed % 3];
        std::vector<float> inL(n), inR(n);
        for (size_t i = 0; i < n; ++i)
        {
            inL[i] = 0.5f * float(aytumbo::noiseBipolar(aytumbo::xorshift32(s)));
            inR[i] = (i / 1000) % 4 == 3 ? 0.0f : 0.5f * float(aytumbo::noiseBipolar(aytumbo::xorshift32(s)));
        }
        std::vector<Settings> settings = {{unit(s), unit(s), 1.0f, 0.85f}};
        while (settings.size() * segment < n) settings.push_back(changed(settings.back(), s));

        for (const auto& split : splits)
        {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " rate " << rate << " split " << split[0]);
            Chorus fast;
            fast.reset(rate);
            ChorusReference reference;
            reference.reset(rate);
            std::vector<float> fl = inL, fr = inR, rl = inL, rr = inR;
            for (size_t pos = 0, b = 0; pos < n; ++b)
            {
                const size_t m = std::min({size_t(split[b % split.size()]), n - pos, segment - pos % segment});
                const Settings& set = settings[pos / segment];
                fast.setParams(set.rate, set.depth, set.mix, set.type);
                reference.setParams(set.rate, set.depth, set.mix, set.type);
                fast.process(&fl[pos], &fr[pos], int(m));
                reference.process(&rl[pos], &rr[pos], int(m));
                pos += m;
            }
            EXPECT_EQ(testsig::firstBitDifference(fl, rl), -1);
            EXPECT_EQ(testsig::firstBitDifference(fr, rr), -1);
        }
    }
}

} // namespace
