#include "engine/hihat/HatLane.h"

#include "common/AllocCounter.h"
#include "common/Signal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace aytumbo;

namespace
{
constexpr double kRate = 48000.0;
constexpr float kNoChoke = 1.0f;

HatHit cornerHit(int sound, uint32_t seed = 1)
{
    HatKnobs k;
    k.h_mat_a = float(sound);
    return buildHatHit(k, hitWeights(1, 0, 0), 84, seed, nullptr);
}

// A hit shaped directly (not through the corner blend).
HatHit plainHit(float decay, float metal, const float* wave = nullptr)
{
    HatHit h;
    h.decay = decay;
    h.metal = metal;
    h.tone = 0.0f;
    h.wave = wave;
    return h;
}

HatLane preparedLane()
{
    HatLane lane;
    lane.prepare(kRate);
    return lane;
}

std::vector<float> render(HatLane& lane, size_t n)
{
    std::vector<float> out(n, 0.0f);
    lane.render(out.data(), int(n));
    return out;
}

std::vector<float> renderHit(const HatHit& hit, float velocity, size_t n)
{
    HatLane lane = preparedLane();
    lane.trigger(hit, velocity, kNoChoke);
    return render(lane, n);
}

// Last sample that is not exactly zero, or -1.
long lastSound(const std::vector<float>& x)
{
    for (size_t i = x.size(); i-- > 0;)
        if (x[i] != 0.0f) return long(i);
    return -1;
}
} // namespace

TEST(HatLane, CornerSoundsDecayAtTheirOwnRate)
{
    // Sizzle lengthens the 60 dB time by 0.6 x sizzle. Drive only bends the loud start, so the
    // slope is measured from -36 dB to -66 dB of the envelope.
    for (int sound = 0; sound < kHatCornerSoundCount; ++sound)
    {
        SCOPED_TRACE(sound);
        const HatHit& c = hatCornerSound(sound);
        const double t60 = (0.6 * c.sizzle + 1.0) * c.decay;
        const auto out = renderHit(cornerHit(sound), 1.0f, size_t(1.5 * t60 * kRate));
        const size_t window = std::max<size_t>(96, size_t(t60 * kRate / 40));
        const double slope = testsig::decaySlopeDbPerSecond(out, size_t(0.6 * t60 * kRate),
                                                            size_t(1.1 * t60 * kRate), window, kRate);
        EXPECT_NEAR(slope, -60.0 / t60, 0.03 * 60.0 / t60);
        EXPECT_TRUE(testsig::allFinite(out));
        // The voice ends itself 80 dB down.
        EXPECT_NEAR(double(lastSound(out)) / kRate, t60 * 80.0 / 60.0, 0.0003);
    }
}

TEST(HatLane, ChokeFadesRingingVoicesOverThreeHundredToTheChokeMs)
{
    // An "Open" hat rings; a silent second hit chokes it, so what follows is the first voice alone.
    const HatHit open = cornerHit(2, 11);
    HatHit silent = cornerHit(0, 13);
    silent.level = 0.0f;
    const size_t before = 2000;

    const double openDbPerSecond = 60.0 / ((0.6 * 0.05 + 1.0) * 0.9);
    for (const float choke : {0.0f, 0.3f /* the knob's default: choke is on */, 0.5f})
    {
        SCOPED_TRACE(choke);
        HatLane lane = preparedLane();
        lane.trigger(open, 1.0f, choke);
        const auto head = render(lane, before);
        lane.trigger(silent, 1.0f, choke);
        const auto tail = render(lane, 4800);
        // The voice ends 80 dB below its start; the choke's 60 dB in 300^choke ms adds to the
        // voice's own decay, which has already used up part of the 80 dB.
        const double chokeDbPerSecond = 60.0 / (std::pow(300.0, double(choke)) / 1000.0);
        const double dbLeft = 80.0 - openDbPerSecond * double(before) / kRate;
        const double expectedMs = 1000.0 * dbLeft / (chokeDbPerSecond + openDbPerSecond);
        EXPECT_NEAR(double(lastSound(tail) + 1) / kRate * 1000.0, expectedMs, 0.02 * expectedMs + 0.03);
        // A fade, not a cut: the first samples after the choke still sound.
        EXPECT_GT(testsig::rms(tail, 0, 16), 0.2 * testsig::rms(head, before - 64, before));
    }
}

TEST(HatLane, ChokeAtOrAboveTheTopLeavesRingingVoicesAlone)
{
    const HatHit open = cornerHit(2, 11);
    HatHit silent = cornerHit(0, 13);
    silent.level = 0.0f;

    HatLane reference = preparedLane();
    reference.trigger(open, 1.0f, kNoChoke);
    render(reference, 2000);
    const auto expected = render(reference, 4800);

    for (const float choke : {0.999f, 1.0f})
    {
        HatLane lane = preparedLane();
        lane.trigger(open, 1.0f, choke);
        render(lane, 2000);
        lane.trigger(silent, 1.0f, choke);
        EXPECT_EQ(render(lane, 4800), expected) << choke;
    }
}

TEST(HatLane, FifthHitRestartsVoiceZeroEvenWhenOthersAreFree)
{
    HatLane lane = preparedLane();
    lane.trigger(cornerHit(2, 3), 1.0f, kNoChoke); // voice 0 rings ("Open")
    HatHit tiny = plainHit(0.008f, 0.7f);
    for (int i = 0; i < 3; ++i) lane.trigger(tiny, 1.0f, kNoChoke); // voices 1..3 end quickly
    render(lane, 2400);
    ASSERT_TRUE(lane.voices[0].active);
    ASSERT_FALSE(lane.voices[1].active || lane.voices[2].active || lane.voices[3].active);

    HatHit silent = cornerHit(0, 99);
    silent.level = 0.0f;
    lane.trigger(silent, 1.0f, kNoChoke);
    EXPECT_EQ(lane.voices[0].hit.seed, 99u);
    EXPECT_EQ(lane.next, 1);
    // The ringing "Open" voice was taken over by the silent hit: nothing is left to hear.
    EXPECT_EQ(testsig::peak(render(lane, 2400)), 0.0);
}

TEST(HatLane, VelocityScalesTheOutputLinearlyAfterTheDrive)
{
    // "Trash" drives hard; the velocity gain still scales the result linearly.
    const HatHit trash = cornerHit(5, 21);
    const auto full = renderHit(trash, 1.0f, 9600);
    const struct
    {
        float velocity;
        double gain;
    } cases[] = {{0.5f, 0.5}, {0.3f, 0.3}, {1.7f, 1.0}, {-0.2f, 0.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.velocity);
        const auto out = renderHit(trash, c.velocity, 9600);
        double worst = 0.0;
        for (size_t i = 0; i < out.size(); ++i)
            worst = std::max(worst, std::fabs(double(out[i]) - c.gain * double(full[i])));
        EXPECT_LE(worst, 1e-6 * testsig::peak(full));
    }
}

TEST(HatLane, DriveSaturatesAndNormalisesBySqrtOfNinePlusOne)
{
    HatHit clean = plainHit(0.5f, 0.7f);
    HatHit driven = clean;
    driven.drive = 1.0f; // P = 10
    const auto a = renderHit(clean, 1.0f, 30000);
    const auto b = renderHit(driven, 1.0f, 30000);
    // The loud start is bounded by level x 0.9 / sqrt(P).
    EXPECT_LE(testsig::peak(b), 0.8 * 0.9 / std::sqrt(10.0) + 1e-6);
    EXPECT_GT(testsig::peak(a), 0.8 * 0.9 / std::sqrt(10.0));
    // The quiet tail is linear again: P / sqrt(P) = sqrt(10) louder, +10 dB.
    const double gainDb = testsig::toDb(testsig::rms(b, 26000, 30000) / testsig::rms(a, 26000, 30000));
    EXPECT_NEAR(gainDb, 10.0, 0.1);
}

TEST(HatLane, EveryHitHasItsOwnSeedAndFreshLanesAgree)
{
    uint32_t rng = 0x2545F491u;
    const HatHit first = cornerHit(2, nextHitSeed(rng));
    const HatHit second = cornerHit(2, nextHitSeed(rng));
    const auto a = renderHit(first, 1.0f, 4800);
    const auto b = renderHit(second, 1.0f, 4800);
    // Same sound, different noise and start phases: equal levels, uncorrelated samples.
    const double ra = testsig::rms(a, 0, a.size()), rb = testsig::rms(b, 0, b.size());
    EXPECT_NEAR(testsig::toDb(ra / rb), 0.0, 1.0);
    std::vector<float> diff(a.size());
    for (size_t i = 0; i < a.size(); ++i) diff[i] = a[i] - b[i];
    EXPECT_GT(testsig::rms(diff, 0, diff.size()), 0.8 * ra);

    // Two lanes fed from two generators in the same start state render the same samples.
    auto play = []
    {
        uint32_t state = 0x2545F491u;
        HatLane lane = preparedLane();
        std::vector<float> out;
        for (int hit = 0; hit < 3; ++hit)
        {
            lane.trigger(cornerHit(hit, nextHitSeed(state)), 0.9f, 0.3f);
            const auto part = render(lane, 1500);
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    };
    EXPECT_EQ(play(), play());
}

TEST(HatLane, HitsStartOnTheirSampleWhateverTheBlockSplit)
{
    const size_t total = 6000;
    const size_t hits[] = {100, 3001};
    uint32_t rng = 0x2545F491u;
    const HatHit h1 = cornerHit(0, nextHitSeed(rng)), h2 = cornerHit(3, nextHitSeed(rng));

    // Renders in blocks of the given sizes (cycled), splitting at the hits as the processor does.
    auto play = [&](std::vector<size_t> blocks)
    {
        HatLane lane = preparedLane();
        std::vector<float> out(total, 0.0f);
        size_t pos = 0, b = 0;
        int nextHit = 0;
        while (pos < total)
        {
            size_t end = std::min(total, pos + blocks[b++ % blocks.size()]);
            while (nextHit < 2 && hits[nextHit] >= pos && hits[nextHit] < end)
            {
                lane.render(out.data() + pos, int(hits[nextHit] - pos));
                lane.trigger(nextHit == 0 ? h1 : h2, 1.0f, 0.3f);
                pos = hits[nextHit++];
            }
            lane.render(out.data() + pos, int(end - pos));
            pos = end;
        }
        return out;
    };
    const auto whole = play({total});
    EXPECT_EQ(testsig::onset(whole), long(hits[0]));
    EXPECT_NE(whole[hits[0]], 0.0f);
    EXPECT_EQ(play({1}), whole);
    EXPECT_EQ(play({7, 64, 333, 1, 2048}), whole);
}

TEST(HatLane, WaveSourcePlaysTheFrameInsteadOfSquares)
{
    const std::vector<float> sine = testsig::sineFrame();

    // Oscillators only (metal 1), long decay. The top oscillator (800 Hz) sits nearest the band-pass.
    const size_t fft = 16384, from = 2400;
    const auto withWave = renderHit(plainHit(4.0f, 1.0f, sine.data()), 1.0f, from + fft);
    const auto withSquares = renderHit(plainHit(4.0f, 1.0f), 1.0f, from + fft);

    EXPECT_NEAR(testsig::spectralPeak(withWave, from, fft, kRate), 800.0, 1.5);
    auto lineDb = [&](const std::vector<float>& x, double hz)
    {
        const auto mag = testsig::magnitudeSpectrum(x, from, fft);
        const size_t bin = size_t(std::lround(hz * double(fft) / kRate));
        double m = 0.0;
        for (size_t b = bin - 3; b <= bin + 3; ++b) m = std::max(m, mag[b]);
        return testsig::toDb(m);
    };
    // A sine frame has no third harmonic; a square has one at a third of its fundamental.
    EXPECT_LT(lineDb(withWave, 2400.0) - lineDb(withWave, 800.0), -60.0);
    EXPECT_GT(lineDb(withSquares, 2400.0) - lineDb(withSquares, 800.0), -20.0);
}

TEST(HatLane, HighTunesAndBadNumbersStayFinite)
{
    HatKnobs k;
    k.h_tune = 24.0f;
    k.h_mat_a = 4.0f; // "Shaker", ratio 1.3: the top oscillator passes the sample rate
    HatHit high = buildHatHit(k, hitWeights(1, 0, 0), 127, 5u, nullptr);
    HatHit bad;
    bad.ratio = NAN;
    bad.decay = INFINITY;
    bad.tone = NAN;
    bad.metal = -INFINITY;
    bad.sizzle = NAN;
    bad.drive = NAN;
    bad.level = INFINITY;

    HatLane lane = preparedLane();
    lane.trigger(high, 1.0f, 0.3f);
    lane.trigger(bad, NAN, NAN);
    const auto out = render(lane, 9600);
    EXPECT_TRUE(testsig::allFinite(out));
    EXPECT_GT(testsig::peak(out), 0.0);
    for (const double p : lane.voices[0].phase)
    {
        EXPECT_GE(p, 0.0);
        EXPECT_LT(p, 1.0);
    }
}

TEST(HatLane, ResetSilencesEveryVoiceAndKeepsTheRoundRobin)
{
    HatLane lane = preparedLane();
    for (int i = 0; i < 3; ++i) lane.trigger(cornerHit(2, uint32_t(i + 1)), 1.0f, kNoChoke);
    lane.reset();
    EXPECT_EQ(testsig::peak(render(lane, 4800)), 0.0);
    EXPECT_EQ(lane.next, 3);
    // The rate survives the reset: a hit still lasts its 80 ms plus the -80 dB tail.
    lane.trigger(cornerHit(0), 1.0f, kNoChoke);
    EXPECT_NEAR(double(lastSound(render(lane, 9600))) / kRate, 0.08 * 4.0 / 3.0, 0.002);
}

TEST(HatLane, TriggerAndRenderDoNotAllocate)
{
    HatLane lane = preparedLane();
    std::vector<float> out(512, 0.0f);
    const float frame[kFrameSize] = {};
    testalloc::ScopedAllocationCounter counter;
    for (int i = 0; i < 6; ++i)
    {
        HatHit h = cornerHit(i, uint32_t(i + 1));
        if (i % 2) h.wave = frame;
        lane.trigger(h, 0.8f, 0.3f);
        lane.render(out.data(), 512);
    }
    EXPECT_EQ(counter.count(), 0);
}

// The noise is filtered in a band set in Hz, and the band-pass's own level moves with its g: heard
// below 20 kHz, a hat of noise alone and one of squares alone sound as loud at every rate as at
// 48 kHz, so they also keep their balance. The level is the energy of many seeds' hits, so no one
// draw decides it; with sizzle the flutter (a smoothed magnitude of noise, not a band) keeps its
// depth too.
TEST(HatLane, NoiseAndSquaresSoundAsLoudAtEveryRate)
{
    const struct
    {
        float tone, sizzle, metal;
    } cases[] = {
        {0.0f, 0.0f, 0.0f}, {0.6f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.6f, 0.85f, 0.0f}, {0.6f, 0.0f, 1.0f}};
    auto level = [](HatHit hit, double rate)
    {
        double energy = 0.0;
        uint32_t rng = 0x2545F491u;
        for (int k = 0; k < 24; ++k)
        {
            hit.seed = nextHitSeed(rng);
            HatLane lane;
            lane.prepare(rate);
            lane.trigger(hit, 1.0f, kNoChoke);
            energy += testsig::bandEnergy(render(lane, size_t(0.3 * rate)), rate, 0.0, 20000.0);
        }
        return std::sqrt(energy);
    };
    for (const auto& c : cases)
    {
        HatHit hit = plainHit(0.2f, c.metal);
        hit.tone = c.tone;
        hit.sizzle = c.sizzle;
        const double reference = level(hit, kRate);
        for (double rate : {44100.0, 88200.0, 96000.0, 192000.0})
        {
            const double db = testsig::toDb(level(hit, rate) / reference);
            EXPECT_NEAR(db, 0.0, 0.5) << "tone " << c.tone << ", sizzle " << c.sizzle << ", metal " << c.metal
                                      << ", " << rate << " Hz";
        }
    }
}

// A voice keeps the chain's level worked out for its rate and tone; a lane prepared at another
// rate and back plays a hit exactly as a lane prepared once at that rate.
TEST(HatLane, RepreparedLaneSoundsAsAFreshOneAtItsRate)
{
    const HatHit hit = cornerHit(0, 5); // "Closed": silent again after 0.11 s
    HatLane fresh;
    fresh.prepare(44100.0);
    fresh.trigger(hit, 1.0f, kNoChoke);
    const auto expected = render(fresh, 4800);

    // Ends on a rate none of the others had: a level kept from an earlier rate shows there.
    HatLane moved;
    for (double rate : {96000.0, 48000.0, 96000.0, 44100.0})
    {
        moved.prepare(rate);
        for (int k = 0; k < 4; ++k) moved.trigger(hit, 1.0f, kNoChoke); // every voice at this rate
        ASSERT_LT(lastSound(render(moved, size_t(0.3 * rate))), long(0.2 * rate));
    }
    moved.trigger(hit, 1.0f, kNoChoke);
    EXPECT_EQ(render(moved, 4800), expected);
}
