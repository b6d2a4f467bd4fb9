#pragma once

// The 95 built-in single-cycle waves. Computed once in double precision by the processor's
// constructor (message thread), stored as float and read-only afterwards, so every thread may read
// them without locks. Index 95 is the "NOISE" entry of the wave lists and has no stored wave.

#include "engine/dsp/Dsp.h"

#include <array>
#include <cstdint>

namespace aytumbo
{

constexpr int kBankWaveCount = 95;
constexpr int kNoiseWaveIndex = 95;

// 95 x 128 floats, contiguous: wave k is samples k * 128 .. k * 128 + 127; sample l is the value at
// phase l / 128 of the cycle. Every wave is zero-mean with a peak magnitude of exactly 1.
struct WaveBank
{
    std::array<float, size_t(kBankWaveCount) * kFrameSize> samples{};

    // Wave k (clamped to 0..94).
    const float* wave(int k) const noexcept
    {
        return samples.data() + size_t(std::clamp(k, 0, kBankWaveCount - 1)) * kFrameSize;
    }
};

struct WaveFamily
{
    int32_t first;
    int32_t count;
    const char* name;
};

// SINE, SAW, SQUARE, PULSE, TRI-SAW, ORGAN, SPECTRUM, covering 0..94 in order.
extern const std::array<WaveFamily, 7> waveFamilies;

enum WaveOverrideKind : int32_t
{
    kWaveSoft = 0,
    kWaveBright = 1,
    kWaveMetal = 2,
    kWaveExperiment = 3
};

// A wave whose family value is replaced by a hand-made harmonic recipe.
struct WaveOverride
{
    int32_t wave;
    int32_t kind; // WaveOverrideKind
    int32_t variant;
};

extern const std::array<WaveOverride, 43> waveOverrides;

// "SOFT", "BRIGHT", "METAL", "EXPERIMENT" by kind; "?" for an unknown kind.
const char* waveOverrideKindName(int kind) noexcept;

// The override row of a wave, or nullptr when it keeps its family value.
const WaveOverride* waveOverrideOf(int wave) noexcept;

// Sine and cosine coefficients of harmonics 1..63 (index 0 unused).
struct HarmonicSet
{
    std::array<double, 64> s{};
    std::array<double, 64> c{};
};

// Shapes whose harmonics some recipes take (see shapeSpectrum).
enum class SpectrumShape
{
    tanhSine,
    warpedCosine,
    fm3,
    fm5,
    sineFold,
    graySteps,
    sineSteps,
    fm7,
    syncSaw,
    ping
};

// f(t) of a shape over one cycle, t in 0..1.
double spectrumShapeValue(SpectrumShape shape, double t) noexcept;

// Replaces `set` by harmonics 1..n (n <= 63) of a shape: 8192 mid-point samples of one cycle, each
// harmonic rolled off by 1 / (1 + (n / 48)^6) so the steep shapes do not ring at the top.
void shapeSpectrum(SpectrumShape shape, int n, HarmonicSet& set) noexcept;

// The harmonic set of a recipe (kind, variant); all zero for an unknown pair.
HarmonicSet waveRecipe(int kind, int variant) noexcept;

// Fills all 95 waves. Deterministic: the same values on every build and machine.
void buildWaveBank(WaveBank& bank) noexcept;

// "NOISE" for 95, "?" outside 0..95, the recipe kind's name for an overridden wave, else the
// family's name. Wave labels are this name, a blank and a number.
const char* waveCategoryName(int wave) noexcept;

// The first family whose range holds the wave, or the SINE row when none does.
const WaveFamily& waveFamilyOf(int wave) noexcept;

} // namespace aytumbo
