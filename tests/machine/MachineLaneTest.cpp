#include "engine/machine/MachineLane.h"
#include "MachineSupport.h"
#include "common/AllocCounter.h"
#include "common/Signal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <utility>
#include <vector>

using namespace machinetest;

namespace
{
// Lanes are large (a reverb and six voices); keep them off the stack.
std::unique_ptr<MachineLane> preparedLane(float crush = 0.0f, float space = 0.0f, float shimmer = 0.0f)
{
    auto lane = std::make_unique<MachineLane>();
    lane->prepare(kRate);
    lane->setBlockSettings(crush, space, 0.6f, 0.45f, shimmer);
    return lane;
}

MachineHit builtHit(const MachineKnobs& k, uint32_t seed = 1u, const CornerWeights& w = hitWeights(1, 0, 0))
{
    return buildMachineHit(k, w, 60, seed, bankWaves(), materialWaves().data(), nullptr, 0);
}

// Two notes that use every part of the voice: textures, the bank wave, a family, spread, fold,
// scan and sweep.
std::vector<Trigger> busyTriggers(uint32_t seed = 11u)
{
    MachineKnobs a;
    a.m_mat_a = float(kMachineSteam);
    a.m_mat_b = float(kMachineFirstFamily + 3);
    a.m_mat_c = float(kMachinePulse);
    a.m_mat_d = float(kMachineFromFile);
    a.m_spread = 0.5f;
    a.m_fold = 0.3f;
    a.m_sweep = 0.7f;
    a.m_scan = 0.6f;
    MachineKnobs b;
    b.m_mat_a = float(kMachineGrind);
    b.m_mat_b = float(kMachineSqueal);
    b.m_mat_c = float(kMachineFirstFamily + 12);
    b.m_sweep = -0.5f;
    b.m_scan = -0.4f;
    b.m_decay = 0.2f;
    const CornerWeights dot = hitWeights(0, 0.4, 0.6);
    return {{0, builtHit(a, seed, dot), 1.0f},
            {333, builtHit(b, seed + 2, dot), 0.7f},
            {5000, builtHit(a, seed + 4, hitWeights(4, 0, 0)), 0.9f},
            {12345, builtHit(b, seed + 6, dot), 1.0f}};
}
} // namespace

// Every material starts on the sample of its trigger, silent before it.
TEST(MachineLane, EveryMaterialStartsOnItsSample)
{
    const int materials[] = {kMachineSteam,           kMachineGrind,       kMachinePulse,
                             kMachineSqueal,          kMachineFromFile,    kMachineFirstFamily + 0,
                             kMachineFirstFamily + 8, kMachineLastMaterial};
    for (int material : materials)
    {
        auto lane = preparedLane();
        const size_t at = 137;
        const Stereo s = renderLane(*lane, 512, 512, {{at, builtHit(knobsAll(material)), 1.0f}});
        SCOPED_TRACE(material);
        EXPECT_EQ(testsig::onset(s.left), long(at));
        EXPECT_EQ(testsig::onset(s.right), long(at));
    }
}

// The same notes give the same samples however the blocks are cut, crusher included (the space
// reverb smooths its settings per block, so it stays off here).
TEST(MachineLane, BlockSplitsRenderTheSameSamples)
{
    const size_t n = 24000;
    auto reference = preparedLane(0.6f);
    const Stereo whole = renderLane(*reference, n, n, busyTriggers());
    ASSERT_TRUE(testsig::allFinite(whole.left));
    ASSERT_GT(testsig::rms(whole.left, 0, n), 0.01);
    for (size_t block : {size_t(1), size_t(7), size_t(64), size_t(256), size_t(300), size_t(1000)})
    {
        auto lane = preparedLane(0.6f);
        const Stereo split = renderLane(*lane, n, block, busyTriggers());
        SCOPED_TRACE(block);
        EXPECT_EQ(split.left, whole.left);
        EXPECT_EQ(split.right, whole.right);
    }
}

// Six voices in strict round robin: the seventh note takes the first note's voice.
TEST(MachineLane, SixVoicesInStrictRoundRobin)
{
    const std::vector<float> sine = harmonicFrames({1});
    auto lane = preparedLane();
    std::vector<Trigger> triggers;
    // Pitches on bins of the 8192-point slice below: 375, 562.5, .. 1500 Hz.
    auto pitch = [](int k) { return 187.5 * (k + 2); };
    for (int k = 0; k < 7; ++k) triggers.push_back({size_t(k), fileHit(sine, pitch(k)), 1.0f});
    const size_t fft = 8192;
    const Stereo s = renderLane(*lane, 7 + fft, 64, triggers);

    EXPECT_EQ(lane->next, 1);
    EXPECT_FLOAT_EQ(lane->voices[0].hit.hz, float(pitch(6)));
    for (int k = 1; k < 6; ++k) EXPECT_FLOAT_EQ(lane->voices[k].hit.hz, float(pitch(k)));

    const double sounding = harmonicMagnitude(s.left, 7, fft, pitch(6), 1);
    for (int k = 1; k < 7; ++k)
        EXPECT_NEAR(testsig::toDb(harmonicMagnitude(s.left, 7, fft, pitch(k), 1) / sounding), 0.0, 0.5) << k;
    EXPECT_LT(testsig::toDb(harmonicMagnitude(s.left, 7, fft, pitch(0), 1) / sounding), -40.0);
}

// The crusher holds a value for sr / (sr x (4000 / sr)^c) samples and rounds it to steps of
// 1 / 2^(15 - 13c): at 1, steps of 0.25 (nine levels over -1..1) held for 12 samples at 48 kHz.
TEST(MachineLane, CrusherHoldsAndQuantises)
{
    const std::vector<float> sine = harmonicFrames({1});
    for (float crush : {1.0f, 0.5f, 0.25f})
    {
        const double levels = std::exp2(15.0 - 13.0 * crush);
        const double step = std::pow(4000.0 / kRate, double(crush));
        auto lane = preparedLane(crush);
        const size_t n = 24000;
        const Stereo s = renderLane(*lane, n, 256, {{0, fileHit(sine, 1234.5), 1.0f}});
        SCOPED_TRACE(crush);
        EXPECT_EQ(s.left, s.right);

        std::set<float> values;
        for (float v : s.left)
        {
            EXPECT_NEAR(v * levels, std::round(v * levels), 1e-3);
            EXPECT_LE(std::fabs(v), 1.0f);
            values.insert(v);
        }
        if (crush == 1.0f)
        {
            EXPECT_LE(values.size(), size_t(9));
            EXPECT_GE(values.size(), size_t(8));
        }

        std::vector<size_t> changes;
        for (size_t i = 1; i < n; ++i)
            if (s.left[i] != s.left[i - 1]) changes.push_back(i);
        const double period = 1.0 / step;
        ASSERT_GT(changes.size(), size_t(100));
        for (size_t k = 1; k < changes.size(); ++k)
        {
            const size_t gap = changes[k] - changes[k - 1];
            EXPECT_GE(double(gap), std::floor(period)) << "change " << k;
            if (period == std::floor(period))
            {
                EXPECT_EQ(gap % size_t(period), size_t(0)) << "change " << k;
            }
        }
        // A new value at (almost) every hold instant, and never more often.
        EXPECT_LE(double(changes.size()), double(n) * step + 1.0);
        EXPECT_GE(double(changes.size()), 0.8 * double(n) * step);
    }
}

namespace
{
// A steady sine at hz through the crusher at `crush`, rendered at `rate`: a Hann-windowed slice of
// about 0.17 s after the note's start, as power per bin.
std::vector<double> crushedSinePower(float crush, double hz, double rate)
{
    static const std::vector<float> sine = harmonicFrames({1});
    auto lane = std::make_unique<MachineLane>();
    lane->prepare(rate);
    lane->setBlockSettings(crush, 0.0f, 0.6f, 0.45f, 0.0f);
    size_t fftSize = 1024;
    while (double(fftSize) < 0.17 * rate) fftSize *= 2;
    const size_t from = size_t(0.05 * rate);
    const Stereo s = renderLane(*lane, from + fftSize, 256, {{0, fileHit(sine, hz), 1.0f}});
    std::vector<double> power = testsig::magnitudeSpectrum(s.left, from, fftSize);
    for (double& p : power) p *= p;
    return power;
}

// Sum of the bins of `power` (a spectrum at `rate`) from loHz up to, not including, hiHz.
double bandPower(const std::vector<double>& power, double rate, double loHz, double hiHz)
{
    const double binHz = rate / double(2 * (power.size() - 1));
    double sum = 0.0;
    for (size_t k = 0; k < power.size(); ++k)
        if (double(k) * binHz >= loHz && double(k) * binHz < hiHz) sum += power[k];
    return sum;
}
} // namespace

// The crusher holds at a rate in Hz, whatever the host's rate: the share of its products between 8
// and 16 kHz in what is heard (below 20 kHz) stays within 2 dB of its 48 kHz share. At 0.25 it
// holds at 25.8 kHz, above 48 kHz's Nyquist: at 48 kHz its products come from the grid of samples
// it holds on, which 44.1 and 88.2 kHz do not share, so 0.25 is compared at 96 and 192 kHz only.
TEST(MachineLane, CrusherSoundsTheSameAtEveryRate)
{
    const double hz = 1234.5;
    auto share = [hz](float crush, double rate)
    {
        const auto power = crushedSinePower(crush, hz, rate);
        return bandPower(power, rate, 8000.0, 16000.0) / bandPower(power, rate, 0.0, 20000.0);
    };
    const struct
    {
        float crush;
        std::vector<double> rates;
    } cases[] = {{0.25f, {96000.0, 192000.0}},
                 {0.5f, {44100.0, 88200.0, 96000.0, 192000.0}},
                 {0.75f, {44100.0, 88200.0, 96000.0, 192000.0}}};
    for (const auto& c : cases)
    {
        const double reference = share(c.crush, kRate);
        for (double rate : c.rates)
        {
            const double db = 10.0 * std::log10(share(c.crush, rate) / reference);
            EXPECT_NEAR(db, 0.0, 2.0) << "crush " << c.crush << ", " << rate << " Hz";
        }
    }
}

// Near 0 the crusher is all but inaudible at every rate, and no less so than at 48 kHz: at 0.02 a
// sine keeps its level within 2 dB (the holds at about 46 kHz droop a little at 15 kHz), and what
// the holds add below 20 kHz, away from the sine, is no louder against it than at 48 kHz.
TEST(MachineLane, CrusherNearZeroIsNearlyTransparentAtEveryRate)
{
    auto measure = [](double hz, double rate)
    {
        const auto dry = crushedSinePower(0.0f, hz, rate);
        const auto crushed = crushedSinePower(0.02f, hz, rate);
        const double sine = bandPower(crushed, rate, hz - 60.0, hz + 60.0);
        const double rest = bandPower(crushed, rate, 0.0, 20000.0) - sine;
        return std::pair<double, double>{10.0 * std::log10(sine / bandPower(dry, rate, hz - 60.0, hz + 60.0)),
                                         10.0 * std::log10(rest / sine)};
    };
    for (double hz : {1234.5, 6000.0, 15000.0})
    {
        const double restAt48k = measure(hz, kRate).second;
        for (double rate : {44100.0, 88200.0, 96000.0, 192000.0})
        {
            const auto [level, rest] = measure(hz, rate);
            EXPECT_NEAR(level, 0.0, 2.0) << hz << " Hz at " << rate;
            EXPECT_LE(rest, restAt48k + 0.5) << hz << " Hz at " << rate;
        }
    }
}

// The space reverb makes the lane stereo at its default setting; at 0 it glides out for 0.3 s,
// is cleared, and the lane is mono and dry again.
TEST(MachineLane, SpaceMakesTheLaneStereoAndGoesAwayAtZero)
{
    auto lane = preparedLane(0.0f, 0.2f);
    EXPECT_FLOAT_EQ(lane->spaceReverb.target.mix, 0.12f);
    EXPECT_FLOAT_EQ(lane->space.predelay, 0.05f);

    MachineKnobs k = knobsAll(kMachineSteam);
    k.m_decay = 0.3f;
    const Stereo wet = renderLane(*lane, size_t(kRate), 256, {{0, builtHit(k), 1.0f}});
    std::vector<float> side(wet.left.size());
    for (size_t i = 0; i < side.size(); ++i) side[i] = wet.left[i] - wet.right[i];
    EXPECT_GT(testsig::rms(side, 2400, 24000), 0.1 * testsig::rms(wet.left, 2400, 24000));
    EXPECT_GT(testsig::rms(wet.left, 30000, 48000), 0.0); // the tail rings past the voice

    lane->setBlockSettings(0.0f, 0.0f, 0.6f, 0.45f, 0.0f);
    const Stereo fading = renderLane(*lane, size_t(0.4 * kRate), 256, {});
    EXPECT_NE(std::vector<float>(fading.left.begin(), fading.left.begin() + 256),
              std::vector<float>(fading.right.begin(), fading.right.begin() + 256));
    EXPECT_EQ(testsig::peak(fading.left, size_t(0.31 * kRate)), 0.0);
    EXPECT_EQ(testsig::peak(fading.right, size_t(0.31 * kRate)), 0.0);

    // A new note now sounds exactly as in a lane that never had space.
    const Stereo after = renderLane(*lane, 12000, 256, {{0, builtHit(k), 1.0f}});
    auto dry = preparedLane();
    const Stereo fresh = renderLane(*dry, 12000, 256, {{0, builtHit(k), 1.0f}});
    EXPECT_EQ(fresh.left, fresh.right);
    EXPECT_EQ(after.left, fresh.left);
    EXPECT_EQ(after.right, fresh.right);
}

// Fresh lanes given the same notes render the same samples; a different seed changes the noise.
TEST(MachineLane, FreshLanesAreDeterministic)
{
    const size_t n = 24000;
    auto first = preparedLane(0.3f, 0.5f, 0.4f);
    auto second = preparedLane(0.3f, 0.5f, 0.4f);
    auto reseeded = preparedLane(0.3f, 0.5f, 0.4f);
    const Stereo a = renderLane(*first, n, 256, busyTriggers());
    const Stereo b = renderLane(*second, n, 256, busyTriggers());
    const Stereo c = renderLane(*reseeded, n, 256, busyTriggers(12345u));
    ASSERT_TRUE(testsig::allFinite(a.left) && testsig::allFinite(a.right));
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
    EXPECT_NE(a.left, c.left);
}

TEST(MachineLane, ResetSilencesVoicesAndSpace)
{
    auto lane = preparedLane(0.0f, 1.0f);
    renderLane(*lane, 12000, 256, busyTriggers());
    lane->reset();
    for (const MachineVoice& v : lane->voices) EXPECT_FALSE(v.active);
    const Stereo s = renderLane(*lane, 4800, 256, {});
    EXPECT_EQ(testsig::peak(s.left), 0.0);
    EXPECT_EQ(testsig::peak(s.right), 0.0);
}

TEST(MachineLane, RenderDoesNotAllocateAfterPrepare)
{
    auto lane = preparedLane(0.7f, 0.8f, 0.6f);
    const std::vector<Trigger> triggers = busyTriggers();
    Stereo s{std::vector<float>(4096, 0.0f), std::vector<float>(4096, 0.0f)};
    testalloc::ScopedAllocationCounter counter;
    for (int block = 0; block < 40; ++block)
    {
        lane->setBlockSettings(0.7f, block < 20 ? 0.8f : 0.0f, 0.6f, 0.45f, 0.6f);
        for (const Trigger& t : triggers) lane->trigger(t.hit, t.velocity);
        lane->render(s.left.data(), s.right.data(), block % 2 ? 4096 : 100);
    }
    EXPECT_EQ(counter.count(), 0);
}
