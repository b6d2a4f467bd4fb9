/*
 * Builds the 95 stored single-cycle waves and answers label queries about them. buildWaveBank
 * walks the family table in index order. A wave with an override row is summed from the harmonic
 * recipe that its kind and variant select. A SPECTRUM wave without one gets seeded random
 * partials, and any other wave takes its family's closed-form value at each of the 128 phases.
 * Recipes either write coefficients directly or take them from shapeSpectrum, which samples a
 * shape function and integrates it. Sines and cosines come from two lazily built static tables
 * indexed by integer angles, and every finished wave is centred and scaled to a peak of 1.
 */
#include "engine/waves/WaveBank.h"

#include <cmath>

namespace aytumbo
{

const std::array<WaveFamily, 7> waveFamilies{{
    {0, 1, "SINE"},
    {1, 15, "SAW"},
    {16, 15, "SQUARE"},
    {31, 15, "PULSE"},
    {46, 15, "TRI-SAW"},
    {61, 15, "ORGAN"},
    {76, 19, "SPECTRUM"},
}};

// Rows are wave, kind and variant, and no wave index appears twice. Kinds cut across families:
// SOFT rows take TRI-SAW waves 46..60 and ORGAN waves 64, 67 and 68, and EXPERIMENT rows take
// PULSE waves from 37 up and SPECTRUM waves 76 to 83. In buildWaveBank, each row replaces its
// wave's family value.
const std::array<WaveOverride, 43> waveOverrides{{
    {1, kWaveBright, 1},       {2, kWaveBright, 2},       {3, kWaveBright, 3},      {4, kWaveBright, 4},
    {5, kWaveBright, 5},       {6, kWaveBright, 6},       {7, kWaveBright, 7},      {8, kWaveBright, 8},
    {9, kWaveBright, 9},       {11, kWaveBright, 10},     {16, kWaveMetal, 1},      {18, kWaveMetal, 2},
    {19, kWaveMetal, 3},       {21, kWaveMetal, 4},       {23, kWaveMetal, 5},      {24, kWaveMetal, 6},
    {25, kWaveMetal, 7},       {27, kWaveMetal, 8},       {29, kWaveMetal, 9},      {37, kWaveExperiment, 1},
    {39, kWaveExperiment, 2},  {40, kWaveExperiment, 3},  {42, kWaveExperiment, 4}, {43, kWaveExperiment, 5},
    {44, kWaveExperiment, 6},  {45, kWaveExperiment, 7},  {76, kWaveExperiment, 8}, {79, kWaveExperiment, 9},
    {81, kWaveExperiment, 10}, {83, kWaveExperiment, 11}, {46, kWaveSoft, 1},       {47, kWaveSoft, 2},
    {48, kWaveSoft, 3},        {49, kWaveSoft, 4},        {51, kWaveSoft, 5},       {53, kWaveSoft, 6},
    {54, kWaveSoft, 7},        {56, kWaveSoft, 8},        {59, kWaveSoft, 9},       {60, kWaveSoft, 10},
    {64, kWaveSoft, 11},       {67, kWaveSoft, 12},       {68, kWaveSoft, 13},
}};

namespace
{

// Top harmonic that is summed and filled by recipes. 63 stays below 64, the highest frequency that
// 128 samples per cycle can hold, and matches HarmonicSet's slots 1..63.
constexpr int kMaxHarmonic = 63;
// Samples per cycle that shapeSpectrum integrates. Its table holds twice as many angles so that
// mid-point phases fall on whole indices.
constexpr int kShapePoints = 8192;

// sin and cos of 2 pi m / N for every m: the integer angle index wraps exactly, so harmonic sums
// need no trig calls per term and large multiples of the angle lose no precision.
template <int N>
struct TrigTable
{
    std::array<double, N> sin{}, cos{};
    TrigTable() noexcept
    {
        // Each angle is computed directly from m rather than by stepping a rotation, so no error
        // accumulates along the table.
        for (int m = 0; m < N; ++m)
        {
            sin[size_t(m)] = std::sin(kTwoPi * m / N);
            cos[size_t(m)] = std::cos(kTwoPi * m / N);
        }
    }
};

// One cycle of the wave (128 points).
const TrigTable<kFrameSize>& waveTrig() noexcept
{
    // Built on the first call. A function-local static is initialised once even with concurrent
    // callers, and the table is only read afterwards.
    static const TrigTable<kFrameSize> table;
    return table;
}

// Angles 2 pi n (i + 0.5) / 8192 = 2 pi n (2i + 1) / 16384 of the shape spectra.
const TrigTable<2 * kShapePoints>& shapeTrig() noexcept
{
    // 16384 sines and cosines, about 256 KiB of doubles, built only when a recipe first calls
    // shapeSpectrum.
    static const TrigTable<2 * kShapePoints> table;
    return table;
}

// Fractional part in [0, 1), also for negatives: frac(-0.25) = 0.75, and frac(3.3) is 0.3 within
// rounding.
double frac(double x) noexcept
{
    return x - std::floor(x);
}

// Unnormalised bell with its peak of 1 at the centre. One width away from the centre it is e^-1,
// about 0.368.
double gaussian(double n, double centre, double width) noexcept
{
    const double z = (n - centre) / width;
    return std::exp(-z * z);
}

// Trial division up to the square root; values below 2 count as not prime.
bool isPrime(int n) noexcept
{
    if (n < 2) return false;
    for (int d = 2; d * d <= n; ++d)
        if (n % d == 0) return false;
    return true;
}

// SOFT recipes 1..13, built from few partials or fast-falling amplitudes. Any other variant leaves
// both arrays zero, and buildWaveBank then stores that wave as all zeros.
HarmonicSet softRecipe(int variant) noexcept
{
    HarmonicSet h;
    auto& s = h.s;
    auto& c = h.c;
    switch (variant)
    {
    case 1:
        s[1] = 1.0;
        s[2] = 0.25;
        break;
    case 2:
        // Odd harmonics with alternating sign over n squared, the triangle series: +1 at 1, -1/9
        // at 3, +1/25 at 5.
        for (int n = 1; n <= 31; n += 2) s[size_t(n)] = (n % 4 == 1 ? 1.0 : -1.0) / double(n * n);
        break;
    case 3:
        for (int n = 1; n <= 24; ++n) s[size_t(n)] = 1.0 / std::pow(double(n), 1.6);
        break;
    case 4:
        s[1] = 1.0;
        s[2] = 0.35;
        s[3] = 0.15;
        s[4] = 0.05;
        break;
    case 5:
        for (int n = 1; n <= 15; n += 2) s[size_t(n)] = 1.0 / std::pow(double(n), 2.2);
        break;
    case 6:
        s[1] = 1.0;
        c[2] = 0.2;
        s[3] = 0.08;
        c[4] = 0.03;
        break;
    case 7:
        for (int n = 1; n <= 32; ++n) c[size_t(n)] = 1.0 / double(n * n);
        break;
    case 8:
        for (int n = 1; n <= 24; ++n) c[size_t(n)] = std::sin(0.3 * n * kPi) / std::pow(double(n), 1.5);
        break;
    case 9:
        for (int n = 1; n <= 12; ++n) s[size_t(n)] = gaussian(n, 2.0, 1.5);
        // Added on top of the bell: s[1] is gaussian(1, 2, 1.5) = e^-0.444, about 0.641, plus 0.5,
        // about 1.141.
        s[1] += 0.5;
        break;
    case 10:
        s[1] = 0.6;
        // The ternary picks the array by reference, sending even harmonics to cosines. The +=
        // keeps the preset fundamental, so s[1] = 0.6 + e^-(3/2.2)^2, about 0.756.
        for (int n = 1; n <= 16; ++n) (n % 2 == 1 ? s : c)[size_t(n)] += gaussian(n, 4.0, 2.2);
        break;
    case 11:
        for (int n = 1; n <= 20; ++n) (n % 3 == 0 ? c : s)[size_t(n)] = 1.0 / std::pow(double(n), 1.7);
        break;
    case 12:
        s[1] = 0.5;
        // Even cosine terms -2 / ((n^2 - 1) pi) together with s[1] = 0.5 form the half-wave
        // rectified sine's series without its constant. For example, n = 2 gives about -0.212.
        for (int n = 2; n <= 32; n += 2) c[size_t(n)] = -2.0 / ((double(n * n) - 1.0) * kPi);
        break;
    case 13:
        for (int n = 1; n <= 10; ++n) s[size_t(n)] = (n % 2 == 1 ? 1.0 : -1.0) / std::pow(double(n), 2.5);
        break;
    default:
        break;
    }
    return h;
}

// BRIGHT recipes 1..10, slow 1/n-type roll-offs up to harmonic 63. Unknown variants give zeros.
HarmonicSet brightRecipe(int variant) noexcept
{
    HarmonicSet h;
    auto& s = h.s;
    auto& c = h.c;
    switch (variant)
    {
    case 1:
        // Every harmonic at 1/n is the sawtooth series; case 2 keeps only the odd terms, the
        // square series.
        for (int n = 1; n <= 63; ++n) s[size_t(n)] = 1.0 / n;
        break;
    case 2:
        for (int n = 1; n <= 63; n += 2) s[size_t(n)] = 1.0 / n;
        break;
    case 3:
        for (int n = 1; n <= 63; ++n) s[size_t(n)] = (n % 2 == 1 ? 1.0 : 0.5) / n;
        break;
    case 4:
        for (int n = 1; n <= 48; ++n) s[size_t(n)] = 1.0 / std::pow(double(n), 0.7);
        break;
    case 5:
        for (int n = 1; n <= 40; ++n) s[size_t(n)] = (1.0 + 1.5 * gaussian(n, 8.0, 3.0)) / n;
        break;
    case 6:
        for (int n = 1; n <= 63; ++n) c[size_t(n)] = std::sin(n * kPi / 8.0) / n;
        break;
    case 7:
        // Even harmonics only, 2..62, weighted by a sine-shaped comb over n.
        for (int n = 2; n <= 62; n += 2) c[size_t(n)] = 2.0 * std::sin(0.15 * n * kPi) / n;
        break;
    case 8:
        // shapeSpectrum clears h first, so any coefficient written before such a call would be
        // lost.
        shapeSpectrum(SpectrumShape::syncSaw, 63, h);
        break;
    case 9:
        for (int n = 1; n <= 63; ++n)
        {
            if (n % 2 == 1)
                s[size_t(n)] = 1.0 / n;
            else
                c[size_t(n)] = 0.3 / n;
        }
        break;
    case 10:
        for (int n = 1; n <= 63; ++n)
            if (n % 3 != 0) s[size_t(n)] = 1.0 / n;
        break;
    default:
        break;
    }
    return h;
}

// METAL recipes 1..9, sparse and uneven partial sets. Unknown variants give zeros.
HarmonicSet metalRecipe(int variant) noexcept
{
    HarmonicSet h;
    auto& s = h.s;
    auto& c = h.c;
    switch (variant)
    {
    case 1:
        s[1] = 1.0;
        // Harmonic 1 is set directly because isPrime(1) is false. The primes up to 61 follow at 1
        // / sqrt n.
        for (int n = 2; n < 64; ++n)
            if (isPrime(n)) s[size_t(n)] = 1.0 / std::sqrt(double(n));
        break;
    case 2:
        s[1] = 1.0;
        // The chained assignment gives all five slots 0.6, alternating between sine and cosine.
        s[17] = c[18] = s[19] = c[20] = s[21] = 0.6;
        break;
    case 3:
        s[1] = 0.8;
        s[9] = s[10] = s[11] = 0.7;
        for (int n = 27; n <= 31; ++n) c[size_t(n)] = 0.4;
        break;
    case 4:
        s[1] = 0.5;
        c[12] = 0.5;
        c[14] = -0.5;
        c[20] = 0.15;
        c[22] = -0.15;
        break;
    case 5:
        shapeSpectrum(SpectrumShape::fm3, 63, h);
        break;
    case 6:
        shapeSpectrum(SpectrumShape::fm7, 63, h);
        break;
    case 7:
        shapeSpectrum(SpectrumShape::fm5, 63, h);
        break;
    case 8:
        // Only square-numbered harmonics 1, 4, 9 .. 49 are set, at amplitude (k^2)^-0.4. For
        // example, harmonic 4 gets about 0.574.
        for (int k = 1; k <= 7; ++k) s[size_t(k * k)] = 1.0 / std::pow(double(k * k), 0.4);
        break;
    case 9:
        c[1] = 1.0;
        c[7] = 0.7;
        c[15] = 0.5;
        c[23] = 0.4;
        c[31] = 0.3;
        c[39] = 0.25;
        c[47] = 0.2;
        break;
    default:
        break;
    }
    return h;
}

// EXPERIMENT recipes 1..11. Unknown variants give zeros.
HarmonicSet experimentRecipe(int variant) noexcept
{
    HarmonicSet h;
    auto& s = h.s;
    auto& c = h.c;
    switch (variant)
    {
    case 1:
        shapeSpectrum(SpectrumShape::sineFold, 63, h);
        break;
    case 2:
        shapeSpectrum(SpectrumShape::warpedCosine, 48, h);
        break;
    case 3:
        shapeSpectrum(SpectrumShape::sineSteps, 40, h);
        break;
    case 4:
        shapeSpectrum(SpectrumShape::tanhSine, 63, h);
        break;
    case 5:
        // Two bells of partials, around 5 and 23, after which 0.5 is added to the fundamental.
        for (int n = 1; n <= 63; ++n) s[size_t(n)] = gaussian(n, 5.0, 1.5) + 0.7 * gaussian(n, 23.0, 3.0);
        s[1] += 0.5;
        break;
    case 6:
        for (int n = 1; n <= 63; ++n)
            if (n % 4 != 0) s[size_t(n)] = (n % 2 == 1 ? 1.0 : -1.0) / n;
        break;
    case 7:
        for (int n = 1; n <= 63; ++n)
        {
            // The amplitude is 0.3..1.0 from a fractional part, divided by sqrt n. A second
            // fractional part chooses sine or cosine. For n = 1 the amplitude is 0.7 x 0.618 +
            // 0.3, about 0.733, and it goes to s because 0.414 < 0.5.
            const double v = (0.7 * frac(0.6180339887 * n) + 0.3) / std::sqrt(double(n));
            (frac(1.4142135624 * n) < 0.5 ? s : c)[size_t(n)] = v;
        }
        break;
    case 8:
        s[1] = 1.0;
        // A rising ramp after the fundamental: 0.025 at n = 2 up to 0.5 at n = 40.
        for (int n = 2; n <= 40; ++n) s[size_t(n)] = 0.5 * n / 40.0;
        break;
    case 9:
        shapeSpectrum(SpectrumShape::ping, 63, h);
        break;
    case 10:
        // Octave harmonics 1, 2, 4 .. 32 at 1.4^-p, so harmonic 32 gets about 0.186.
        for (int p = 0; p <= 5; ++p) s[size_t(1 << p)] = std::pow(1.4, -double(p));
        break;
    case 11:
        shapeSpectrum(SpectrumShape::graySteps, 48, h);
        break;
    default:
        break;
    }
    return h;
}

// Sample l (0..127) of the family value of wave k, c = k - family.first.
double familyValue(int family, int c, int l) noexcept
{
    const auto& trig = waveTrig();
    // b is the phase in [0, 1). The masks below wrap j l modulo 128, which works because
    // kFrameSize is a power of two.
    const double b = l / double(kFrameSize);
    switch (family)
    {
    case 0:
        return trig.sin[size_t(l)];
    case 1:
    {
        double v = 0.0;
        // Saw partial sum with c + 2 harmonics: c = 0 sums harmonics 1 and 2, and c = 14 sums
        // 1..16.
        for (int j = 1; j <= c + 2; ++j) v += trig.sin[size_t((j * l) & (kFrameSize - 1))] / j;
        return v;
    }
    case 2:
    {
        double v = 0.0;
        // Odd harmonics 1..2c + 3, each divided by its number: c = 0 gives 1 and 3, and c = 14
        // gives 1..31.
        for (int i = 1; i <= 2 * c + 3; i += 2) v += trig.sin[size_t((i * l) & (kFrameSize - 1))] / i;
        return v;
    }
    case 3:
        // Pulse of width (c + 1)/32: c = 0 is high for samples 0..3, and c = 14 for 0..59. The DC
        // offset is removed later in buildWaveBank.
        return b < (c + 1) * 0.03125 ? 1.0 : 0.0;
    case 4:
    {
        // Triangle from -1 at b = 0 up to 1 at b = 0.5. mix = c / 14 fades from a pure triangle at
        // c = 0 to a pure rising ramp at c = 14.
        const double tri = b < 0.5 ? 4.0 * b - 1.0 : 3.0 - 4.0 * b;
        const double mix = c / 14.0;
        return (2.0 * b - 1.0) * mix + (1.0 - mix) * tri;
    }
    case 5:
        // Sine plus 0.7 of harmonic c + 2: c = 0 adds the 2nd harmonic, and c = 14 adds the 16th.
        return trig.sin[size_t(l)] + 0.7 * trig.sin[size_t(((c + 2) * l) & (kFrameSize - 1))];
    // Family 6 and unknown families return 0, because spectrumWave builds the SPECTRUM waves
    // instead.
    default:
        return 0.0;
    }
}

// SPECTRUM wave k: 16 partials of random amplitude (falling as 1 / sqrt h) and random phase
// (cosine or sine), drawn from a generator seeded by the wave index so every build agrees.
void spectrumWave(int k, double* out) noexcept
{
    // The seed depends only on k, so a wave's partials are fixed. For each harmonic the amplitude
    // is drawn before the phase flag, so reordering the draws changes every SPECTRUM wave.
    uint32_t s = (uint32_t(k) * 0x9E3779B1u) ^ 0x9E3779B9u;
    // Indexed by harmonic 1..16; slot 0 is unused.
    double amp[17] = {};
    bool cosine[17] = {};
    for (int h = 1; h <= 16; ++h)
    {
        amp[h] = lcgUnit(lcgNext(s)) / std::sqrt(double(h));
        cosine[h] = lcgUnit(lcgNext(s)) < 0.5;
    }
    const auto& trig = waveTrig();
    for (int l = 0; l < kFrameSize; ++l)
    {
        double v = 0.0;
        for (int h = 1; h <= 16; ++h)
        {
            // h l wrapped to 0..127 selects the angle 2 pi h l / 128 from the table.
            const size_t m = size_t((h * l) & (kFrameSize - 1));
            v += amp[h] * (cosine[h] ? trig.cos[m] : trig.sin[m]);
        }
        out[l] = v;
    }
}

// Evaluates the sum over m = 1..63 of c_m cos + s_m sin at each of the 128 phases. Slot 0 of the
// set is never read, so the set cannot add DC.
void harmonicWave(const HarmonicSet& set, double* out) noexcept
{
    const auto& trig = waveTrig();
    for (int l = 0; l < kFrameSize; ++l)
    {
        double v = 0.0;
        for (int m = 1; m <= kMaxHarmonic; ++m)
        {
            const size_t i = size_t((m * l) & (kFrameSize - 1));
            v += set.c[size_t(m)] * trig.cos[i] + set.s[size_t(m)] * trig.sin[i];
        }
        out[l] = v;
    }
}

} // namespace

const char* waveOverrideKindName(int kind) noexcept
{
    switch (kind)
    {
    case kWaveSoft:
        return "SOFT";
    case kWaveBright:
        return "BRIGHT";
    case kWaveMetal:
        return "METAL";
    case kWaveExperiment:
        return "EXPERIMENT";
    default:
        return "?";
    }
}

// Linear scan of the 43 rows. Any index without a row, including negatives and 95, gives nullptr.
const WaveOverride* waveOverrideOf(int wave) noexcept
{
    for (const auto& row : waveOverrides)
        if (row.wave == wave) return &row;
    return nullptr;
}

double spectrumShapeValue(SpectrumShape shape, double t) noexcept
{
    switch (shape)
    {
    case SpectrumShape::tanhSine:
        return std::tanh(4.0 * std::sin(kTwoPi * t) + 1.0);
    case SpectrumShape::warpedCosine:
    {
        // Piecewise-linear phase warp. The first 15% of the cycle covers the first half of the
        // cosine (t = 0.15 gives w = 0.5), and the rest covers the second half.
        const double w = t < 0.15 ? t * 0.5 / 0.15 : 0.5 + (t - 0.15) * 0.5 / 0.85;
        return std::cos(kTwoPi * w);
    }
    case SpectrumShape::fm3:
        return std::sin(kTwoPi * t + 2.5 * std::sin(3.0 * kTwoPi * t));
    case SpectrumShape::fm5:
        return std::sin(kTwoPi * t + 4.0 * std::sin(5.0 * kTwoPi * t));
    case SpectrumShape::sineFold:
        return std::sin(3.5 * std::sin(kTwoPi * t));
    case SpectrumShape::graySteps:
    {
        // Sixteen steps, with the clamp keeping t = 1 on step 15. The Gray code j ^ (j >> 1) of
        // 0..15 is scaled to -1..1; step 15 has code 8, which gives about 0.067.
        const int j = std::clamp(int(std::floor(16.0 * t)), 0, 15);
        return (j ^ (j >> 1)) / 7.5 - 1.0;
    }
    case SpectrumShape::sineSteps:
        // Six held levels of a sine, each offset by pi/6, half a step.
        return std::sin(kTwoPi * std::floor(6.0 * t) / 6.0 + kPi / 6.0);
    case SpectrumShape::fm7:
        return std::sin(kTwoPi * t + 1.6 * std::sin(7.0 * kTwoPi * t));
    case SpectrumShape::syncSaw:
        // 3.3 ramps per cycle, so the last ramp is cut at 0.3 of its length and the cycle jumps
        // from -0.4 back to -1.
        return 2.0 * frac(3.3 * t) - 1.0;
    case SpectrumShape::ping:
        // Six sine periods decaying to e^-5 by the end of the cycle.
        return std::sin(6.0 * kTwoPi * t) * std::exp(-5.0 * t);
    }
    // Reached only for a value outside the listed enumerators.
    return 0.0;
}

void shapeSpectrum(SpectrumShape shape, int n, HarmonicSet& set) noexcept
{
    // The set is cleared first, so harmonics above n stay zero. After clamping, n = 0 leaves the
    // set all zero.
    set = HarmonicSet{};
    n = std::clamp(n, 0, kMaxHarmonic);
    std::array<double, kShapePoints> f;
    // Mid-point sampling at t = (i + 0.5)/8192.
    for (int i = 0; i < kShapePoints; ++i) f[size_t(i)] = spectrumShapeValue(shape, (i + 0.5) / kShapePoints);

    const auto& trig = shapeTrig();
    constexpr int mask = 2 * kShapePoints - 1;
    for (int h = 1; h <= n; ++h)
    {
        double sumSin = 0.0, sumCos = 0.0;
        for (int i = 0; i < kShapePoints; ++i)
        {
            // h (2i + 1) wraps modulo 16384 to the angle 2 pi h (i + 0.5)/8192. The largest
            // product, 63 x 16383, fits in int.
            const size_t m = size_t((h * (2 * i + 1)) & mask);
            sumSin += f[size_t(i)] * trig.sin[m];
            sumCos += f[size_t(i)] * trig.cos[m];
        }
        // Roll-off by harmonic number h: 1 at low h, about 0.985 at 24, 0.5 at 48 and about 0.164
        // at 63.
        const double r = 1.0 / (1.0 + std::pow(h / 48.0, 6.0));
        // The factor 2/N turns the sums into Fourier coefficients. For f = sin(2 pi t), sumSin is
        // about 4096, so s[1] comes out near 1.
        set.s[size_t(h)] = 2.0 / kShapePoints * sumSin * r;
        set.c[size_t(h)] = 2.0 / kShapePoints * sumCos * r;
    }
}

HarmonicSet waveRecipe(int kind, int variant) noexcept
{
    switch (kind)
    {
    case kWaveSoft:
        return softRecipe(variant);
    case kWaveBright:
        return brightRecipe(variant);
    case kWaveMetal:
        return metalRecipe(variant);
    case kWaveExperiment:
        return experimentRecipe(variant);
    default:
        return {};
    }
}

void buildWaveBank(WaveBank& bank) noexcept
{
    for (int family = 0; family < int(waveFamilies.size()); ++family)
    {
        const WaveFamily& fam = waveFamilies[size_t(family)];
        for (int c = 0; c < fam.count; ++c)
        {
            const int k = fam.first + c;
            double v[kFrameSize];
            // An override row wins over the family. SPECTRUM waves (family 6) without a row use
            // spectrumWave, and all others use familyValue.
            if (const WaveOverride* row = waveOverrideOf(k))
                harmonicWave(waveRecipe(row->kind, row->variant), v);
            else if (family == 6)
                spectrumWave(k, v);
            else
                for (int l = 0; l < kFrameSize; ++l) v[l] = familyValue(family, c, l);

            // Subtracting the mean centres the wave, and the peak is then taken over the centred
            // values.
            double mean = 0.0;
            for (double x : v) mean += x;
            mean /= kFrameSize;
            double peak = 0.0;
            for (double& x : v)
            {
                x -= mean;
                peak = std::max(peak, std::fabs(x));
            }
            // Wave k's slot in the flat array. The families cover 0..94, which fits the 95 slots.
            float* out = bank.samples.data() + size_t(k) * kFrameSize;
            // Dividing by the peak makes the largest magnitude exactly 1, and a wave with peak 0
            // is stored as zeros without dividing. For PULSE c = 0, four 1s in 128 samples give a
            // mean of 0.03125: the high samples, 0.96875, become 1 and the low ones about -0.032.
            for (int l = 0; l < kFrameSize; ++l) out[l] = float(peak > 0.0 ? v[l] / peak : v[l]);
        }
    }
}

const char* waveCategoryName(int wave) noexcept
{
    // NOISE is checked before the range test because 95 lies just outside the stored waves.
    if (wave == kNoiseWaveIndex) return "NOISE";
    if (wave < 0 || wave >= kBankWaveCount) return "?";
    if (const WaveOverride* row = waveOverrideOf(wave)) return waveOverrideKindName(row->kind);
    return waveFamilyOf(wave).name;
}

const WaveFamily& waveFamilyOf(int wave) noexcept
{
    for (const auto& fam : waveFamilies)
        if (wave >= fam.first && wave < fam.first + fam.count) return fam;
    return waveFamilies[0];
}

} // namespace aytumbo
