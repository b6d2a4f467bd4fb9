/*
 * Checks that materialFromWave turns one cycle of a waveform into a MetalMaterial. waveOf builds a
 * single cycle from sine partials, and sawWave builds a band-limited saw from it. expectPadding
 * checks the slots left over after the taken harmonics. The tests cover which harmonics are taken,
 * how ratios follow the stretch, how decay and amplitude follow relative strength, and the
 * fallback to Bar when no harmonic is usable.
 */
#include "library/analysis/MaterialFromWave.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace aytumbo;

namespace
{
constexpr double kPiD = 3.14159265358979323846;

// One cycle of length samples holding sines of the given harmonic numbers and amplitudes.
std::vector<float> waveOf(int length, const std::vector<std::pair<int, double>>& partials)
{
    // Sample j is the sum of a·sin(2π·n·j/length), so harmonic n repeats exactly n times in the
    // buffer and harmonic 1 spans the whole buffer.
    std::vector<float> w(size_t(length), 0.0f);
    for (int j = 0; j < length; ++j)
    {
        double v = 0.0;
        for (const auto& [n, a] : partials) v += a * std::sin(2.0 * kPiD * n * j / length);
        w[size_t(j)] = float(v);
    }
    return w;
}

// Band-limited saw: harmonic n at 1/n.
std::vector<float> sawWave()
{
    std::vector<std::pair<int, double>> p;
    // With 128 samples, harmonics 1 to 40 all stay below half the buffer length, so none of them
    // folds over.
    for (int n = 1; n <= 40; ++n) p.push_back({n, 1.0 / n});
    return waveOf(128, p);
}

void expectPadding(const MetalMaterial& m, int from)
{
    for (int j = from; j < kMetalModes; ++j)
    {
        // Each padded slot is expected to be 1.07 times the slot before it, with decay 0.1 and
        // amplitude 0. The tolerance is relative to the slot's own ratio.
        EXPECT_NEAR(m.ratio[j], m.ratio[j - 1] * 1.07, m.ratio[j] * 1e-6) << "slot " << j;
        EXPECT_FLOAT_EQ(m.decayMul[j], 0.1f) << "slot " << j;
        EXPECT_EQ(m.amp[j], 0.0f) << "slot " << j;
    }
}
} // namespace

TEST(MaterialFromWave, SineGivesOnePartialWhateverTheStretch)
{
    // A lone sine yields one taken harmonic, and its ratio is normalised to 1. For n = 1,
    // sqrt(1+b)/sqrt(1+b) is 1 whatever the stretch.
    for (int length : {128, 32})
        for (float stretch : {0.0f, 0.6f, 1.0f})
        {
            SCOPED_TRACE(testing::Message() << "length " << length << " stretch " << stretch);
            const std::vector<float> sine = waveOf(length, {{1, 0.8}});
            const MetalMaterial m = materialFromWave(sine.data(), length, stretch);
            EXPECT_EQ(m.ratio[0], 1.0f);
            EXPECT_EQ(m.decayMul[0], 1.0f);
            EXPECT_EQ(m.amp[0], 1.0f);
            expectPadding(m, 1);
            // This anchors the padding chain in absolute terms (1.07^11 ≈ 2.105), which the
            // step-by-step check in expectPadding alone does not.
            EXPECT_NEAR(m.ratio[11], std::pow(1.07, 11), 1e-4);
        }
}

TEST(MaterialFromWave, SawRatiosFollowTheStiffStringStretch)
{
    const std::vector<float> saw = sawWave();
    for (float stretch : {0.0f, 0.5f, 1.0f})
    {
        SCOPED_TRACE(stretch);
        const MetalMaterial m = materialFromWave(saw.data(), 128, stretch);
        // Stiff-string stretch with b = 0.06·stretch². Harmonic n sits at
        // n·sqrt(1+b·n²)/sqrt(1+b), so harmonic 1 stays at 1. At stretch 1 and n = 2 this gives
        // 2·sqrt(1.24)/sqrt(1.06) ≈ 2.163, as checked below.
        const double b = 0.06 * stretch * stretch;
        for (int j = 0; j < kMetalModes; ++j)
        {
            const double n = j + 1;
            const double expected = n * std::sqrt(1.0 + b * n * n) / std::sqrt(1.0 + b);
            EXPECT_NEAR(m.ratio[j], expected, expected * 1e-5) << "slot " << j;
            // Relative to the strongest harmonic, decay goes as (1/n)^0.45 and amplitude as the
            // square root of relative level. For the saw's n = 4 that is 0.536 and 0.5.
            EXPECT_NEAR(m.decayMul[j], std::pow(1.0 / n, 0.45), 1e-5) << "slot " << j;
            EXPECT_NEAR(m.amp[j], std::sqrt(1.0 / n), 1e-4) << "slot " << j;
        }
    }
    EXPECT_NEAR(materialFromWave(saw.data(), 128, 0.0f).ratio[1], 2.0, 1e-5);
    EXPECT_NEAR(materialFromWave(saw.data(), 128, 1.0f).ratio[1], 2.163, 0.0005);
}

TEST(MaterialFromWave, RatiosAreRelativeToTheLowestTakenHarmonic)
{
    // Harmonics 3 and 5 only: the material's base is harmonic 3.
    const std::vector<float> w = waveOf(128, {{3, 1.0}, {5, 0.25}});
    // With harmonic 3 as base, harmonic 5 gets ratio 5/3, decay (3/5)^0.45 and amplitude
    // sqrt(0.25/1) = 0.5.
    const MetalMaterial m = materialFromWave(w.data(), 128, 0.0f);
    EXPECT_EQ(m.ratio[0], 1.0f);
    EXPECT_NEAR(m.ratio[1], 5.0 / 3.0, 1e-5);
    EXPECT_NEAR(m.decayMul[1], std::pow(3.0 / 5.0, 0.45), 1e-5);
    EXPECT_NEAR(m.amp[1], 0.5, 1e-4);
    expectPadding(m, 2);
}

TEST(MaterialFromWave, TakesTheTwelveStrongestAboveThresholdInHarmonicOrder)
{
    // Fourteen harmonics, 5 and 9 weakest: they are the two left out.
    std::vector<std::pair<int, double>> p;
    // Twelve of the fourteen are kept, and the slots list them in harmonic order, not in order of
    // strength.
    for (int n = 1; n <= 14; ++n) p.push_back({n, (n == 5 || n == 9) ? 0.1 : 1.0});
    const std::vector<float> w = waveOf(128, p);
    const MetalMaterial m = materialFromWave(w.data(), 128, 0.0f);
    const float expected[kMetalModes] = {1, 2, 3, 4, 6, 7, 8, 10, 11, 12, 13, 14};
    for (int j = 0; j < kMetalModes; ++j) EXPECT_NEAR(m.ratio[j], expected[j], 1e-4) << "slot " << j;

    // The threshold is 0.004 of the strongest harmonic.
    const std::vector<float> faint = waveOf(128, {{1, 1.0}, {2, 0.003}, {3, 0.005}});
    const MetalMaterial f = materialFromWave(faint.data(), 128, 0.0f);
    EXPECT_NEAR(f.ratio[1], 3.0, 1e-5);
    EXPECT_EQ(f.amp[2], 0.0f);
}

TEST(MaterialFromWave, NoUsableHarmonicGivesBar)
{
    const MetalMaterial bar = makeMaterial(kMaterialBar, 1);
    // Silence, a constant, a two-sample buffer and a null pointer are each expected to give
    // exactly the Bar material.
    const std::vector<float> silent(128, 0.0f);
    const std::vector<float> dc(128, 0.5f);
    const float two[2] = {1.0f, -1.0f};
    const MetalMaterial results[] = {
        materialFromWave(silent.data(), 128, 0.5f),
        materialFromWave(dc.data(), 128, 0.5f),
        materialFromWave(two, 2, 0.5f),
        materialFromWave(nullptr, 128, 0.5f),
    };
    for (const MetalMaterial& m : results)
        for (int j = 0; j < kMetalModes; ++j)
        {
            EXPECT_EQ(m.ratio[j], bar.ratio[j]);
            EXPECT_EQ(m.decayMul[j], bar.decayMul[j]);
            EXPECT_EQ(m.amp[j], bar.amp[j]);
        }
}
