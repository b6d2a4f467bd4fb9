// The Reverb against the plain per-sample reverb of ReverbReference: the same bits for random
// settings, rates, inputs (with silences, bad samples and settings changes between blocks),
// stereo and mono, in one block, sample by sample and in odd splits.

#include "ReverbReference.h"
#include "common/FastPathCheck.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using aytumbo::Reverb;
using aytumbo::ReverbParams;
using reverbref::ReverbReference;

namespace
{

struct Scenario
{
    double rate;
    bool stereo;
    std::vector<float> left, right;
    ReverbParams start;
    std::vector<size_t> changeAt; // sorted
    std::vector<ReverbParams> changes;
};

// The ends of each range often (bypass at mix 0, no predelay, no shimmer, the largest room).
ReverbParams randomSettings(fastpath::Dice& dice)
{
    ReverbParams p;
    p.mix = dice.corner(0.0f, 1.0f);
    p.size = dice.corner(0.0f, 1.0f);
    p.decay = dice.corner(0.0f, 1.0f);
    p.tone = dice.corner(0.0f, 1.0f);
    p.predelay = dice.corner(0.0f, 1.0f);
    p.shimmer = dice.corner(0.0f, 1.0f);
    return p;
}

// Noise bursts between silences (the first one from the start: the unit skips its work while
// it has only ever heard silence), a NaN and an infinity, and two settings changes.
Scenario randomScenario(double rate, uint32_t seed, fastpath::Dice& dice, size_t n)
{
    Scenario s{rate, seed % 3 != 0, std::vector<float>(n, 0.0f), std::vector<float>(n, 0.0f),
               randomSettings(dice), {n / 3, 2 * n / 3}, {randomSettings(dice), randomSettings(dice)}};
    for (size_t i = 0; i < n; ++i)
        if ((i / 6000) % 3 != 0)
        {
            s.left[i] = dice.uniform(-0.5f, 0.5f);
            s.right[i] = dice.uniform(-0.5f, 0.5f);
        }
    s.left[n / 5] = std::numeric_limits<float>::quiet_NaN();
    s.right[n / 2] = std::numeric_limits<float>::infinity();
    return s;
}

// The scenario through `unit` following `split` (left, then right when stereo).
template <typename Unit>
std::vector<float> render(Unit& unit, const Scenario& s, const fastpath::Split& split)
{
    std::vector<float> left = s.left, right = s.right;
    fastpath::play(
        left.size(), s.changeAt, split, [&](size_t k) { unit.target = s.changes[k]; },
        [&](size_t from, size_t m)
        { unit.process(left.data() + from, s.stereo ? right.data() + from : nullptr, int(m)); });
    if (s.stereo) left.insert(left.end(), right.begin(), right.end());
    return left;
}

std::vector<float> renderFast(const Scenario& s, const fastpath::Split& split)
{
    Reverb fast;
    fast.target = s.start;
    fast.prepare(s.rate);
    return render(fast, s, split);
}

TEST(ReverbReference, FastPathRendersTheReferenceBits)
{
    fastpath::forEachCase(
        7919u,
        [](double rate, uint32_t seed, fastpath::Dice& dice)
        {
            const Scenario s = randomScenario(rate, seed, dice, 24000);
            for (const auto& split : fastpath::splits())
            {
                ReverbReference reference;
                reference.prepare(s.rate, s.start);
                EXPECT_EQ(fastpath::firstBitDifference(renderFast(s, split), render(reference, s, split)), -1)
                    << fastpath::where(split, rate, seed) << (s.stereo ? ", stereo" : ", mono");
            }
        });
}

// A line read whose position lies a fraction of a sample below 0 wraps to just below the line
// length, and can round up to the length itself: that is slot 0 with no fraction. Here (48 kHz,
// size 23/3000, blocks of 128) the first such read comes in block 371, in the tail of a burst.
// Disabled: the Reverb keeps the rounded position's distance from slot 0 as its interpolation
// fraction there (about 6600), and the tap jumps: a click of about 0.6 in a tail that peaks at
// 0.18. Enable it with the fix.
TEST(ReverbReference, AReadRoundingUpToTheLineLengthReadsSlotZero)
{
    ReverbParams p;
    p.mix = 1.0f;
    p.size = 23.0f / 3000.0f;
    const size_t n = 400 * 128;
    Scenario s{48000.0, true, std::vector<float>(n, 0.0f), {}, p, {}, {}};
    fastpath::Dice dice(1);
    for (size_t i = 0; i < 40 * 128; ++i) s.left[i] = dice.uniform(-0.3f, 0.3f);
    s.right = s.left;

    const fastpath::Split blocks{"blocks of 128", {128}};
    ReverbReference reference;
    reference.prepare(s.rate, p);
    const auto expected = render(reference, s, blocks);
    ASSERT_GT(reference.roundedToSize, 0) << "the case reads at the wrap";
    EXPECT_EQ(fastpath::firstBitDifference(renderFast(s, blocks), expected), -1);
}

} // namespace
