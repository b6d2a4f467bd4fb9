#include "engine/machine/MachineVoice.h"
#include "MachineSupport.h"
#include "common/Signal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace machinetest;

// The pitch moves by 3 x sweep octaves over the decay time, then stays.
TEST(MachineVoice, SweepMovesPitchOverTheDecayTimeThenHolds)
{
    const std::vector<float> sine = harmonicFrames({1});
    struct Case
    {
        double hz;
        float sweep;
    };
    const Case cases[] = {{220.0, 1.0f}, {1760.0, -1.0f}, {220.0, 0.5f}, {440.0, -0.25f}};
    const double decay = 0.4;
    for (const Case& c : cases)
    {
        MachineHit h = fileHit(sine, c.hz, decay);
        h.sweep = c.sweep;
        const auto x = renderVoice(h, size_t(0.5 * kRate));
        for (double t : {0.03, 0.1, 0.2, 0.3, 0.38, 0.45})
        {
            const double expected = c.hz * std::exp2(3.0 * c.sweep * std::min(t / decay, 1.0));
            const size_t mid = size_t(t * kRate), half = 480;
            SCOPED_TRACE(testing::Message() << "sweep " << c.sweep << " at " << t << " s");
            EXPECT_NEAR(testsig::zeroCrossingFrequency(x, mid - half, mid + half, kRate), expected,
                        expected * 0.02);
        }
    }
}

// Attack: a linear ramp of 0.5 ms x 1000^attack, then the decay.
TEST(MachineVoice, AttackRampsLinearlyOverItsTime)
{
    const std::vector<float> sine = harmonicFrames({1});
    for (float attack : {0.0f, 0.5f, 1.0f})
    {
        MachineHit h = fileHit(sine, 2400.0); // 20 samples per cycle
        h.attack = attack;
        const double rampSamples = 0.0005 * std::pow(1000.0, double(attack)) * kRate;
        const auto x = renderVoice(h, size_t(rampSamples) + 2000);
        const double full = testsig::peak(x, size_t(rampSamples) + 20, size_t(rampSamples) + 60);
        SCOPED_TRACE(attack);
        EXPECT_NEAR(full, 1.1, 0.02);
        if (attack > 0.0f)
        {
            const size_t half = size_t(rampSamples / 2);
            EXPECT_NEAR(testsig::peak(x, half - 10, half + 10) / full, 0.5, 0.02);
        }
        EXPECT_LT(testsig::peak(x, 0, size_t(rampSamples / 4)), 0.27 * full);
    }
}

// The voice moves through the "From file" sequence over the decay time, mixing neighbouring
// frames: with frame 0 a sine and frame 1 its third harmonic, the share of the third harmonic
// is the frame position.
TEST(MachineVoice, ScanMovesThroughLoadedFramesOverTheDecay)
{
    const std::vector<float> frames = harmonicFrames({1, 3});
    const double hz = 187.5; // harmonics on bins of a 2048-point slice
    const double decay = 0.4;
    for (float scan : {1.0f, -1.0f, 0.0f, 0.5f, -0.5f})
    {
        MachineKnobs k = knobsAll(kMachineFromFile);
        k.m_wave = 95.0f;
        k.m_scan = scan;
        MachineHit h = buildMachineHit(k, hitWeights(1, 0, 0), 60, 1u, bankWaves(), materialWaves().data(),
                                       frames.data(), 2);
        h.hz = float(hz);
        h.tone = 1.0f;
        h.decay = float(decay);
        const auto x = renderVoice(h, size_t(0.45 * kRate));
        for (double t : {0.05, 0.15, 0.25, 0.35, 0.42})
        {
            const size_t fft = 2048, from = size_t(t * kRate) - fft / 2;
            const double a1 = harmonicMagnitude(x, from, fft, hz, 1),
                         a3 = harmonicMagnitude(x, from, fft, hz, 3);
            const double m = std::min(t / decay, 1.0);
            const double expected = double(h.scanFrom) + double(h.scanTo - h.scanFrom) * m;
            SCOPED_TRACE(testing::Message() << "scan " << scan << " at " << t << " s");
            EXPECT_NEAR(a3 / (a1 + a3), expected, 0.04);
        }
    }
}

// After the decay time the voice plays the frame the scan ends on: bank waves and wave families
// both, the harmonics of the output matching those of the frame.
TEST(MachineVoice, ScanEndsOnItsBankWaveOrFamilyFrame)
{
    struct Case
    {
        int material;
        float wave, scan;
        const float* endFrame;
    };
    const Case cases[] = {
        {kMachineFromFile, 0, 0.0f, bankWaves()},                    // the sine stays a sine
        {kMachineFromFile, 0, 0.5f, bankWaves() + 8 * kFrameSize},   // eight waves up
        {kMachineFromFile, 20, 1.0f, bankWaves() + 36 * kFrameSize}, // sixteen waves up
        {kMachineFromFile, 90, 1.0f, bankWaves() + 94 * kFrameSize}, // held at the last
        {kMachineFirstFamily + 0, 40, 0.0f, materialFrame(0, 0)},    // "Saw Rip" frame 0
        {kMachineFirstFamily + 0, 40, 1.0f, materialFrame(0, 15)},   // "Saw Rip" frame 15
        {kMachineFirstFamily + 6, 40, 0.6f, nullptr},                // "Organ Bars" frame 9
        {kMachineFirstFamily + 14, 40, -1.0f, materialFrame(14, 0)}, // "Glass" back to 0
    };
    const double hz = 187.5, decay = 0.4;
    for (const Case& c : cases)
    {
        MachineKnobs k = knobsAll(c.material);
        k.m_wave = c.wave;
        k.m_scan = c.scan;
        MachineHit h = buildMachineHit(k, hitWeights(0, 0.4, 0.7), 60, 1u, bankWaves(),
                                       materialWaves().data(), nullptr, 0);
        h.hz = float(hz);
        h.tone = 1.0f;
        h.decay = float(decay);
        const float* frame = c.endFrame != nullptr ? c.endFrame : materialFrame(6, 9);
        const auto x = renderVoice(h, size_t(0.53 * kRate));

        const size_t fft = 4096, from = size_t(decay * kRate) + 100;
        double frameMax = 0.0, outMax = 0.0;
        double frameH[13], outH[13];
        for (int n = 1; n <= 12; ++n)
        {
            frameH[n] = frameHarmonic(frame, n);
            outH[n] = harmonicMagnitude(x, from, fft, hz, n);
            frameMax = std::max(frameMax, frameH[n]);
            outMax = std::max(outMax, outH[n]);
        }
        SCOPED_TRACE(testing::Message()
                     << "material " << c.material << " wave " << c.wave << " scan " << c.scan);
        for (int n = 1; n <= 12; ++n)
        {
            const double want = testsig::toDb(frameH[n] / frameMax);
            if (want < -30.0)
                EXPECT_LT(testsig::toDb(outH[n] / outMax), -24.0) << "harmonic " << n;
            else
                EXPECT_NEAR(testsig::toDb(outH[n] / outMax), want, 1.0) << "harmonic " << n;
        }
    }
}

// Corners on wave families: weights add up per family, first come first listed; a corner of
// weight 0 never enters the list; families without a bank play nothing.
TEST(MachineVoice, CornerWeightsMakeTheTextureAndFamilyBlend)
{
    struct Case
    {
        int mat[4];
        float x, y;
        bool withBank;
        int families[4];
        float familyWeights[4];
        int count;
        float fileWeight, steamWeight;
        double norm;
    };
    const int F = kMachineFirstFamily;
    const Case cases[] = {
        {{F + 3, F + 6, F + 3, F + 9}, 0.5f, 0.5f, true, {3, 6, 9}, {0.5f, 0.25f, 0.25f}, 3, 0, 0, 1.0},
        {{F + 3, F + 6, F + 7, F + 8}, 0.0f, 0.0f, true, {3}, {1}, 1, 0, 0, 1.0},    // on corner A
        {{kMachineFromFile, F + 6, F + 7, F + 8}, 0, 0, true, {}, {}, 0, 1, 0, 1.0}, // the dot on "From file"
        {{F + 10, F + 12, F + 12, F + 11}, 1.0f, 0.25f, true, {12, 11}, {0.75f, 0.25f}, 2, 0, 0, 1.0},
        {{0, 1, 2, 3}, 0.5f, 0.5f, true, {}, {}, 0, 0, 0.25f, 0.0}, // textures only: no wave part
        {{0, F + 1, kMachineFromFile, F + 1}, 0.5f, 0.5f, false, {}, {}, 0, 0.25f, 0.25f, 0.25},
    };
    for (const Case& c : cases)
    {
        MachineHit h;
        for (int i = 0; i < 4; ++i) h.mat[i] = c.mat[i];
        h.x = c.x;
        h.y = c.y;
        if (c.withBank)
        {
            h.bank = materialWaves().data();
            h.bankFrames = 16;
        }
        MachineVoice v;
        v.prepare(kRate);
        v.start(h, 1.0f);
        SCOPED_TRACE(testing::Message() << "case at " << c.x << ", " << c.y);
        ASSERT_EQ(v.bankCount, c.count);
        for (int i = 0; i < c.count; ++i)
        {
            EXPECT_EQ(v.bankFamily[i], c.families[i]);
            EXPECT_FLOAT_EQ(v.bankWeight[i], c.familyWeights[i]);
        }
        EXPECT_FLOAT_EQ(v.texWeight[kMachineFromFile], c.fileWeight);
        EXPECT_FLOAT_EQ(v.texWeight[kMachineSteam], c.steamWeight);
        EXPECT_NEAR(v.waveNorm, c.norm, 1e-6);
    }
}

// Spread adds two copies detuned by +-0.3 x spread semitones, each at `spread` times the level
// of the main wave, and scales the three down by 1 / (1.2 spread + 1).
TEST(MachineVoice, SpreadAddsDetunedCopies)
{
    const std::vector<float> sine = harmonicFrames({1});
    const double hz = 1000.0;
    const size_t fft = 65536;
    auto spectrum = [&](float spread)
    {
        MachineHit h = fileHit(sine, hz);
        h.spread = spread;
        return testsig::magnitudeSpectrum(renderVoice(h, fft + 2000), 2000, fft);
    };
    // Level of a partial off the bin grid: the energy of its window's main lobe.
    auto at = [&](const std::vector<double>& mag, double f)
    {
        const size_t b = size_t(std::lround(f * fft / kRate));
        double e = 0.0;
        for (size_t i = b - 3; i <= b + 3; ++i) e += mag[i] * mag[i];
        return std::sqrt(e);
    };
    const auto plain = spectrum(0.0f);
    EXPECT_LT(testsig::toDb(at(plain, hz * std::pow(2.0, 0.3 / 12.0)) / at(plain, hz)), -60.0);
    for (float spread : {0.25f, 0.5f, 1.0f})
    {
        const auto mag = spectrum(spread);
        const double det = std::pow(2.0, 0.3 * spread / 12.0);
        SCOPED_TRACE(spread);
        EXPECT_NEAR(testsig::toDb(at(mag, hz * det) / at(mag, hz)), testsig::toDb(spread), 0.5);
        EXPECT_NEAR(testsig::toDb(at(mag, hz / det) / at(mag, hz)), testsig::toDb(spread), 0.5);
        EXPECT_NEAR(testsig::toDb(at(mag, hz) / at(plain, hz)), -testsig::toDb(1.2 * spread + 1.0), 0.5);
    }
}

// Fold bends the wave through a sine: odd harmonics (3..11) appear, even ones do not, and the peak is
// 1.1 x (0.25 / (6 fold + 1) + 0.75).
TEST(MachineVoice, FoldAddsOddHarmonicsAtAKnownPeak)
{
    const std::vector<float> sine = harmonicFrames({1});
    const double hz = 187.5;
    for (float fold : {0.0f, 0.5f, 1.0f})
    {
        MachineHit h = fileHit(sine, hz);
        h.fold = fold;
        const auto x = renderVoice(h, 6000);
        const double a1 = harmonicMagnitude(x, 1000, 4096, hz, 1);
        const double a2 = harmonicMagnitude(x, 1000, 4096, hz, 2);
        double odd = 0.0;
        for (int n = 3; n <= 11; n += 2) odd += std::pow(harmonicMagnitude(x, 1000, 4096, hz, n), 2.0);
        const double a3 = std::sqrt(odd);
        const double scale = fold > 0.0f ? 0.25 / (6.0 * fold + 1.0) + 0.75 : 1.0;
        SCOPED_TRACE(fold);
        EXPECT_NEAR(testsig::peak(x, 1000, 2000), 1.1 * scale, 0.02);
        EXPECT_LT(testsig::toDb(a2 / a1), -50.0);
        if (fold > 0.0f)
            EXPECT_GT(testsig::toDb(a3 / a1), -12.0);
        else
            EXPECT_LT(testsig::toDb(a3 / a1), -50.0);
    }
}

// The wave part's low-pass sits at 4 x 150 x 80^tone Hz: a sine there comes out at 1 / 1.4 of
// the level it has far below the cut-off.
TEST(MachineVoice, WaveFilterSitsAtFourTimesTheToneFrequency)
{
    const std::vector<float> sine = harmonicFrames({1});
    for (float tone : {0.0f, 0.3f, 0.6f})
    {
        const double cutoff = 4.0 * 150.0 * std::pow(80.0, double(tone));
        MachineHit h = fileHit(sine, cutoff);
        h.tone = tone;
        const auto x = renderVoice(h, 9600);
        SCOPED_TRACE(tone);
        const double decayed = std::pow(10.0, -3.0 * 4800.0 / (60.0 * kRate)); // 60 s decay so far
        EXPECT_NEAR(testsig::peak(x, 4800, 9600) / (decayed * 1.1 / 1.4), 1.0, 0.005);
    }
}
