#include "engine/waves/MaterialWaves.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace aytumbo;

namespace
{

constexpr double kTau = 6.283185307179586476925;
constexpr double kTarget = 0.62f; // the float target, as the frames are normalised with it

using Frame = std::vector<double>;

double rmsOf(const Frame& x)
{
    double acc = 0.0;
    for (double v : x) acc += v * v;
    return std::sqrt(acc / double(x.size()));
}

Frame toFrame(const float* y)
{
    return Frame(y, y + 128);
}

// Mean removed, then scaled to peak 1 (the state before any drive).
Frame meanFreePeakOne(Frame x)
{
    double mean = 0.0, peak = 0.0;
    for (double v : x) mean += v / 128.0;
    for (double& v : x) peak = std::max(peak, std::fabs(v -= mean));
    for (double& v : x) v /= peak;
    return x;
}

Frame drive(const Frame& x, double d)
{
    Frame y(x);
    for (double& v : y) v = std::tanh(d * v) / std::tanh(d);
    return y;
}

// The drive d that maps x to y on the curve tanh(d x) / tanh(d), for 0 < |x| < 1.
double driveFor(double x, double y)
{
    double lo = 1e-6, hi = 8.0;
    for (int i = 0; i < 200; ++i)
    {
        const double d = 0.5 * (lo + hi);
        (std::fabs(std::tanh(d * x) / std::tanh(d)) < std::fabs(y) ? lo : hi) = d;
    }
    return 0.5 * (lo + hi);
}

enum class Outcome
{
    unchanged, // loud enough: only the mean and peak were corrected
    toTarget,  // one tanh curve brought the RMS to the target
    fullDrive  // the strongest curve (d = 4) and still below the target
};

// Checks that y is the normalised form of the mean-free, peak-1 frame x and says which way it went.
Outcome expectNormalisedFrom(const Frame& x, const float* yf, const std::string& what)
{
    const Frame y = toFrame(yf);
    double peak = 0.0;
    for (double v : y) peak = std::max(peak, std::fabs(v));
    EXPECT_EQ(peak, 1.0) << what;

    const auto expectClose = [&](const Frame& want, double tol)
    {
        for (size_t i = 0; i < 128; ++i)
            if (std::fabs(y[i] - want[i]) > tol)
            {
                ADD_FAILURE() << what << " sample " << i << ": " << y[i] << " vs " << want[i];
                return;
            }
    };

    if (rmsOf(x) >= kTarget)
    {
        expectClose(x, 2e-6);
        return Outcome::unchanged;
    }
    const Frame full = drive(x, 4.0);
    if (rmsOf(full) <= kTarget)
    {
        expectClose(full, 4e-6);
        return Outcome::fullDrive;
    }
    EXPECT_NEAR(rmsOf(y), kTarget, 1e-5) << what;
    // Recover d from the sample nearest to +-0.5, then every sample must sit on that one curve.
    size_t probe = 0;
    for (size_t i = 0; i < 128; ++i)
        if (std::fabs(std::fabs(x[i]) - 0.5) < std::fabs(std::fabs(x[probe]) - 0.5)) probe = i;
    const double d = driveFor(x[probe], y[probe]);
    EXPECT_GT(d, 0.01) << what;
    expectClose(drive(x, d), 1e-5);
    return Outcome::toTarget;
}

// Frame j of family f before normalising: eight sub-samples per sample averaged, as float, then
// scaled to peak 1 and made mean-free again here.
Frame undrivenMaterialFrame(int f, int j)
{
    const double b = 0.25 + 0.75 * j / 15.0;
    float raw[128];
    float peak = 1e-9f;
    for (int l = 0; l < 128; ++l)
    {
        double acc = 0.0;
        for (int k = 0; k < 8; ++k)
            acc += waveShape(f, ((k + 0.5) / 8.0 + l) / 128.0, b, 0.5, 1234u + uint32_t(f));
        raw[l] = float(acc / 8.0);
        peak = std::max(peak, std::fabs(raw[l]));
    }
    Frame x(128);
    for (int l = 0; l < 128; ++l) x[size_t(l)] = raw[l] / peak;
    return meanFreePeakOne(x);
}

const float* familyFrame(int f, int j)
{
    return materialWaves().data() + size_t(f * 16 + j) * 128;
}

double frac(double x)
{
    return x - std::floor(x);
}

} // namespace

TEST(MaterialWaves, BitGritAtFullShapeIsZeroHighZeroLowInBlocksOfSixteenAndFortyEight)
{
    // Eight steps per cycle, two levels per half: 0, then +1 for three steps, 0, then -1 for three.
    const float* frame = familyFrame(5, 15);
    for (int l = 0; l < 128; ++l)
    {
        const float expect = l < 16 ? 0.0f : l < 64 ? 1.0f : l < 80 ? 0.0f : -1.0f;
        EXPECT_EQ(frame[l], expect) << l;
    }
}

TEST(MaterialWaves, PulseSnapEdgeIsAveragedAcrossTheSampleThenDriven)
{
    // "Pulse Snap" frame 0: shape 0.25, variation 0.5, so high while the phase is below 0.2325,
    // which falls 0.76 of the way into sample 29.
    Frame raw(128);
    for (int l = 0; l < 128; ++l)
    {
        double acc = 0.0;
        for (int k = 0; k < 8; ++k)
        {
            const double a = ((k + 0.5) / 8.0 + l) / 128.0;
            acc += (2 * a - 1) * 0.15 + (a < 0.2325 ? 1.0 : -1.0);
        }
        raw[size_t(l)] = acc / 8.0;
    }
    EXPECT_NEAR(raw[29], 0.5 + 0.15 * (2 * 29.5 / 128 - 1), 1e-12); // six sub-samples high, two low

    const float* frame = familyFrame(1, 0);
    EXPECT_EQ(expectNormalisedFrom(meanFreePeakOne(raw), frame, "Pulse Snap 0"), Outcome::toTarget);
    EXPECT_LT(frame[29], frame[28] - 0.1f);
    EXPECT_GT(frame[29], frame[30] + 0.5f);
}

TEST(MaterialWaves, EveryFrameHasPeakOneAndReachesTheTargetOrFullDrive)
{
    bool seen[3] = {};
    for (int f = 0; f < kMaterialFamilyCount; ++f)
        for (int j = 0; j < kMaterialFrameCount; ++j)
        {
            const Outcome o =
                expectNormalisedFrom(undrivenMaterialFrame(f, j), familyFrame(f, j),
                                     "family " + std::to_string(f) + " frame " + std::to_string(j));
            seen[int(o)] = true;
        }
    // The families exercise all three outcomes (e.g. Bit Grit, Glass, Vox).
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
    EXPECT_EQ(expectNormalisedFrom(undrivenMaterialFrame(4, 15), familyFrame(4, 15), "Vox 15"),
              Outcome::fullDrive);
    EXPECT_EQ(expectNormalisedFrom(undrivenMaterialFrame(14, 7), familyFrame(14, 7), "Glass 7"),
              Outcome::toTarget);
}

TEST(MaterialWaves, BuiltOnceAndEqualToAFreshBuild)
{
    const MaterialWaves& shared = materialWaves();
    EXPECT_EQ(&shared, &materialWaves());
    ASSERT_EQ(shared.size(), size_t(16 * 16 * 128));
    const MaterialWaves fresh = buildMaterialWaves();
    ASSERT_EQ(fresh.size(), shared.size());
    EXPECT_EQ(std::memcmp(fresh.data(), shared.data(), sizeof(float) * fresh.size()), 0);

    EXPECT_EQ(materialFrame(3, 8), shared.data() + (3 * 16 + 8) * 128);
    EXPECT_EQ(materialFrame(-2, 99), shared.data() + 15 * 128);
    EXPECT_EQ(materialFrame(40, -1), shared.data() + 15 * 16 * 128);
}

TEST(MaterialWaves, ShapesAtChosenPoints)
{
    const auto th = [](double a) { return kTau * a; };
    const auto vox = [&](double a, double first, double second)
    {
        double v = 0.0;
        for (int n = 1; n <= 40; ++n)
        {
            const double g1 = std::exp(-0.5 * std::pow((n - first) / 1.6, 2.0));
            const double g2 = std::exp(-0.5 * std::pow((n - second) / 2.2, 2.0));
            v += (0.7 * g2 + g1 + 0.15 / n) * std::sin(n * th(a));
        }
        return v;
    };
    const auto organ = [&](double a, std::array<double, 9> levels, double c)
    {
        const int partial[9] = {1, 2, 1, 2, 3, 4, 5, 6, 8};
        double v = 0.0;
        for (int i = 0; i < 9; ++i) v += levels[size_t(i)] / 8 * std::sin(partial[i] * th(a) + i * c);
        return v;
    };
    const auto shard = [](uint32_t seed, uint32_t j)
    {
        uint32_t h = seed * 977u + j * 131u + 7u;
        h ^= h >> 16;
        h *= 0x7FEB352Du;
        h ^= h >> 15;
        h *= 0x846CA68Bu;
        h ^= h >> 16;
        return (h & 0xFFFF) / 32767.5 - 1;
    };
    const auto glass = [&](double a, double b, double c)
    {
        const double p[5] = {1, 5, 9, 14, 23};
        double v = (1 - 0.6 * b) * std::sin(p[0] * th(a));
        for (int i = 1; i < 5; ++i)
            v += (1 - 0.15 * i) * (0.65 * b + 0.35) * (0.4 * c + 0.6) * std::sin(p[i] * th(a) + i);
        return v;
    };

    const double sFifth = std::sin(th(0.1)); // for the Rectifier rows
    const double sSeven = std::sin(th(0.7));
    const struct
    {
        int type;
        double phase, b, c;
        double expect;
    } cases[] = {
        // Saw Rip: (8b + 1) teeth under a falling gain
        {0, 0.37, 0.5, 0.5, (1 - 0.3 * 0.5 * 0.37) * (2 * frac(5 * 0.37) - 1)},
        {0, 1.37, 0.5, 0.5, (1 - 0.3 * 0.5 * 0.37) * (2 * frac(5 * 0.37) - 1)}, // phase taken modulo 1
        {0, -0.63, 0.5, 0.5, (1 - 0.3 * 0.5 * 0.37) * (2 * frac(5 * 0.37) - 1)},
        {0, 0.05, 1.0, 0.5, (1 - 0.3 * 0.5 * 0.05) * (2 * 0.45 - 1)},
        // Pulse Snap: width 0.3 - 0.27 b
        {1, 0.2, 0.25, 0.5, (0.4 - 1) * 0.15 + 1},
        {1, 0.25, 0.25, 0.5, (0.5 - 1) * 0.15 - 1},
        {1, 0.02, 1.0, 1.0, (0.04 - 1) * 0.3 + 1},
        // Fold Fire
        {2, 0.1, 0.5, 0.5, std::sin(std::sin(th(0.1)) * 5.5 + 0.5)},
        // FM Clang: the modulator ratio rounds 2c half away from zero
        {3, 0.13, 0.5, 0.25, std::sin(th(0.13) + 4.5 * std::sin(3 * th(0.13)))},
        {3, 0.13, 0.5, 0.5, std::sin(th(0.13) + 4.5 * std::sin(3 * th(0.13)))},
        {3, 0.13, 0.5, 0.75, std::sin(th(0.13) + 4.5 * std::sin(4 * th(0.13)))},
        // Vox: formant centres glide (7, 12) -> (3, 22) -> (3.5, 8)
        {4, 0.13, 0.0, 0.5, vox(0.13, 7, 12)},
        {4, 0.13, 0.25, 0.5, vox(0.13, 5, 17)},
        {4, 0.13, 0.5, 0.5, vox(0.13, 3, 22)},
        {4, 0.13, 0.75, 0.5, vox(0.13, 3.25, 15)},
        {4, 0.13, 1.0, 0.5, vox(0.13, 3.5, 8)},
        // Bit Grit: b = 1 gives 8 steps and 2 levels, b = 0.25 gives 38 steps and 10 levels
        {5, 0.3, 1.0, 0.5, 1.0},
        {5, 0.3, 0.25, 0.5,
         std::round((0.25 * std::sin(3 * kTau * 11 / 38) + std::sin(kTau * 11 / 38)) * 10) / 10},
        // Organ Bars: b = 1 pulls all nine drawbars; b = 0.3 is half-way between rows 1 and 2
        {6, 0.21, 1.0, 0.5, organ(0.21, {8, 8, 8, 8, 8, 8, 8, 8, 8}, 0.5)},
        {6, 0.21, 0.3, 0.5, organ(0.21, {4, 4, 4, 4, 4, 3, 0, 3, 4}, 0.5)},
        {6, 0.21, 0.0, 0.5, organ(0.21, {8, 8, 8, 0, 0, 0, 0, 0, 0}, 0.5)},
        // Chip Steps: a triangle on round(8 - 5b) levels with a blip in the first eighth
        {7, 0.1, 0.25, 0.5, -4.0 / 7 + 0.175},
        {7, 0.3, 0.25, 0.5, 1.0 / 7},
        {7, 0.5, 1.0, 0.5, 1.0},
        // Noise Shards: round(58b + 6) steps (35 and 64 here), each a hash of the seed and the step
        {8, 0.5, 0.5, 0.5, shard(1234u, 17u)},
        {8, 0.999, 1.0, 0.5, shard(1234u, 63u)},
        // Hollow
        {9, 0.1, 0.5, 0.5,
         [&]
         {
             double v = 0.0;
             for (int n = 1; n <= 21; n += 2) v += std::sin(1.5 * n + n * th(0.1)) / std::pow(n, 1.05);
             return v;
         }()},
        // Razor: the cycle's first half squeezed into g = 0.26, three cosine cycles for c = 0.5
        {10, 0.1, 0.5, 0.5, std::cos(3 * kTau * (0.1 * 0.5 / 0.26))},
        {10, 0.6, 0.5, 0.5, std::cos(3 * kTau * (0.5 + 0.34 * 0.5 / 0.74))},
        {10, 0.6, 0.5, 0.0, std::cos(kTau * (0.5 + 0.34 * 0.5 / 0.74))},
        // Reso Sweep
        {11, 0.3, 0.5, 0.5, std::sin(9 * th(0.3)) * 0.7 + (0.6 - 1) * 0.125},
        // Rectifier: half-wave toward full-wave below b = 0.5, toward a peaky sixth power above
        {12, 0.1, 0.25, 0.5, (2 * sFifth - 0.64) + ((2 * sFifth - 1.27) - (2 * sFifth - 0.64)) * 0.5},
        {12, 0.7, 0.25, 0.5, -0.64 + ((2 * std::fabs(sSeven) - 1.27) + 0.64) * 0.5},
        {12, 0.1, 0.75, 0.5,
         (2 * sFifth - 1.27) + (2 * std::pow(sFifth, 6) - 0.5 - (2 * sFifth - 1.27)) * 0.5},
        // Growl
        {13, 0.2, 0.5, 0.5,
         std::tanh((0.3 + 0.7 * std::sin(2 * th(0.2) + 1) + std::sin(th(0.2))) * 4.5) - std::tanh(2.1)},
        // Glass
        {14, 0.15, 0.5, 0.5, glass(0.15, 0.5, 0.5)},
        {14, 0.15, 1.0, 0.0, glass(0.15, 1.0, 0.0)},
        // Stack
        {15, 0.41, 0.5, 0.5,
         (0.82 - 1) * 0.7 + 0.9 * (2 * frac(0.82 + 0.125) - 1) + 0.7 * (2 * frac(1.23 + 0.25) - 1) +
             0.35 * (2 * frac(2.05) - 1)},
        // Any other type: a sine
        {16, 0.1, 0.5, 0.5, std::sin(th(0.1))},
        {-1, 0.1, 0.5, 0.5, std::sin(th(0.1))},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(waveShape(c.type, c.phase, c.b, c.c, 1234u), c.expect, 1e-12)
            << "type " << c.type << " phase " << c.phase << " shape " << c.b << " variation " << c.c;
    // The shards differ from seed to seed.
    EXPECT_NE(waveShape(8, 0.5, 0.5, 0.5, 1234u), waveShape(8, 0.5, 0.5, 0.5, 1235u));
}

TEST(MaterialWaves, WaveShapeIsFiniteForAnyInput)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double phases[] = {-1e-20, -0.3, 0.0, 0.5, 0.999999, 3.7, 1e12};
    const double shapes[] = {-inf, -1e9, -64.0, -1.0416666666666667, -0.1, 0.0, 1.6, 7.0 / 3.0, 3.0,
                             10.0, 1e9,  inf};
    const double variations[] = {-1e9, -1.0, 0.0, 0.5, 1.0, 1e9, inf};
    for (int type = -1; type <= 17; ++type)
        for (double p : phases)
            for (double b : shapes)
                for (double c : variations)
                    for (uint32_t seed : {0u, 0xFFFFFFFFu})
                        ASSERT_TRUE(std::isfinite(waveShape(type, p, b, c, seed)))
                            << type << " " << p << " " << b << " " << c << " " << seed;

    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int type = 0; type < 16; ++type)
    {
        EXPECT_EQ(waveShape(type, nan, 0.5, 0.5, 1u), 0.0);
        EXPECT_EQ(waveShape(type, inf, 0.5, 0.5, 1u), 0.0);
        EXPECT_EQ(waveShape(type, 0.3, nan, 0.5, 1u), 0.0);
        EXPECT_EQ(waveShape(type, 0.3, 0.5, nan, 1u), 0.0);
    }

    // Where a step count rounds to 0 it acts as one step, like its neighbours on either side.
    for (double p : {0.05, 0.3, 0.5, 0.8})
    {
        EXPECT_EQ(waveShape(7, p, 1.6, 0.5, 1u), waveShape(7, p, 1.4, 0.5, 1u))
            << p;                                           // Chip Steps, o = 0 -> 1
        EXPECT_EQ(waveShape(5, p, 3.0, 0.5, 1u), 0.0) << p; // Bit Grit, o = r = 0
    }
}

TEST(MaterialWaves, NormaliseFrameCases)
{
    enum class Want
    {
        zeros,
        meanOnly,
        unchanged,
        toTarget,
        fullDrive
    };
    const auto frameOf = [](auto f)
    {
        std::vector<float> x(128);
        for (int l = 0; l < 128; ++l) x[size_t(l)] = float(f(l));
        return x;
    };
    // +1 and -1 once, the rest alternating +-v, with v set so the RMS sits `shortfall` below 0.62.
    const auto justBelow = [&](double shortfall)
    {
        const double rms = kTarget * (1.0 - shortfall);
        const double v = std::sqrt((128 * rms * rms - 2) / 126);
        return frameOf([v](int l) { return l == 0 ? 1.0 : l == 1 ? -1.0 : (l % 2 ? -v : v); });
    };
    const struct
    {
        const char* name;
        std::vector<float> frame;
        Want want;
    } cases[] = {
        {"constant", frameOf([](int) { return 0.3; }), Want::zeros},
        {"near silence", frameOf([](int l) { return l % 2 ? 2e-7 : 0.0; }), Want::meanOnly},
        {"offset square", frameOf([](int l) { return l < 64 ? 0.7 : -0.3; }), Want::unchanged},
        {"sine with a NaN", frameOf([](int l) { return l == 5 ? std::nan("") : std::sin(kTau * l / 128); }),
         Want::unchanged},
        {"quarter pulse", frameOf([](int l) { return l < 32 ? 1.0 : 0.0; }), Want::toTarget},
        {"1/32 pulse", frameOf([](int l) { return l < 4 ? 1.0 : 0.0; }), Want::fullDrive},
        {"0.1% short", justBelow(1e-3), Want::toTarget},
        {"0.0005% short", justBelow(5e-6), Want::unchanged}, // needs d <= 0.01: left alone
    };
    for (const auto& c : cases)
    {
        std::vector<float> y = c.frame;
        normaliseFrame(y.data(), 0.62f);

        Frame in(c.frame.begin(), c.frame.end());
        for (double& v : in)
            if (!std::isfinite(v)) v = 0.0;
        double mean = 0.0;
        for (double v : in) mean += v / 128.0;

        switch (c.want)
        {
        case Want::zeros:
            for (float v : y) EXPECT_EQ(v, 0.0f) << c.name;
            break;
        case Want::meanOnly:
            for (int l = 0; l < 128; ++l) EXPECT_NEAR(y[size_t(l)], in[size_t(l)] - mean, 1e-12) << c.name;
            break;
        case Want::unchanged:
        {
            const Frame x = meanFreePeakOne(in);
            for (int l = 0; l < 128; ++l) EXPECT_NEAR(y[size_t(l)], x[size_t(l)], 1e-6) << c.name << " " << l;
            break;
        }
        case Want::toTarget:
            EXPECT_EQ(expectNormalisedFrom(meanFreePeakOne(in), y.data(), c.name), Outcome::toTarget);
            break;
        case Want::fullDrive:
            EXPECT_EQ(expectNormalisedFrom(meanFreePeakOne(in), y.data(), c.name), Outcome::fullDrive);
            break;
        }
    }
}

TEST(MaterialWaves, NormalisedBankWavesKeepPeakOneAndReachTheTargetOrFullDrive)
{
    auto bank = std::make_unique<WaveBank>();
    buildWaveBank(*bank);
    const NormalisedWaves waves = buildNormalisedWaves(*bank);
    ASSERT_EQ(waves.size(), size_t(95 * 128));
    for (int k = 0; k < kBankWaveCount; ++k)
    {
        const Frame x(bank->wave(k), bank->wave(k) + 128);
        const Outcome o = expectNormalisedFrom(x, waves.data() + k * 128, "wave " + std::to_string(k));
        // A sine is loud enough (RMS 0.707); the 1/32 pulse cannot get there; the saw can.
        const Outcome want = k == 0 ? Outcome::unchanged : k == 31 ? Outcome::fullDrive : Outcome::toTarget;
        if (k == 0 || k == 31 || k == 1)
        {
            EXPECT_EQ(o, want) << k;
        }
    }
    EXPECT_EQ(buildNormalisedWaves(*bank), waves);
}
