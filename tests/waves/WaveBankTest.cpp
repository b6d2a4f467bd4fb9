/*
 * Tests the wave bank made by buildWaveBank against formulas recomputed here. Each family, recipe,
 * shape and spectrum wave is rebuilt from its raw definition, made zero-mean and unit-peak by
 * expectWave, and compared sample by sample within 1e-6. Every test shares one bank built lazily
 * by bank(); only the determinism test builds a second bank, into memory first filled with junk
 * bytes. Further tests check exact sine and narrow-pulse values, the mean and peak rule over all
 * kBankWaveCount waves, category and family name lookups including out-of-range indices, and that
 * unknown recipe kinds or variants yield all-zero harmonics.
 */
#include "engine/waves/WaveBank.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>

using namespace aytumbo;

namespace
{

// One full cycle in radians, used by theta, the spectrum harmonics and the shape integration
// alike.
constexpr double kTau = 6.283185307179586476925;

const WaveBank& bank()
{
    // A function-local static is built on the first call only, so every test reads the same bank
    // and pays for one build.
    static const std::unique_ptr<WaveBank> b = []
    {
        auto made = std::make_unique<WaveBank>();
        buildWaveBank(*made);
        return made;
    }();
    return *b;
}

// Raw value of sample l (0..127) before the mean and peak are taken out.
using Raw = std::function<double(int)>;

double theta(int l)
{
    // Maps sample index to phase over one cycle: l = 32 gives a quarter turn and l = 64 half a
    // turn.
    return kTau * l / 128.0;
}

// Compares wave k with the raw values made zero-mean and peak 1 here, independently of the bank.
void expectWave(int k, const Raw& raw)
{
    // The mean is accumulated as each raw value is stored, divided by 128 term by term.
    double v[128], mean = 0.0, peak = 0.0;
    for (int l = 0; l < 128; ++l) mean += (v[l] = raw(l)) / 128.0;
    // The mean is subtracted in place while the largest deviation is tracked, so a raw shape must
    // not be constant or the division by peak below has no finite result.
    for (double& x : v) peak = std::max(peak, std::fabs(x -= mean));
    const float* w = bank().wave(k);
    // ASSERT stops at the first bad sample, so a wrong wave reports one line instead of 128.
    for (int l = 0; l < 128; ++l) ASSERT_NEAR(w[l], v[l] / peak, 1e-6) << "wave " << k << " sample " << l;
}

// s[m] and c[m] are the sine and cosine amplitudes of harmonic m; both start at zero and index 0
// is never read by harmonicRaw.
struct Harmonics
{
    double s[64] = {};
    double c[64] = {};
};

Raw harmonicRaw(const Harmonics& h)
{
    // Harmonics are captured by value, so the returned function stays valid after its argument is
    // gone.
    return [h](int l)
    {
        double v = 0.0;
        // Sums harmonics 1 to 63 at phase theta(l).
        for (int m = 1; m < 64; ++m) v += h.s[m] * std::sin(m * theta(l)) + h.c[m] * std::cos(m * theta(l));
        return v;
    };
}

// Harmonics 1..n of a shape by the mid-point rule over 8192 points, rolled off above harmonic 48.
Harmonics shapeHarmonics(const std::function<double(double)>& f, int n)
{
    std::vector<double> ft(8192);
    // Samples sit at cell mid-points, so t never equals 0 or 1, where the step and saw shapes
    // jump.
    for (int i = 0; i < 8192; ++i) ft[size_t(i)] = f((i + 0.5) / 8192.0);
    Harmonics h;
    for (int m = 1; m <= n; ++m)
    {
        double s = 0.0, c = 0.0;
        for (int i = 0; i < 8192; ++i)
        {
            const double t = (i + 0.5) / 8192.0;
            s += ft[size_t(i)] * std::sin(kTau * m * t);
            c += ft[size_t(i)] * std::cos(kTau * m * t);
        }
        // Roll-off is 0.5 at m = 48, about 0.985 at m = 24 and about 0.16 at m = 63.
        const double roll = 1.0 / (1.0 + std::pow(m / 48.0, 6.0));
        // Twice the mean of f times sin gives the Fourier sine coefficient: for f = sin(2πt) the
        // sum for m = 1 is about 4096, so s[1] comes out at about 1.
        h.s[m] = 2.0 / 8192.0 * s * roll;
        h.c[m] = 2.0 / 8192.0 * c * roll;
    }
    return h;
}

} // namespace

TEST(WaveBank, FamilyWavesFollowTheirFormulas)
{
    // Band-limited saw: wave 10 takes harmonics 1 to 11 and wave 15 takes 1 to 16, each at weight
    // 1/j.
    const auto saw = [](int harmonics)
    {
        return Raw(
            [harmonics](int l)
            {
                double v = 0.0;
                for (int j = 1; j <= harmonics; ++j) v += std::sin(j * theta(l)) / j;
                return v;
            });
    };
    const auto square = [](int topHarmonic)
    {
        return Raw(
            [topHarmonic](int l)
            {
                double v = 0.0;
                // Odd harmonics only: square(5) sums harmonics 1, 3 and 5.
                for (int i = 1; i <= topHarmonic; i += 2) v += std::sin(i * theta(l)) / i;
                return v;
            });
    };
    // highSamples ones then zeros; pulse(4) is high for 4 of 128 samples, a duty of 1/32.
    const auto pulse = [](int highSamples)
    { return Raw([highSamples](int l) { return l < highSamples ? 1.0 : 0.0; }); };
    const auto triSaw = [](double c)
    {
        return Raw(
            [c](int l)
            {
                const double b = l / 128.0;
                // Triangle runs from -1 at b = 0 up to 1 at b = 0.5 and back down.
                const double tri = b < 0.5 ? 4 * b - 1 : 3 - 4 * b;
                // The saw gets weight c/14 and the triangle the rest: c = 4 gives 2/7 saw and 5/7
                // triangle.
                return (2 * b - 1) * c / 14 + (1 - c / 14) * tri;
            });
    };
    // Fundamental plus the given partial at 0.7 of its level.
    const auto organ = [](int partial)
    { return Raw([partial](int l) { return std::sin(theta(l)) + 0.7 * std::sin(partial * theta(l)); }); };
    const struct
    {
        int wave;
        Raw raw;
    } cases[] = {
        {0, [](int l) { return std::sin(theta(l)); }},
        {10, saw(11)},
        {15, saw(16)},
        {17, square(5)},
        {30, square(31)},
        {31, pulse(4)},
        {38, pulse(32)},
        {41, pulse(44)},
        {50, triSaw(4)},
        {58, triSaw(12)},
        {61, organ(2)},
        {75, organ(16)},
    };
    // Each case is normalised on its own before comparison, so raw scales here need not match the
    // bank's.
    for (const auto& c : cases) expectWave(c.wave, c.raw);
}

TEST(WaveBank, SpectrumWavesDrawTheirPartialsFromAGeneratorSeededByTheIndex)
{
    for (const int k : {77, 78, 94})
    {
        // The seed depends only on the wave index, so each spectrum wave draws its own partials
        // and rebuilding gives the same ones.
        uint32_t s = (uint32_t(k) * 0x9E3779B1u) ^ 0x9E3779B9u;
        const auto draw = [&s]
        {
            // A linear congruential step; draw returns the top 24 bits over 2^24, a value in [0,
            // 1).
            s = s * 1664525u + 1013904223u;
            return double(s >> 8) / 16777216.0;
        };
        Harmonics h;
        for (int n = 1; n <= 16; ++n)
        {
            // Each partial uses two draws, amplitude first and then the sine or cosine choice;
            // swapping them would change every partial. Amplitude falls as 1/sqrt(n), so n = 4 is
            // halved.
            const double amp = draw() / std::sqrt(double(n));
            (draw() < 0.5 ? h.c : h.s)[n] = amp;
        }
        expectWave(k, harmonicRaw(h));
    }
}

TEST(WaveBank, RecipeWavesHoldTheirHarmonics)
{
    // A bump equal to 1 at centre and to e^-1 one width away.
    const auto gauss = [](double n, double centre, double width)
    { return std::exp(-((n - centre) / width) * ((n - centre) / width)); };
    const struct
    {
        int wave;
        std::function<void(Harmonics&)> fill;
    } cases[] = {
        // BRIGHT
        {1,
         [](Harmonics& h)
         {
             for (int n = 1; n <= 63; ++n) h.s[n] = 1.0 / n;
         }},
        {2,
         [](Harmonics& h)
         {
             for (int n = 1; n <= 63; n += 2) h.s[n] = 1.0 / n;
         }},
        {3,
         [](Harmonics& h)
         {
             // Even harmonics at half weight: n = 2 gives 0.25, n = 3 gives 1/3.
             for (int n = 1; n <= 63; ++n) h.s[n] = (n & 1 ? 1.0 : 0.5) / n;
         }},
        {4,
         [](Harmonics& h)
         {
             for (int n = 1; n <= 48; ++n) h.s[n] = std::pow(n, -0.7);
         }},
        {5,
         [&](Harmonics& h)
         {
             for (int n = 1; n <= 40; ++n) h.s[n] = (1 + 1.5 * gauss(n, 8, 3)) / n;
         }},
        {6,
         [](Harmonics& h)
         {
             // Cosine terms whose sin factor is zero at n = 8, 16 and so on.
             for (int n = 1; n <= 63; ++n) h.c[n] = std::sin(n * kPi / 8) / n;
         }},
        {7,
         [](Harmonics& h)
         {
             for (int n = 2; n <= 62; n += 2) h.c[n] = 2 * std::sin(0.15 * n * kPi) / n;
         }},
        {9,
         [](Harmonics& h)
         {
             for (int n = 1; n <= 63; ++n)
             {
                 if (n & 1)
                     h.s[n] = 1.0 / n;
                 else
                     h.c[n] = 0.3 / n;
             }
         }},
        {11,
         [](Harmonics& h)
         {
             // Every third harmonic is dropped.
             for (int n = 1; n <= 63; ++n) h.s[n] = n % 3 ? 1.0 / n : 0.0;
         }},
        // METAL
        {16,
         [](Harmonics& h)
         {
             h.s[1] = 1;
             // Prime harmonics up to 61 at 1/sqrt(p) above the fundamental.
             for (int p : {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53, 59, 61})
                 h.s[p] = 1 / std::sqrt(p);
         }},
        {18, [](Harmonics& h) { h.s[1] = 1, h.s[17] = h.c[18] = h.s[19] = h.c[20] = h.s[21] = 0.6; }},
        {19,
         [](Harmonics& h)
         {
             h.s[1] = 0.8, h.s[9] = h.s[10] = h.s[11] = 0.7;
             h.c[27] = h.c[28] = h.c[29] = h.c[30] = h.c[31] = 0.4;
         }},
        {21,
         [](Harmonics& h) { h.s[1] = 0.5, h.c[12] = 0.5, h.c[14] = -0.5, h.c[20] = 0.15, h.c[22] = -0.15; }},
        {27,
         [](Harmonics& h)
         {
             for (int n : {1, 4, 9, 16, 25, 36, 49}) h.s[n] = std::pow(n, -0.4);
         }},
        {29,
         [](Harmonics& h) {
             h.c[1] = 1, h.c[7] = 0.7, h.c[15] = 0.5, h.c[23] = 0.4, h.c[31] = 0.3, h.c[39] = 0.25,
             h.c[47] = 0.2;
         }},
        // EXPERIMENT
        {43,
         [&](Harmonics& h)
         {
             for (int n = 1; n <= 63; ++n) h.s[n] = gauss(n, 5, 1.5) + 0.7 * gauss(n, 23, 3);
             h.s[1] += 0.5;
         }},
        {44,
         [](Harmonics& h)
         {
             // Odd harmonics are positive, even ones negative, and multiples of 4 are zero.
             for (int n = 1; n <= 63; ++n) h.s[n] = n % 4 == 0 ? 0.0 : (n & 1 ? 1.0 : -1.0) / n;
         }},
        {45,
         [](Harmonics& h)
         {
             for (int n = 1; n <= 63; ++n)
             {
                 // The fractional part of 0.618 n sets the amplitude and that of 1.414 n picks
                 // sine or cosine.
                 const double golden = 0.6180339887 * n, root2 = 1.4142135624 * n;
                 const double v = (0.7 * (golden - std::floor(golden)) + 0.3) / std::sqrt(n);
                 (root2 - std::floor(root2) < 0.5 ? h.s : h.c)[n] = v;
             }
         }},
        {76,
         [](Harmonics& h)
         {
             h.s[1] = 1;
             for (int n = 2; n <= 40; ++n) h.s[n] = 0.5 * n / 40;
         }},
        {81,
         [](Harmonics& h)
         {
             h.s[1] = 1, h.s[2] = 1 / 1.4, h.s[4] = 1 / 1.96, h.s[8] = std::pow(1.4, -3),
             h.s[16] = std::pow(1.4, -4), h.s[32] = std::pow(1.4, -5);
         }},
        // SOFT
        {46, [](Harmonics& h) { h.s[1] = 1, h.s[2] = 0.25; }},
        {47,
         [](Harmonics& h)
         {
             // Odd harmonics at 1/n² with alternating sign: n = 3 gives -1/9.
             for (int n = 1; n <= 31; n += 2) h.s[n] = (n % 4 == 1 ? 1.0 : -1.0) / (n * n);
         }},
        {48,
         [](Harmonics& h)
         {
             for (int n = 1; n <= 24; ++n) h.s[n] = std::pow(n, -1.6);
         }},
        {49, [](Harmonics& h) { h.s[1] = 1, h.s[2] = 0.35, h.s[3] = 0.15, h.s[4] = 0.05; }},
        {51,
         [](Harmonics& h)
         {
             for (int n = 1; n <= 15; n += 2) h.s[n] = std::pow(n, -2.2);
         }},
        {53, [](Harmonics& h) { h.s[1] = 1, h.c[2] = 0.2, h.s[3] = 0.08, h.c[4] = 0.03; }},
        {54,
         [](Harmonics& h)
         {
             for (int n = 1; n <= 32; ++n) h.c[n] = 1.0 / (n * n);
         }},
        {56,
         [](Harmonics& h)
         {
             for (int n = 1; n <= 24; ++n) h.c[n] = std::sin(0.3 * n * kPi) / std::pow(n, 1.5);
         }},
        {59,
         [&](Harmonics& h)
         {
             for (int n = 1; n <= 12; ++n) h.s[n] = gauss(n, 2, 1.5);
             h.s[1] += 0.5;
         }},
        {60,
         [&](Harmonics& h)
         {
             h.s[1] = 0.6;
             // Adds rather than assigns, so the fundamental becomes 0.6 plus its bump value.
             for (int n = 1; n <= 16; ++n) (n & 1 ? h.s : h.c)[n] += gauss(n, 4, 2.2);
         }},
        {64,
         [](Harmonics& h)
         {
             // (7n) % 3 is zero exactly when n is a multiple of 3, as 7 and 3 share no factor.
             for (int n = 1; n <= 20; ++n) ((7 * n) % 3 == 0 ? h.c : h.s)[n] = std::pow(n, -1.7);
         }},
        {67,
         [](Harmonics& h)
         {
             h.s[1] = 0.5;
             // Even cosine terms: n = 2 gives -2/(3π).
             for (int n = 2; n <= 32; n += 2) h.c[n] = -2 / ((n * n - 1) * kPi);
         }},
        {68,
         [](Harmonics& h)
         {
             for (int n = 1; n <= 10; ++n) h.s[n] = (n & 1 ? 1 : -1) * std::pow(n, -2.5);
         }},
    };
    for (const auto& c : cases)
    {
        Harmonics h;
        c.fill(h);
        expectWave(c.wave, harmonicRaw(h));
    }
}

TEST(WaveBank, ShapeRecipesHoldTheShapesHarmonics)
{
    // Fractional part, so 3.3 t wraps 3.3 times per cycle.
    const auto frac = [](double x) { return x - std::floor(x); };
    const struct
    {
        int wave, harmonics;
        std::function<double(double)> f;
    } cases[] = {
        {8, 63, [&](double t) { return 2 * frac(3.3 * t) - 1; }},                             // sync saw
        {23, 63, [](double t) { return std::sin(kTau * t + 2.5 * std::sin(3 * kTau * t)); }}, // FM 3
        {24, 63, [](double t) { return std::sin(kTau * t + 1.6 * std::sin(7 * kTau * t)); }}, // FM 7
        {25, 63, [](double t) { return std::sin(kTau * t + 4 * std::sin(5 * kTau * t)); }},   // FM 5
        {37, 63, [](double t) { return std::sin(3.5 * std::sin(kTau * t)); }},                // sine fold
        {39, 48,
         [](double t)
         {
             // Warped time covers half a cycle in the first 15% of t and the other half in the
             // rest: t = 0.15 gives 0.5 and t = 1 gives 1.
             const double w = t < 0.15 ? t / 0.3 : 0.5 + (t - 0.15) / 1.7;
             return std::cos(kTau * w);
         }},                                                                                 // warped cosine
        {40, 40, [](double t) { return std::sin(kTau * std::floor(6 * t) / 6 + kPi / 6); }}, // sine steps
        {42, 63, [](double t) { return std::tanh(4 * std::sin(kTau * t) + 1); }},            // tanh-sine
        {79, 63, [](double t) { return std::sin(6 * kTau * t) * std::exp(-5 * t); }},        // ping
        {83, 48,
         [](double t)
         {
             const int j = int(16 * t);
             // j runs 0 to 15 and its Gray code stays in 0 to 15, which /7.5 - 1 maps into [-1,
             // 1].
             return (j ^ (j >> 1)) / 7.5 - 1;
         }}, // Gray steps
    };
    // Each shape is integrated, rolled off and resynthesised before the usual normalised
    // comparison.
    for (const auto& c : cases) expectWave(c.wave, harmonicRaw(shapeHarmonics(c.f, c.harmonics)));
}

TEST(WaveBank, SineAndNarrowPulseHitExactValues)
{
    const float* sine = bank().wave(0);
    // Exact equality holds because sample 32 is the peak the wave was divided by.
    EXPECT_EQ(sine[32], 1.0f);
    EXPECT_EQ(sine[96], -1.0f);
    EXPECT_NEAR(sine[0], 0.0f, 1e-7);

    // Duty 1/32: four samples high; after the mean (1/32) is removed the peak is 31/32.
    const float* pulse = bank().wave(31);
    // Raw levels after mean removal are 31/32 and -1/32; dividing by 31/32 gives exactly 1 and
    // -1/31.
    for (int l = 0; l < 128; ++l) EXPECT_EQ(pulse[l], l < 4 ? 1.0f : float(-1.0 / 31.0)) << l;

    // Wave 46 sits in the TRI-SAW range but holds a soft recipe (sine plus a quiet octave): it
    // starts at 0 where the range's triangle would start at -1.
    EXPECT_NEAR(bank().wave(46)[0], 0.0f, 1e-6);
}

TEST(WaveBank, EveryWaveIsZeroMeanWithPeakExactlyOne)
{
    for (int k = 0; k < kBankWaveCount; ++k)
    {
        const float* w = bank().wave(k);
        double sum = 0.0;
        float peak = 0.0f;
        for (int l = 0; l < 128; ++l)
        {
            ASSERT_TRUE(std::isfinite(w[l])) << k;
            sum += w[l];
            peak = std::max(peak, std::fabs(w[l]));
        }
        EXPECT_NEAR(sum / 128.0, 0.0, 1e-7) << k;
        // The peak must be exactly 1, not just close, after normalisation in float.
        EXPECT_EQ(peak, 1.0f) << k;
    }
}

TEST(WaveBank, TwoBuildsAreBitIdentical)
{
    auto again = std::make_unique<WaveBank>();
    // Each float becomes the bit pattern 0x7F7F7F7F, a large finite value, so any sample the build
    // skipped would differ.
    std::memset(again->samples.data(), 0x7F, sizeof(float) * again->samples.size()); // no stale zeros help
    buildWaveBank(*again);
    // memcmp compares bit patterns, so even last-bit rounding or a sign of zero counts as a
    // difference.
    EXPECT_EQ(
        std::memcmp(again->samples.data(), bank().samples.data(), sizeof(float) * again->samples.size()), 0);
}

TEST(WaveBank, CategoryNames)
{
    const struct
    {
        int wave;
        const char* name;
    } cases[] = {
        {0, "SINE"},        {1, "BRIGHT"},      {10, "SAW"},      {11, "BRIGHT"},   {15, "SAW"},
        {16, "METAL"},      {17, "SQUARE"},     {30, "SQUARE"},   {31, "PULSE"},    {37, "EXPERIMENT"},
        {45, "EXPERIMENT"}, {46, "SOFT"},       {50, "TRI-SAW"},  {60, "SOFT"},     {61, "ORGAN"},
        {75, "ORGAN"},      {76, "EXPERIMENT"}, {77, "SPECTRUM"}, {94, "SPECTRUM"}, {95, "NOISE"},
        {96, "?"},          {-1, "?"},          {INT_MIN, "?"},   {INT_MAX, "?"},
    };
    // Index 95 and all out-of-range values, including the int extremes, are checked.
    for (const auto& c : cases) EXPECT_STREQ(waveCategoryName(c.wave), c.name) << c.wave;

    // The override table marks 43 of the 95 waves; the rest keep their family's name.
    std::map<std::string, int> counts;
    // Expected counts total 95 with no NOISE entry, so every counted index falls inside a named
    // family or override.
    for (int k = 0; k < kBankWaveCount; ++k) ++counts[waveCategoryName(k)];
    const std::map<std::string, int> expected{
        {"SINE", 1},      {"SAW", 5},     {"SQUARE", 6}, {"PULSE", 8},       {"TRI-SAW", 5}, {"ORGAN", 12},
        {"SPECTRUM", 15}, {"BRIGHT", 10}, {"METAL", 9},  {"EXPERIMENT", 11}, {"SOFT", 13},
    };
    EXPECT_EQ(counts, expected);
}

TEST(WaveBank, FamilyOfAWave)
{
    const struct
    {
        int wave;
        const char* name;
    } cases[] = {
        {0, "SINE"},     {1, "SAW"},     {15, "SAW"},      {16, "SQUARE"},   {45, "PULSE"},
        {46, "TRI-SAW"}, {75, "ORGAN"},  {76, "SPECTRUM"}, {94, "SPECTRUM"}, {95, "SINE"},
        {-1, "SINE"},    {1000, "SINE"}, // outside every family: the SINE row
    };
    // waveFamilyOf returns a row with a name; 95 and any index outside every family fall back to
    // the SINE row.
    for (const auto& c : cases) EXPECT_STREQ(waveFamilyOf(c.wave).name, c.name) << c.wave;
}

TEST(WaveBank, UnknownRecipeIsSilent)
{
    // Pairs of kind and variant with no recipe, including a negative kind and variant 0.
    const std::pair<int, int> unknown[] = {{0, 0}, {0, 14}, {1, 11}, {2, 10}, {3, 12}, {4, 1}, {-1, 1}};
    for (const auto& [kind, variant] : unknown)
    {
        // Every one of the 64 sine and cosine slots must be exactly zero.
        const HarmonicSet h = waveRecipe(kind, variant);
        for (int n = 0; n < 64; ++n)
        {
            EXPECT_EQ(h.s[size_t(n)], 0.0);
            EXPECT_EQ(h.c[size_t(n)], 0.0);
        }
    }
}
