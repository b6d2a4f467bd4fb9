// FxBus against the plain bus of BusReference: the same bits for random sends that sound, fall
// silent long enough for effects to stop, hover around the silence thresholds, blow an effect up
// or carry a non-finite sample, with random settings and return glides, in one block, sample by
// sample and in odd splits.

#include "BusReference.h"
#include "common/FastPathCheck.h"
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

using Sends = std::array<std::vector<float>, 8>; // effect e: left 2 e, right 2 e + 1

// Per effect, segments of loud noise, silence, and noise at 5e-8 and 2e-7 (either side of the
// level a send must pass to start its effect); spikes of 200 into the chorus and the reverb (their
// outputs run away), a NaN on the delay's right and an infinity on the chorus's left.
Sends randomSends(size_t n, fastpath::Dice& dice)
{
    Sends sends;
    for (auto& v : sends) v.assign(n, 0.0f);
    for (int e = 0; e < 4; ++e)
        for (size_t from = 0; from < n; from += kSegment)
        {
            const float kind = dice.uniform(0.0f, 1.0f);
            const float level = kind < 0.4f ? 0.3f : kind < 0.55f ? 5e-8f : kind < 0.7f ? 2e-7f : 0.0f;
            for (size_t i = from; i < std::min(n, from + kSegment); ++i)
                for (int side = 0; side < 2; ++side)
                    sends[size_t(2 * e + side)][i] = dice.uniform(-level, level);
        }
    sends[2 * kFxChorus][n / 5] = sends[2 * kFxChorus + 1][n / 5] = 200.0f;
    sends[2 * kFxReverb][n / 4] = sends[2 * kFxReverb + 1][n / 4] = 200.0f;
    sends[2 * kFxDelay + 1][n / 2] = std::numeric_limits<float>::quiet_NaN();
    sends[2 * kFxChorus][3 * n / 4] = std::numeric_limits<float>::infinity();
    return sends;
}

FxParams randomSettings(fastpath::Dice& dice)
{
    FxParams p;
    p.chorusRate = dice.corner(0.0f, 1.0f);
    p.chorusDepth = dice.corner(0.0f, 1.0f);
    p.chorusType = chorusTypeValue(dice.pick(3));
    p.tapeTime = dice.pick(10);
    p.tapeFeedback = dice.corner(0.0f, 1.0f);
    p.tapeTone = dice.corner(0.0f, 1.0f);
    p.tapeWow = dice.corner(0.0f, 1.0f);
    p.delayTime = dice.pick(5); // the short half: echoes come back within the run
    p.delayFeedback = dice.corner(0.0f, 1.0f);
    p.delaySpread = dice.corner(0.0f, 1.0f);
    p.reverbSize = dice.corner(0.0f, 1.0f);
    p.reverbDecay = dice.corner(0.0f, 1.0f);
    p.reverbTone = dice.corner(0.0f, 1.0f);
    p.reverbShimmer = dice.corner(0.0f, 1.0f);
    for (float& r : p.returns) r = dice.corner(0.0f, 1.0f);
    p.bpm = double(dice.uniform(90.0f, 180.0f));
    return p;
}

// The sends through `bus` following `split`, new settings every kSettingsEvery samples, onto a
// dry signal (left, then right).
template <typename Bus>
std::vector<float> render(Bus& bus, const Sends& sends, const std::vector<FxParams>& settings,
                          const fastpath::Split& split)
{
    const size_t n = sends[0].size();
    std::vector<float> outL(n), outR(n);
    for (size_t i = 0; i < n; ++i) outL[i] = outR[i] = 0.01f * float(i % 7);
    Sends work = sends; // the bus overwrites its sends
    std::vector<size_t> at;
    for (size_t i = 0; i < n; i += kSettingsEvery) at.push_back(i);
    fastpath::play(
        n, at, split, [&](size_t k) { bus.setParams(settings[k]); },
        [&](size_t from, size_t m)
        {
            float* sl[4];
            float* sr[4];
            for (int e = 0; e < 4; ++e)
            {
                sl[e] = &work[size_t(2 * e)][from];
                sr[e] = &work[size_t(2 * e + 1)][from];
            }
            bus.process(sl, sr, &outL[from], &outR[from], int(m));
        });
    outL.insert(outL.end(), outR.begin(), outR.end());
    return outL;
}

TEST(BusReference, BusRendersTheReferenceBits)
{
    fastpath::forEachCase(
        15485863u,
        [](double rate, uint32_t seed, fastpath::Dice& dice)
        {
            const size_t n = 36000;
            const Sends sends = randomSends(n, dice);
            std::vector<FxParams> settings;
            for (size_t i = 0; i < n; i += kSettingsEvery) settings.push_back(randomSettings(dice));
            for (const auto& split : fastpath::splits())
            {
                FxBus fast;
                fast.setParams(settings[0]);
                fast.prepare(rate, int(n));
                fast.holdSamples = kHold;
                BusReference reference;
                reference.prepare(rate, int(n), settings[0]);
                reference.holdSamples = kHold;
                const auto want = render(reference, sends, settings, split);
                EXPECT_EQ(fastpath::firstBitDifference(render(fast, sends, settings, split), want), -1)
                    << fastpath::where(split, rate, seed);
            }
        });
}

} // namespace
