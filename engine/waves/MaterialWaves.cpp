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

namespace
{
// The point a family is read at: the phase a in 0..1, the shape b and variation c (clamped to
// +-kShapeLimit), the angle th = 2 pi a, and the seed.
struct WavePoint
{
    double a, b, c, th;
    uint32_t seed;
};

// The sixteen families, one function each, in index order ("Saw Rip" .. "Stack").
double sawRip(const WavePoint& p) noexcept
{
    return (1.0 - 0.3 * p.c * p.a) * (2.0 * frac((8.0 * p.b + 1.0) * p.a) - 1.0);
}

double pulseSnap(const WavePoint& p) noexcept
{
    return (2.0 * p.a - 1.0) * 0.3 * p.c + (p.a < 0.3 - 0.27 * p.b ? 1.0 : -1.0);
}

double foldFire(const WavePoint& p) noexcept
{
    return std::sin(std::sin(p.th) * (9.0 * p.b + 1.0) + p.c);
}

double fmClang(const WavePoint& p) noexcept
{
    return std::sin(p.th + (8.0 * p.b + 0.5) * std::sin((std::round(2.0 * p.c) + 2.0) * p.th));
}

double vox(const WavePoint& p) noexcept
{
    const double x = 2.0 * p.b;
    const int row = glideRow(x, 1);
    const double f = std::min(x - row, 1.0);
    const double t = voxCentres[0][row] + (voxCentres[0][row + 1] - voxCentres[0][row]) * f;
    const double u = voxCentres[1][row] + (voxCentres[1][row + 1] - voxCentres[1][row]) * f;
    double v = 0.0;
    for (int n = 1; n <= 40; ++n)
        v += (0.7 * gaussianHalf(n, u, 2.2) + gaussianHalf(n, t, 1.6) + 0.15 / n) * std::sin(n * p.th);
    return v;
}

double bitGrit(const WavePoint& p) noexcept
{
    // o steps per cycle, r levels per half: at least one each, so a shape far above 1 (where both
    // round to 0) gives the coarsest grit instead of 0 / 0.
    const double q = std::pow(0.125, p.b);
    const double o = std::max(std::round(64.0 * q), 1.0);
    const double r = std::max(std::round(16.0 * q), 1.0);
    const double s = std::floor(o * p.a) / o;
    return std::round((0.5 * p.c * std::sin(3.0 * kTwoPi * s) + std::sin(kTwoPi * s)) * r) / r;
}

double organBars(const WavePoint& p) noexcept
{
    const double x = 5.0 * p.b;
    const int row = glideRow(x, 4);
    const double f = x - row;
    double v = 0.0;
    for (int i = 0; i < 9; ++i)
    {
        const double level = drawbarRows[row][i] + (drawbarRows[row + 1][i] - drawbarRows[row][i]) * f;
        v += level / 8.0 * std::sin(std::round(std::max(1.0, drawbarPitches[i])) * p.th + i * p.c);
    }
    return v;
}

double chipSteps(const WavePoint& p) noexcept
{
    // o levels of the stepped triangle; round(8 - 5b) is 0 only for b near 1.6, where one level
    // (the coarsest, as for the |o| = 1 on either side) stands in for 0 / 0.
    double o = std::round(8.0 - 5.0 * p.b);
    if (o == 0.0) o = 1.0;
    return std::round((1.0 - 4.0 * std::fabs(p.a - 0.5)) * o) / o + (p.a < 0.125 ? 0.35 * p.c : 0.0);
}

double noiseShards(const WavePoint& p) noexcept
{
    // n steps per cycle, at least one.
    const int n = int(std::max(std::round(58.0 * p.b + 6.0), 1.0));
    const int j = std::min(int(n * p.a), n - 1);
    uint32_t h = p.seed * 977u + uint32_t(j) * 131u + 7u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return double(h & 0xFFFFu) / 32767.5 - 1.0;
}

double hollow(const WavePoint& p) noexcept
{
    double v = 0.0;
    const double slope = 1.8 - 1.5 * p.b;
    for (int n = 1; n <= 21; n += 2)
        v += std::sin(3.0 * p.b * n * (p.c + 0.5) + n * p.th) / std::pow(double(n), slope);
    return v;
}

double razor(const WavePoint& p) noexcept
{
    // a < g needs g > 0 and a >= g with a < 1 needs g < 1, so neither division meets 0.
    const double g = 0.5 - 0.48 * p.b;
    const double w = p.a < g ? p.a * 0.5 / g : 0.5 + (p.a - g) * 0.5 / (1.0 - g);
    return std::cos((std::round(3.0 * p.c) + 1.0) * kTwoPi * w);
}

double resoSweep(const WavePoint& p) noexcept
{
    return std::sin((14.0 * p.b + 2.0) * p.th) * (1.0 - p.a) + (2.0 * p.a - 1.0) * 0.25 * p.c;
}

double rectifier(const WavePoint& p) noexcept
{
    const double s = std::sin(p.th);
    const double t = 2.0 * std::fabs(s) - 1.27;
    if (p.b < 0.5)
    {
        const double h = 2.0 * std::max(s, 0.0) - 0.64;
        return h + (t - h) * 2.0 * p.b;
    }
    return t + (2.0 * std::pow(std::fabs(s), 6.0) - 0.5 - t) * (2.0 * p.b - 1.0);
}

double growl(const WavePoint& p) noexcept
{
    return std::tanh((0.6 * p.b + (0.6 * p.c + 0.4) * std::sin(2.0 * p.th + 1.0) + std::sin(p.th)) *
                     (7.0 * p.b + 1.0)) -
           std::tanh(4.2 * p.b);
}

double glass(const WavePoint& p) noexcept
{
    double v = (1.0 - 0.6 * p.b) * std::sin(glassPartials[0] * p.th);
    for (int i = 1; i < 5; ++i)
        v += (1.0 - 0.15 * i) * (0.65 * p.b + 0.35) * (0.4 * p.c + 0.6) *
             std::sin(glassPartials[i] * p.th + i);
    return v;
}

double stack(const WavePoint& p) noexcept
{
    return (2.0 * p.a - 1.0) * (1.0 - 0.6 * p.b) + 0.9 * (2.0 * frac(2.0 * p.a + 0.25 * p.c) - 1.0) +
           (0.6 * p.b + 0.4) * (2.0 * frac(3.0 * p.a + 0.5 * p.c) - 1.0) +
           0.7 * p.b * (2.0 * frac(5.0 * p.a) - 1.0);
}
} // namespace

double waveShape(int type, double phase, double shape, double variation, uint32_t seed) noexcept
{
    if (!std::isfinite(phase) || std::isnan(shape) || std::isnan(variation)) return 0.0;
    double a = phase - std::floor(phase);
    if (a >= 1.0) a = 0.0; // a tiny negative phase rounds up to 1: the same point as 0
    const WavePoint p{a, std::clamp(shape, -kShapeLimit, kShapeLimit),
                      std::clamp(variation, -kShapeLimit, kShapeLimit), kTwoPi * a, seed};
    switch (type)
    {
    case 0:
        return sawRip(p);
    case 1:
        return pulseSnap(p);
    case 2:
        return foldFire(p);
    case 3:
        return fmClang(p);
    case 4:
        return vox(p);
    case 5:
        return bitGrit(p);
    case 6:
        return organBars(p);
    case 7:
        return chipSteps(p);
    case 8:
        return noiseShards(p);
    case 9:
        return hollow(p);
    case 10:
        return razor(p);
    case 11:
        return resoSweep(p);
    case 12:
        return rectifier(p);
    case 13:
        return growl(p);
    case 14:
        return glass(p);
    case 15:
        return stack(p);
    default:
        return std::sin(p.th);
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
