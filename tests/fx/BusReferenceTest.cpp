// FxBus against the plain bus of BusReference: the same bits for random sends that sound, fall
// silent long enough for effects to stop, hover around the silence thresholds, blow an effect up
// or carry a non-finite sample, with random settings and return glides, in one block, sample by
// sample and in odd splits.

#include "BusReference.h"
#include "common/Signal.h"
#include "engine/dsp/Dsp.h"
#include "engine/fx/FxBus.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <vector>

using namespace aytumbo;
using busref::BusReference;

namespace
{

constexpr int kHold = 3000; // instead of 4.5 s, so effects stop and restart within the run
constexpr size_t kSegment = 2500, kSettingsEvery = 12000;

double unit(uint32_t& s)
{
    return noiseUnit(xorshift32(s));
}

using Sends = std::array<std::vector<float>, 8>; // effect e: left 2 e, right 2 e + 1

// Per effect, segments of loud noise, silence, and noise at 5e-8 and 2e-7 (either side of the
// level a send must pass to start its effect); spikes of 200 into the chorus and the reverb (their
// outputs run away), a NaN on the delay's right and an infinity on the chorus's left.
Sends randomSends(size_t n, uint32_t s)
{
    Sends sends;
    for (auto& v : sends) v.assign(n, 0.0f);
    for (int e = 0; e < 4; ++e)
        for (size_t from = 0; from < n; from += kSegment)
        {
            const double kind = unit(s);
            const float level = kind < 0.4 ? 0.3f : kind < 0.55 ? 5e-8f : kind < 0.7 ? 2e-7f : 0.0f;
            for (size_t i = from; i < std::min(n, from + kSegment); ++i)
                for (int side = 0; side < 2; ++side)
                    sends[size_t(2 * e + side)][i] = level * float(noiseBipolar(xorshift32(s)));
        }
    sends[2 * kFxChorus][n / 5] = sends[2 * kFxChorus + 1][n / 5] = 200.0f;
    sends[2 * kFxReverb][n / 4] = sends[2 * kFxReverb + 1][n / 4] = 200.0f;
    sends[2 * kFxDelay + 1][n / 2] = std::numeric_limits<float>::quiet_NaN();
    sends[2 * kFxChorus][3 * n / 4] = std::numeric_limits<float>::infinity();
    return sends;
}

FxParams randomSettings(uint32_t& s)
{
    FxParams p;
    p.chorusRate = float(unit(s));
    p.chorusDepth = float(unit(s));
    p.chorusType = chorusTypeValue(int(unit(s) * 2.999));
    p.tapeTime = int(unit(s) * 9.999);
    p.tapeFeedback = float(unit(s));
    p.tapeTone = float(unit(s));
    p.tapeWow = float(unit(s));
    p.delayTime = int(unit(s) * 4.999); // the short half: echoes come back within the run
    p.delayFeedback = float(unit(s));
    p.delaySpread = float(unit(s));
    p.reverbSize = float(unit(s));
    p.reverbDecay = float(unit(s));
    p.reverbTone = float(unit(s));
    p.reverbShimmer = unit(s) < 0.5 ? 0.0f : float(unit(s));
    for (float& r : p.returns) r = float(unit(s));
    p.bpm = 90.0 + 90.0 * unit(s);
    return p;
}

template <typename Bus>
std::vector<float> render(Bus& bus, const Sends& sends, const std::vector<FxParams>& settings,
                          const std::vector<int>& split)
{
    const size_t n = sends[0].size();
    std::vector<float> outL(n), outR(n);
    for (size_t i = 0; i < n; ++i) outL[i] = outR[i] = 0.01f * float(i % 7); // the dry signal
    Sends work = sends;                                                      // the bus overwrites its sends
    for (size_t pos = 0, b = 0; pos < n; ++b)
    {
        const size_t m = std::min({size_t(split[b % split.size()]), n - pos, kSettingsEvery - pos % kSettingsEvery});
        float* sl[4];
        float* sr[4];
        for (int e = 0; e < 4; ++e)
        {
            sl[e] = &work[size_t(2 * e)][pos];
            sr[e] = &work[size_t(2 * e + 1)][pos];
        }
        bus.setParams(settings[pos / kSettingsEvery]);
        bus.process(sl, sr, &outL[pos], &outR[pos], int(m));
        pos += m;
    }
    outL.insert(outL.end(), outR.begin(), outR.end());
    return outL;
}

TEST(BusReference, BusRendersTheReferenceBits)
{
    const std::vector<std::vector<int>> splits = {{1 << 20}, {1}, {37, 113, 7, 401}, {128}};
    const size_t n = 48000;
    for (uint32_t seed = 1; seed <= 4; ++seed)
    {
        uint32_t s = seed * 2654435761u;
        const Sends sends = randomSends(n, s);
        std::vector<FxParams> settings;
        for (size_t i = 0; i < n; i += kSettingsEvery) settings.push_back(randomSettings(s));
        const double rate = seed % 2 == 0 ? 44100.0 : 48000.0;
        for (const auto& split : splits)
        {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " split " << split[0]);
            FxBus fast;
            fast.setParams(settings[0]);
            fast.prepare(rate, int(n));
            fast.holdSamples = kHold;
            BusReference reference;
            reference.prepare(rate, int(n), settings[0]);
            reference.holdSamples = kHold;
            const auto expected = render(reference, sends, settings, split);
            const auto got = render(fast, sends, settings, split);
            const long at = testsig::firstBitDifference(got, expected);
            EXPECT_EQ(at, -1) << "got " << got[size_t(std::max(at, 0L))] << " expected "
                              << expected[size_t(std::max(at, 0L))];
        }
    }
}

} // namespace
