#include "engine/waves/MaterialWaves.h"

#include "engine/dsp/Finite.h"

#include <cmath>

namespace aytumbo
{

namespace
{

// "Organ Bars": six registrations of nine drawbars (levels 0..8) that the shape glides through,
// and the drawbars' pitches (footages as multiples of the fundamental).
constexpr double drawbarRows[6][9] = {
    {8, 8, 8, 0, 0, 0, 0, 0, 0}, {8, 0, 8, 0, 8, 0, 0, 0, 8}, {0, 8, 0, 8, 0, 6, 0, 6, 0},
    {8, 6, 4, 8, 3, 2, 8, 1, 8}, {3, 8, 0, 0, 8, 0, 0, 8, 0}, {8, 8, 8, 8, 8, 8, 8, 8, 8},
};
constexpr double drawbarPitches[9] = {0.5, 1.5, 1, 2, 3, 4, 5, 6, 8};

// "Vox": the two formant centres (in harmonics) at shape 0, 0.5 and 1.
constexpr double voxCentres[2][3] = {{7, 3, 3.5}, {12, 22, 8}};

// "Glass": inharmonic-sounding partial numbers.
constexpr double glassPartials[5] = {1, 5, 9, 14, 23};

// Shape and variation are clamped to this range: the families use 0..1, and beyond it the step
// counts and exponents of some shapes would overflow.
constexpr double kShapeLimit = 64.0;

double frac(double x) noexcept
{
    return x - std::floor(x);
}

double gaussianHalf(double n, double m, double w) noexcept
{
    const double z = (n - m) / w;
    return std::exp(-0.5 * z * z);
}

// Row index 0..maxRow of a table glide; computed in double so no out-of-range value reaches int.
int glideRow(double x, int maxRow) noexcept
{
    return int(std::clamp(std::floor(x), 0.0, double(maxRow)));
}

} // namespace

double waveShape(int type, double phase, double shape, double variation, uint32_t seed) noexcept
{
    if (!std::isfinite(phase) || std::isnan(shape) || std::isnan(variation)) return 0.0;
    double a = phase - std::floor(phase);
    if (a >= 1.0) a = 0.0; // a tiny negative phase rounds up to 1: the same point as 0
    const double b = std::clamp(shape, -kShapeLimit, kShapeLimit);
    const double c = std::clamp(variation, -kShapeLimit, kShapeLimit);
    const double th = kTwoPi * a;

    switch (type)
    {
    case 0: // Saw Rip
        return (1.0 - 0.3 * c * a) * (2.0 * frac((8.0 * b + 1.0) * a) - 1.0);
    case 1: // Pulse Snap
        return (2.0 * a - 1.0) * 0.3 * c + (a < 0.3 - 0.27 * b ? 1.0 : -1.0);
    case 2: // Fold Fire
        return std::sin(std::sin(th) * (9.0 * b + 1.0) + c);
    case 3: // FM Clang
        return std::sin(th + (8.0 * b + 0.5) * std::sin((std::round(2.0 * c) + 2.0) * th));
    case 4: // Vox
    {
        const double x = 2.0 * b;
        const int row = glideRow(x, 1);
        const double f = std::min(x - row, 1.0);
        const double t = voxCentres[0][row] + (voxCentres[0][row + 1] - voxCentres[0][row]) * f;
        const double u = voxCentres[1][row] + (voxCentres[1][row + 1] - voxCentres[1][row]) * f;
        double v = 0.0;
        for (int n = 1; n <= 40; ++n)
            v += (0.7 * gaussianHalf(n, u, 2.2) + gaussianHalf(n, t, 1.6) + 0.15 / n) * std::sin(n * th);
        return v;
    }
    case 5: // Bit Grit
    {
        // o steps per cycle, r levels per half: at least one each, so a shape far above 1 (where
        // both round to 0) gives the coarsest grit instead of 0 / 0.
        const double q = std::pow(0.125, b);
        const double o = std::max(std::round(64.0 * q), 1.0);
        const double r = std::max(std::round(16.0 * q), 1.0);
        const double s = std::floor(o * a) / o;
        return std::round((0.5 * c * std::sin(3.0 * kTwoPi * s) + std::sin(kTwoPi * s)) * r) / r;
    }
    case 6: // Organ Bars
    {
        const double x = 5.0 * b;
        const int row = glideRow(x, 4);
        const double f = x - row;
        double v = 0.0;
        for (int i = 0; i < 9; ++i)
        {
            const double level = drawbarRows[row][i] + (drawbarRows[row + 1][i] - drawbarRows[row][i]) * f;
            v += level / 8.0 * std::sin(std::round(std::max(1.0, drawbarPitches[i])) * th + i * c);
        }
        return v;
    }
    case 7: // Chip Steps
    {
        // o levels of the stepped triangle; round(8 - 5b) is 0 only for b near 1.6, where one
        // level (the coarsest, as for the |o| = 1 on either side) stands in for 0 / 0.
        double o = std::round(8.0 - 5.0 * b);
        if (o == 0.0) o = 1.0;
        return std::round((1.0 - 4.0 * std::fabs(a - 0.5)) * o) / o + (a < 0.125 ? 0.35 * c : 0.0);
    }
    case 8: // Noise Shards
    {
        // n steps per cycle, at least one.
        const int n = int(std::max(std::round(58.0 * b + 6.0), 1.0));
        const int j = std::min(int(n * a), n - 1);
        uint32_t h = seed * 977u + uint32_t(j) * 131u + 7u;
        h ^= h >> 16;
        h *= 0x7FEB352Du;
        h ^= h >> 15;
        h *= 0x846CA68Bu;
        h ^= h >> 16;
        return double(h & 0xFFFFu) / 32767.5 - 1.0;
    }
    case 9: // Hollow
    {
        double v = 0.0;
        const double slope = 1.8 - 1.5 * b;
        for (int n = 1; n <= 21; n += 2)
            v += std::sin(3.0 * b * n * (c + 0.5) + n * th) / std::pow(double(n), slope);
        return v;
    }
    case 10: // Razor
    {
        // a < g needs g > 0 and a >= g with a < 1 needs g < 1, so neither division meets 0.
        const double g = 0.5 - 0.48 * b;
        const double w = a < g ? a * 0.5 / g : 0.5 + (a - g) * 0.5 / (1.0 - g);
        return std::cos((std::round(3.0 * c) + 1.0) * kTwoPi * w);
    }
    case 11: // Reso Sweep
        return std::sin((14.0 * b + 2.0) * th) * (1.0 - a) + (2.0 * a - 1.0) * 0.25 * c;
    case 12: // Rectifier
    {
        const double s = std::sin(th);
        const double t = 2.0 * std::fabs(s) - 1.27;
        if (b < 0.5)
        {
            const double h = 2.0 * std::max(s, 0.0) - 0.64;
            return h + (t - h) * 2.0 * b;
        }
        return t + (2.0 * std::pow(std::fabs(s), 6.0) - 0.5 - t) * (2.0 * b - 1.0);
    }
    case 13: // Growl
        return std::tanh((0.6 * b + (0.6 * c + 0.4) * std::sin(2.0 * th + 1.0) + std::sin(th)) *
                         (7.0 * b + 1.0)) -
               std::tanh(4.2 * b);
    case 14: // Glass
    {
        double v = (1.0 - 0.6 * b) * std::sin(glassPartials[0] * th);
        for (int i = 1; i < 5; ++i)
            v += (1.0 - 0.15 * i) * (0.65 * b + 0.35) * (0.4 * c + 0.6) * std::sin(glassPartials[i] * th + i);
        return v;
    }
    case 15: // Stack
        return (2.0 * a - 1.0) * (1.0 - 0.6 * b) + 0.9 * (2.0 * frac(2.0 * a + 0.25 * c) - 1.0) +
               (0.6 * b + 0.4) * (2.0 * frac(3.0 * a + 0.5 * c) - 1.0) +
               0.7 * b * (2.0 * frac(5.0 * a) - 1.0);
    default:
        return std::sin(th);
    }
}

void normaliseFrame(float* frame, float targetRms) noexcept
{
    double mean = 0.0;
    for (int i = 0; i < kFrameSize; ++i)
    {
        frame[i] = finiteOrZero(frame[i]);
        mean += frame[i];
    }
    mean /= kFrameSize;

    float peak = 0.0f;
    for (int i = 0; i < kFrameSize; ++i)
    {
        frame[i] = float(frame[i] - mean);
        peak = std::max(peak, std::fabs(frame[i]));
    }
    if (peak < 1e-6f) return;
    for (int i = 0; i < kFrameSize; ++i) frame[i] /= peak;

    // RMS of the frame after the drive d; the curve keeps +-1 at +-1.
    const auto driven = [frame](double d)
    {
        const double norm = std::tanh(d);
        double acc = 0.0;
        for (int i = 0; i < kFrameSize; ++i)
        {
            const double y = std::tanh(d * frame[i]) / norm;
            acc += y * y;
        }
        return std::sqrt(acc / kFrameSize);
    };

    const double target = targetRms;
    if (target <= driven(0.001)) return; // loud enough already
    double d = 4.0;
    if (target < driven(4.0))
    {
        double lo = 0.001, hi = 4.0;
        for (int step = 0; step < 24; ++step)
        {
            d = 0.5 * (lo + hi);
            if (target > driven(d))
                lo = d;
            else
                hi = d;
        }
        if (d <= 0.01) return; // too little drive to matter
    }
    const double norm = std::tanh(d);
    for (int i = 0; i < kFrameSize; ++i) frame[i] = float(std::tanh(d * frame[i]) / norm);
}

MaterialWaves buildMaterialWaves()
{
    MaterialWaves waves(size_t(kMaterialFamilyCount) * kMaterialFrameCount * kFrameSize);
    for (int f = 0; f < kMaterialFamilyCount; ++f)
    {
        const uint32_t seed = 1234u + uint32_t(f);
        for (int j = 0; j < kMaterialFrameCount; ++j)
        {
            const double b = 0.25 + 0.75 * j / 15.0;
            float* frame = waves.data() + size_t(f * kMaterialFrameCount + j) * kFrameSize;
            for (int l = 0; l < kFrameSize; ++l)
            {
                // Eight sub-samples across the sample's width tame the aliasing of the steep shapes.
                double acc = 0.0;
                for (int k = 0; k < 8; ++k)
                    acc += waveShape(f, ((k + 0.5) / 8.0 + l) / kFrameSize, b, 0.5, seed);
                frame[l] = float(acc / 8.0);
            }
            float peak = 1e-9f;
            for (int l = 0; l < kFrameSize; ++l) peak = std::max(peak, std::fabs(frame[l]));
            for (int l = 0; l < kFrameSize; ++l) frame[l] /= peak;
            normaliseFrame(frame, kFrameTargetRms);
        }
    }
    return waves;
}

const MaterialWaves& materialWaves()
{
    static const MaterialWaves waves = buildMaterialWaves();
    return waves;
}

const float* materialFrame(int family, int frame)
{
    const int f = std::clamp(family, 0, kMaterialFamilyCount - 1);
    const int j = std::clamp(frame, 0, kMaterialFrameCount - 1);
    return materialWaves().data() + size_t(f * kMaterialFrameCount + j) * kFrameSize;
}

NormalisedWaves buildNormalisedWaves(const WaveBank& bank)
{
    NormalisedWaves waves(bank.samples.begin(), bank.samples.end());
    for (int k = 0; k < kBankWaveCount; ++k)
        normaliseFrame(waves.data() + size_t(k) * kFrameSize, kFrameTargetRms);
    return waves;
}

} // namespace aytumbo
