/*
 * Checks how buildMachineHit turns knobs, corner weights, a note and a seed into a MachineHit, and
 * how a voice renders that hit. Table-driven cases cover four things: which frames play and their
 * scan ranges, material clamping and corner positions, the pitch, level and decay of a lone sine
 * frame, and the fallback at wave 95 without loaded frames. The last test feeds NaN and infinite
 * knobs, and wilder values straight into the voice, and asks only for finite, non-silent output.
 */
#include "engine/machine/MachineHit.h"
#include "MachineSupport.h"
#include "common/Signal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace machinetest;

namespace
{
// Corner 1 puts the hit at x 0, y 0 whatever the dot says (see the corner test).
const CornerWeights kCornerA = hitWeights(1, 0.0, 0.0);

MachineHit build(const MachineKnobs& k, int note = 60, const float* file = nullptr, int fileCount = 0,
                 const CornerWeights& w = kCornerA)
{
    // The seed is fixed at 1, so two builds from the same knobs give the same hit.
    return buildMachineHit(k, w, note, 1u, bankWaves(), materialWaves().data(), file, fileCount);
}
} // namespace

TEST(MachineHit, FrameSequenceAndScanRangesFollowWaveAndScan)
{
    const std::vector<float> file = harmonicFrames({1, 2, 3, 4, 5, 6, 7, 8, 9});
    struct Case
    {
        float wave, scan;
        int fileCount;
        bool playsFile;
        float from, to, bankFrom, bankTo;
    };
    // Scan ±1 spans 16 waves from the chosen one, clamped to 0..94. With loaded frames it spans
    // the whole sequence: 0.5 over 9 frames gives 0..4, and -0.25 from the last gives 8..6. The
    // family scan is scan × 15 over its 16 frames, starting from frame 15 when the scan runs
    // downwards.
    const Case cases[] = {
        {40, 0.0f, 9, false, 40, 40, 0, 0},      // bank wave, no scan
        {40, 1.0f, 0, false, 40, 56, 0, 15},     // scans 16 waves up, the family to its end
        {90, 1.0f, 0, false, 90, 94, 0, 15},     // held at the last bank wave
        {3, -1.0f, 0, false, 3, 0, 15, 0},       // downwards, held at wave 0; family backwards
        {95, 0.0f, 0, false, 94, 94, 0, 0},      // no loaded frames: wave 94
        {95, 0.5f, 9, true, 0, 4, 0, 7.5f},      // loaded frames from the first
        {95, -1.0f, 9, true, 8, 0, 15, 0},       // from the last frame to frame 0
        {95, -0.25f, 9, true, 8, 6, 15, 11.25f}, // from the last frame back a quarter of the way
        {94, 0.0f, 9, false, 94, 94, 0, 0},      // loaded frames only play at 95
    };
    for (const Case& c : cases)
    {
        MachineKnobs k;
        k.m_wave = c.wave;
        k.m_scan = c.scan;
        const MachineHit h = build(k, 60, file.data(), c.fileCount);
        SCOPED_TRACE(testing::Message()
                     << "wave " << c.wave << " scan " << c.scan << " frames " << c.fileCount);
        EXPECT_EQ(h.fileFrames, c.playsFile ? file.data() : bankWaves());
        EXPECT_EQ(h.fileFrameCount, c.playsFile ? c.fileCount : kBankWaveCount);
        EXPECT_FLOAT_EQ(h.scanFrom, c.from);
        EXPECT_FLOAT_EQ(h.scanTo, c.to);
        // Whatever the wave knob is, the family bank stays the material waves, 16 frames to each
        // family.
        EXPECT_EQ(h.bank, materialWaves().data());
        EXPECT_EQ(h.bankFrames, 16);
        EXPECT_FLOAT_EQ(h.bankScanFrom, c.bankFrom);
        EXPECT_FLOAT_EQ(h.bankScanTo, c.bankTo);
    }
}

TEST(MachineHit, CornerChoicesArePositionAndClampedMaterials)
{
    MachineKnobs k;
    k.m_mat_a = 25.0f;                                   // above the list: the last material
    k.m_mat_b = -3.0f;                                   // below: the first
    k.m_mat_c = std::numeric_limits<float>::quiet_NaN(); // unreadable: the first
    k.m_mat_d = 4.7f;                                    // truncated
    struct Case
    {
        int corner;
        double dotX, dotY;
        float x, y;
    };
    // Corners 1..4 are the fixed corners (0,0), (1,0), (0,1) and (1,1). Corner 0 and the
    // out-of-range corner 9 both take the dot's position.
    const Case cases[] = {{0, 0.3, 0.8, 0.3f, 0.8f}, {1, 0.3, 0.8, 0, 0}, {2, 0.3, 0.8, 1, 0},
                          {3, 0.3, 0.8, 0, 1},       {4, 0.3, 0.8, 1, 1}, {9, 0.5, 0.25, 0.5f, 0.25f}};
    for (const Case& c : cases)
    {
        const MachineHit h = build(k, 60, nullptr, 0, hitWeights(c.corner, c.dotX, c.dotY));
        SCOPED_TRACE(c.corner);
        // The clamped materials come out the same for every corner choice.
        EXPECT_EQ(h.mat[0], 20);
        EXPECT_EQ(h.mat[1], 0);
        EXPECT_EQ(h.mat[2], 0);
        EXPECT_EQ(h.mat[3], 4);
        EXPECT_NEAR(h.x, c.x, 1e-6);
        EXPECT_NEAR(h.y, c.y, 1e-6);
    }
}

// A single sine frame played through "From file" is a clean tone at the note's pitch, at 1.1 x
// level x velocity, falling 60 dB in the decay time.
TEST(MachineHit, SingleSineFrameFromFileIsCleanToneAtLevelAndDecay)
{
    const std::vector<float> sine = harmonicFrames({1});
    struct Case
    {
        int note;
        float tune, level, velocity, decay;
        double hz;
    };
    // Pitch is 220 × 2^((note − 60 + tune) / 12). For example, note 57 with tune -5 is −8
    // semitones, and note 40 with tune 36 is +16.
    const Case cases[] = {
        {60, 0, 0.6f, 1.0f, 0.5f, 220.0},
        {72, 0, 0.8f, 0.5f, 1.5f, 440.0},
        {60, 12, 1.0f, 0.25f, 1.0f, 440.0},
        {57, -5, 0.5f, 1.0f, 2.0f, 220.0 * std::pow(2.0, -8.0 / 12.0)},
        {69, 0, 0.6f, 0.7f, 0.8f, 220.0 * std::pow(2.0, 9.0 / 12.0)},
        {40, 36, 0.6f, 1.0f, 0.8f, 220.0 * std::pow(2.0, 16.0 / 12.0)},
    };
    for (const Case& c : cases)
    {
        MachineKnobs k = knobsAll(kMachineFromFile);
        // Wave 95 with a count of 1 plays the single loaded sine frame.
        k.m_wave = 95.0f;
        k.m_tune = c.tune;
        k.m_tone = 1.0f;
        k.m_level = c.level;
        k.m_decay = c.decay;
        const MachineHit h = build(k, c.note, sine.data(), 1);
        ASSERT_EQ(h.fileFrames, sine.data());
        // n is one decay time of samples: a decay of 0.5 gives 24000 samples at 48 kHz.
        const size_t n = size_t(c.decay * kRate);
        const auto x = renderVoice(h, n, c.velocity);
        SCOPED_TRACE(testing::Message() << "note " << c.note << " tune " << c.tune);

        EXPECT_NEAR(testsig::zeroCrossingFrequency(x, 0, n / 2, kRate), c.hz, c.hz * 0.002);

        // Level over two cycles after the 0.5 ms attack, with the known decay divided out.
        std::vector<float> steady(x.begin() + 24, x.begin() + 24 + long(2.0 * kRate / c.hz));
        // A 60 dB fall over the decay time means the amplitude shrinks by 10^(−3t/decay).
        // Multiplying by the inverse leaves the flat level.
        for (size_t i = 0; i < steady.size(); ++i)
            steady[i] *= float(std::pow(10.0, 3.0 * double(i) / (c.decay * kRate)));
        // Expected peak: level 0.6 at velocity 1 gives 0.66.
        EXPECT_NEAR(testsig::peak(steady) / (1.1 * c.level * c.velocity), 1.0, 0.01);

        // The slope is measured from 10 ms in, over 20 ms windows. A decay of 0.5 must fall at
        // −120 dB/s, within 3.
        EXPECT_NEAR(testsig::decaySlopeDbPerSecond(x, 480, n, 960, kRate), -60.0 / c.decay, 1.5 / c.decay);

        // Clean: harmonics 2..5 at least 50 dB under the fundamental.
        const size_t fft = 8192;
        // The fundamental is taken from an 8192-point slice starting after sample 1000, and each
        // harmonic is measured relative to it.
        const double f1 = harmonicMagnitude(x, 1000, fft, c.hz, 1);
        for (int hN = 2; hN <= 5; ++hN)
            EXPECT_LT(testsig::toDb(harmonicMagnitude(x, 1000, fft, c.hz, hN) / f1), -50.0)
                << "harmonic " << hN;
    }
}

TEST(MachineHit, WaveBeyondBankWithoutLoadedFramesSoundsLikeWave94)
{
    // Squeal on corner B reads the frames too, so it must follow the same fallback as the wave
    // part.
    auto render = [](float wave, float scan)
    {
        MachineKnobs k = knobsAll(kMachineFromFile);
        k.m_wave = wave;
        k.m_scan = scan;
        k.m_mat_b = float(kMachineSqueal); // a texture that reads the frames too
        return renderVoice(buildMachineHit(k, hitWeights(0, 0.3, 0.0), 60, 7u, bankWaves(),
                                           materialWaves().data(), nullptr, 0),
                           9600);
    };
    for (float scan : {0.0f, -0.5f})
    {
        const auto custom = render(95.0f, scan);
        EXPECT_GT(testsig::rms(custom, 0, custom.size()), 0.05);
        // With no frames loaded, wave 95 renders exactly as wave 94, which in turn differs from
        // 93. So the fallback lands on 94 and not on just any bank wave.
        EXPECT_EQ(custom, render(94.0f, scan));
        EXPECT_NE(custom, render(93.0f, scan));
    }
}

TEST(MachineHit, UnreadableKnobsStillMakeAFiniteNote)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    MachineKnobs k{nan, inf, -inf, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan, nan};
    const MachineHit h = build(k, 60);
    for (float v : {h.x, h.y, h.scanFrom, h.scanTo, h.bankScanFrom, h.bankScanTo, h.spread, h.fold, h.hz,
                    h.attack, h.decay, h.tone, h.rate, h.sweep, h.level})
        EXPECT_TRUE(std::isfinite(v));
    // Unreadable knobs still leave note 60 at 220 Hz, the same as tune 0.
    EXPECT_NEAR(h.hz, 220.0f, 1e-3);

    // Out-of-range values reaching the voice directly.
    MachineHit wild = h;
    // These fields bypass buildMachineHit's limits. Rendering 24000 samples must still stay finite
    // and make some sound.
    wild.level = 1.0f;
    wild.hz = inf;
    wild.decay = nan;
    wild.sweep = 50.0f;
    wild.scanTo = -inf;
    wild.fold = 7.0f;
    wild.mat[0] = 99;
    wild.mat[1] = -4;
    wild.x = nan;
    const auto x = renderVoice(wild, 24000);
    EXPECT_TRUE(testsig::allFinite(x));
    EXPECT_GT(testsig::rms(x, 0, x.size()), 0.0);
}
