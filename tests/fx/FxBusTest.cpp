#include "FxRig.h"
#include "common/AllocCounter.h"
#include "common/Signal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace aytumbo;
using namespace fxtest;

namespace
{
// Every send carrying sound from the start: noise bursts with gaps of 3000 samples, in which the
// effects ring on.
Sends busySends(size_t n)
{
    Sends s;
    for (int e = 0; e < kNumSendEffects; ++e)
    {
        std::vector<float> l = noise(n, 11u + uint32_t(e), 0.3f), r = noise(n, 101u + uint32_t(e), 0.3f);
        for (size_t k = 0; k < n; ++k)
            if (k >= 3000 && (k / 3000 + size_t(e)) % 3 == 0) l[k] = r[k] = 0.0f;
        s.left[size_t(e)] = l;
        s.right[size_t(e)] = r;
    }
    return s;
}

// Two one-pole low-passes at 1 kHz, in place: the decay is measured where the damping is mild.
void lowPass(std::vector<float>& x)
{
    const double c = 1.0 - std::exp(-2.0 * M_PI * 1000.0 / kRate);
    double a = 0.0, b = 0.0;
    for (auto& v : x)
    {
        a += (double(v) - a) * c;
        b += (a - b) * c;
        v = float(b);
    }
}

bool sameSamples(const Stereo& a, const Stereo& b)
{
    return a.left == b.left && a.right == b.right;
}

double maxDifference(const Stereo& a, const Stereo& b)
{
    double d = 0.0;
    for (size_t k = 0; k < a.left.size(); ++k)
        d = std::max(
            {d, double(std::fabs(a.left[k] - b.left[k])), double(std::fabs(a.right[k] - b.right[k]))});
    return d;
}
} // namespace

// Before prepare the bus adds nothing and leaves the sends alone; after prepare, sends that never
// sound start no effect, so the output stays the dry signal bit for bit.
TEST(FxBus, SilentOrUnpreparedBusLeavesTheDryOutputUnchanged)
{
    const int n = 512;
    const std::vector<float> dry = noise(size_t(n), 7u, 0.5f);
    for (const bool prepare : {false, true})
    {
        FxBus bus;
        bus.setParams(FxParams{});
        if (prepare) bus.prepare(kRate, n);
        std::vector<float> sends[2][kNumSendEffects];
        float* sl[kNumSendEffects];
        float* sr[kNumSendEffects];
        for (int e = 0; e < kNumSendEffects; ++e)
        {
            sends[0][e] =
                prepare ? std::vector<float>(size_t(n), 0.0f) : noise(size_t(n), 3u + uint32_t(e), 0.5f);
            sends[1][e] = sends[0][e];
            sl[e] = sends[0][e].data();
            sr[e] = sends[1][e].data();
        }
        const auto original = sends[0][kFxChorus];
        std::vector<float> left = dry, right = dry;
        for (int block = 0; block < 4; ++block) bus.process(sl, sr, left.data(), right.data(), n);
        EXPECT_EQ(left, dry) << (prepare ? "silent sends" : "before prepare");
        EXPECT_EQ(right, dry) << (prepare ? "silent sends" : "before prepare");
        EXPECT_EQ(sends[0][kFxChorus], original);
    }
}

// The reverb takes the bus's settings: fully wet (nothing before the 10 ms predelay), stereo, and
// ringing for the decay's reverberation time; the return scales it.
TEST(FxBus, ReverbSendRingsForItsDecayTime)
{
    const struct
    {
        float decay;
        double seconds; // 0.3 x 66.666664^decay
    } cases[] = {{0.3f, 1.0575}, {0.6f, 3.7279}};
    const size_t n = size_t(kRate * 2.5);
    for (const auto& c : cases)
    {
        FxParams p = plainParams();
        p.reverbDecay = c.decay;
        p.reverbTone = 1.0f;
        FxBus bus = preparedBus(p);
        const Stereo out = render(bus, p, sendTo(kFxReverb, impulse(n, 0)), n);
        EXPECT_GE(testsig::onset(out.left, 1e-6), 480) << "dry signal or no predelay";
        EXPECT_GE(testsig::onset(out.right, 1e-6), 480);
        EXPECT_NE(out.left, out.right);
        std::vector<float> low = out.left;
        lowPass(low);
        const size_t from = size_t(0.9 * kRate), to = from + size_t(std::min(0.7 * c.seconds, 1.5) * kRate);
        const double slope = testsig::decaySlopeDbPerSecond(low, from, to, 960, kRate);
        EXPECT_NEAR(slope, -60.0 / c.seconds, 0.1 * 60.0 / c.seconds) << "decay " << c.decay;

        p.returns[kFxReverb] = 0.5f;
        FxBus half = preparedBus(p);
        const Stereo quieter = render(half, p, sendTo(kFxReverb, impulse(n, 0)), n);
        EXPECT_NEAR(testsig::rms(quieter.left, 0, n) / testsig::rms(out.left, 0, n), 0.5, 1e-4);
    }
}

// An effect stops once its send and its output have been silent for 4.5 s (in whole blocks): a
// send below 1e-7 counts as silence, so its quiet echo keeps coming back until the stop and is
// exactly 0 after it. A sounding send restarts the effect from where it stood.
TEST(FxBus, EffectStopsAfterFourPointFiveSilentSecondsAndRestarts)
{
    const FxParams p = plainParams(); // delay 1/8 at 120 bpm: echoes 12001 samples late
    FxBus bus = preparedBus(p);
    const size_t block = 480, hold = 216000, n = 280000, restart = 520 * block;
    std::vector<float> send(n, 5e-8f);
    send[0] = 1.0f;
    send[restart] = 1.0f;
    const Stereo out = render(bus, p, sendTo(kFxDelay, send), n, {int(block)});

    // The echo of sample 0 lands in block 25; the stop comes 450 silent blocks after it.
    const size_t stop = (25 + 1) * block + hold;
    EXPECT_FLOAT_EQ(out.left[12001], 1.0f);
    EXPECT_NEAR(out.left[stop - 1], 5e-8f, 1e-12f);
    EXPECT_EQ(testsig::peak(out.left, stop, restart), 0.0);
    EXPECT_EQ(testsig::peak(out.right, stop, restart), 0.0);
    EXPECT_EQ(testsig::onset(std::vector<float>(out.left.begin() + long(restart), out.left.end()), 1e-3),
              12001);
}

// An effect whose output reaches 30 or is not finite is cleared and adds nothing for that block,
// while the others play on untouched; with its send silent it then stays silent, and it plays
// normally from the next sound. The bystander is the delay (the chorus when the delay is the
// one that blows up), fed a steady 0.25: its output is a constant once the delay has passed.
TEST(FxBus, BlownUpEffectIsClearedAndAddsNothing)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        int effect;
        float bad;
    } cases[] = {{kFxChorus, 100.0f}, {kFxTapeEcho, inf}, {kFxDelay, nan}, {kFxReverb, 1e5f}};
    const size_t n = 96000, later = 72000, steady = 13000;
    for (const auto& c : cases)
    {
        FxParams p = plainParams();
        p.tapeFeedback = p.delayFeedback = 0.9f;
        p.reverbDecay = 1.0f;
        const int bystander = c.effect == kFxDelay ? kFxChorus : kFxDelay;
        p.returns[bystander] = 0.5f;
        if (bystander == kFxDelay) p.delayFeedback = 0.0f;
        FxBus bus = preparedBus(p);
        std::vector<float> send(n, 0.0f);
        send[100] = c.bad;
        send[later] = 0.5f;
        Sends sends = sendTo(c.effect, send);
        sends.left[size_t(bystander)] = sends.right[size_t(bystander)] = std::vector<float>(n, 0.25f);
        const Stereo out = render(bus, p, sends, n);

        const char* name = effectName(c.effect);
        EXPECT_TRUE(testsig::allFinite(out.left) && testsig::allFinite(out.right)) << name;
        const float constant = bystander == kFxDelay ? 0.125f : -0.125f;
        double worst = 0.0;
        for (size_t k = steady; k < later; ++k)
            worst = std::max({worst, std::fabs(double(out.left[k] - constant)),
                              std::fabs(double(out.right[k] - constant))});
        EXPECT_LT(worst, 1e-6) << name << ": its runaway reached the output or stopped the bystander";
        std::vector<float> after(out.left.begin() + long(later), out.left.end());
        for (auto& v : after) v -= constant;
        EXPECT_GT(testsig::peak(after), 0.01) << name << " did not play again";
        EXPECT_LT(testsig::peak(after), 2.0) << name;
    }
}

// Should the summed returns of a block ever be non-finite (here a corrupted return level), that
// block adds nothing and the bus starts afresh, so the output does not stay invalid.
TEST(FxBus, NonFiniteReturnsResetTheBus)
{
    FxParams p = plainParams();
    p.delayFeedback = 0.9f;
    FxBus bus = preparedBus(p);
    const int n = 512;
    std::vector<float> sendL(size_t(n), 0.0f), sendR(size_t(n), 0.0f), outL(size_t(n), 0.0f),
        outR(size_t(n), 0.0f);
    std::vector<float> silent[2][kNumSendEffects];
    float* sl[kNumSendEffects];
    float* sr[kNumSendEffects];
    for (int e = 0; e < kNumSendEffects; ++e)
    {
        silent[0][e].assign(size_t(n), 0.0f);
        silent[1][e].assign(size_t(n), 0.0f);
        sl[e] = silent[0][e].data();
        sr[e] = silent[1][e].data();
    }
    auto block = [&](float sendValue, float poison)
    {
        std::fill(sendL.begin(), sendL.end(), 0.0f);
        sendL[0] = sendValue;
        sendR = sendL;
        sl[kFxDelay] = sendL.data();
        sr[kFxDelay] = sendR.data();
        std::fill(outL.begin(), outL.end(), 0.25f);
        std::fill(outR.begin(), outR.end(), 0.25f);
        if (poison != 0.0f) bus.returnLevel[kFxDelay] = poison;
        bus.setParams(p);
        bus.process(sl, sr, outL.data(), outR.data(), n);
    };
    block(1.0f, 0.0f);
    for (int b = 0; b < 30; ++b) block(0.0f, 0.0f); // the echo rings from sample 12001
    block(0.0f, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(outL, std::vector<float>(size_t(n), 0.25f));
    EXPECT_EQ(outR, std::vector<float>(size_t(n), 0.25f));
    for (int b = 0; b < 30; ++b)
    {
        block(0.0f, 0.0f);
        EXPECT_EQ(outL, std::vector<float>(size_t(n), 0.25f)) << "the old echoes were not cleared";
    }
    EXPECT_FLOAT_EQ(bus.returnLevel[kFxDelay], 1.0f);
    block(0.5f, 0.0f); // plays again
    float loudest = 0.0f;
    for (int b = 0; b < 25; ++b)
    {
        block(0.0f, 0.0f);
        for (float v : outL) loudest = std::max(loudest, std::fabs(v - 0.25f));
    }
    EXPECT_FLOAT_EQ(loudest, 0.5f);
}

// A return change glides per sample with a 3 ms time constant and then sits on its target.
TEST(FxBus, ReturnChangeGlidesWithThreeMillisecondTimeConstant)
{
    const FxParams p = plainParams();
    FxParams quiet = p;
    quiet.returns[kFxDelay] = 0.0f;
    FxBus bus = preparedBus(p);
    const size_t n = 30000, change = 20000;
    // A steady send: the delay's output is the same constant from sample 12001 on.
    const Stereo out =
        render(bus, p, sendTo(kFxDelay, std::vector<float>(n, 0.5f)), n, {64}, {{change, quiet}});
    EXPECT_FLOAT_EQ(out.left[change - 1], 0.5f);
    EXPECT_GT(out.left[change], 0.49f);
    EXPECT_NEAR(out.left[change + 143] / 0.5, std::exp(-1.0), 0.01);
    EXPECT_EQ(out.left[n - 1], 0.0f);
}

// Once prepared, process allocates nothing for blocks up to the prepared size; a longer block
// grows the scratch buffers once.
TEST(FxBus, ProcessAllocatesOnlyForALongerBlockThanEverSeen)
{
    FxParams p;
    p.reverbShimmer = 0.5f;
    FxBus bus = preparedBus(p, kRate, 512);
    const size_t n = 4096;
    const Sends sends = busySends(n);
    std::vector<float> work[2][kNumSendEffects];
    float* sl[kNumSendEffects];
    float* sr[kNumSendEffects];
    std::vector<float> outL(n), outR(n);
    auto run = [&](int m)
    {
        for (int e = 0; e < kNumSendEffects; ++e)
        {
            work[0][e].assign(sends.left[size_t(e)].begin(), sends.left[size_t(e)].begin() + m);
            work[1][e].assign(sends.right[size_t(e)].begin(), sends.right[size_t(e)].begin() + m);
            sl[e] = work[0][e].data();
            sr[e] = work[1][e].data();
        }
        testalloc::ScopedAllocationCounter counter;
        bus.setParams(p);
        bus.process(sl, sr, outL.data(), outR.data(), m);
        return counter.count();
    };
    for (int m : {512, 1, 300, 512}) EXPECT_EQ(run(m), 0) << m;
    EXPECT_GT(run(4096), 0);
    EXPECT_EQ(run(4096), 0);
}

// The tape echo, the delay's crossfades, the chorus's voice ramps and rate changes and the return
// glides all run per sample, so one block, single samples and odd splits render the same bits
// when the settings change at a boundary every split shares.
TEST(FxBus, SampleExactAcrossBlockSplits)
{
    FxParams a;
    a.chorusType = chorusTypeValue(2);
    a.delayFeedback = 0.6f;
    FxParams b = a;
    b.chorusType = chorusTypeValue(0);
    b.chorusRate = 0.9f;
    b.tapeTime = 3;
    b.tapeTone = 0.1f;
    b.delayTime = 8;
    b.delaySpread = 0.8f;
    b.returns[kFxChorus] = 0.3f;
    b.returns[kFxTapeEcho] = 0.5f;
    b.returns[kFxDelay] = 0.7f;
    const size_t n = 60000;
    Sends sends = busySends(n);
    sends.left[kFxReverb].clear(); // the reverb smooths and modulates per block
    sends.right[kFxReverb].clear();
    const std::vector<Change> changes = {{30000, b}};

    FxBus whole = preparedBus(a, kRate, 512);
    const Stereo reference = render(whole, a, sends, n, {int(n)}, changes);
    ASSERT_GT(testsig::peak(reference.left, 30000), 0.1);
    for (const auto& split : std::vector<std::vector<int>>{{1}, {37, 113, 7, 401}, {512}})
    {
        FxBus bus = preparedBus(a, kRate, 512);
        EXPECT_TRUE(sameSamples(render(bus, a, sends, n, split, changes), reference)) << "split " << split[0];
    }
}

// The delay's feedback glide ends, and the chorus's depth smoothing is switched, at block
// boundaries: splits differ there, but only by a trace.
TEST(FxBus, FeedbackAndDepthGlidesAgreeAcrossSplitsWithinATrace)
{
    FxParams a = plainParams();
    a.chorusDepth = 0.2f;
    a.delayFeedback = 0.2f;
    FxParams b = a;
    b.chorusDepth = 0.8f;
    b.delayFeedback = 0.9f;
    const size_t n = 60000;
    Sends sends;
    for (int e : {kFxChorus, kFxDelay}) sends.left[size_t(e)] = sends.right[size_t(e)] = sine(n, 200.0, 0.5f);
    const std::vector<Change> changes = {{20000, b}};

    FxBus whole = preparedBus(a, kRate, 512);
    const Stereo reference = render(whole, a, sends, n, {int(n)}, changes);
    for (const auto& split : std::vector<std::vector<int>>{{1}, {37, 113, 7, 401}})
    {
        FxBus bus = preparedBus(a, kRate, 512);
        EXPECT_LT(maxDifference(render(bus, a, sends, n, split, changes), reference), 0.01) << split[0];
    }
}
