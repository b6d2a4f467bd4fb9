#pragma once

// Small numerical building blocks shared by every voice and effect. All of them are inline,
// allocation-free and safe on the audio thread. Phases are in cycles (1.0 = one period).

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/dsp/Finite.h"
#include "engine/dsp/Simd.h"

namespace aytumbo
{

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
// ln(1000): a level multiplied by exp(-kLn1000 / (T * sr)) per sample falls 60 dB in T seconds.
constexpr double kLn1000 = 6.907755;

// ---------------------------------------------------------------------------------------------
// Phase wrap: the one rule every oscillator and frame reader uses. A single "-= 1" is not
// enough once the increment exceeds one cycle per sample (high notes with a high tune).
inline double wrapPhase(double p) noexcept
{
    return p - std::floor(p);
}
inline float wrapPhase(float p) noexcept
{
    return p - std::floor(p);
}

// Parabolic sine of a phase in cycles; within about 0.0011 of sin(2 pi p).
inline double fastSin(double p) noexcept
{
    const double x = p - std::floor(p + 0.5);
    const double y = 8.0 * x - 16.0 * x * std::fabs(x);
    return y + 0.225 * (y * std::fabs(y) - y);
}

inline float fastSin(float p) noexcept
{
    const float x = p - std::floor(p + 0.5f);
    const float y = 8.0f * x - 16.0f * x * std::fabs(x);
    return y + 0.225f * (y * std::fabs(y) - y);
}

// Rational tanh; exactly +-1 beyond +-4.97 where the rational form would overshoot.
inline double tanhPade(double t) noexcept
{
    if (t > 4.97) return 1.0;
    if (t < -4.97) return -1.0;
    const double t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
    return t * (t6 + 378.0 * t4 + 17325.0 * t2 + 135135.0) /
           (28.0 * t6 + 3150.0 * t4 + 62370.0 * t2 + 135135.0);
}

inline float tanhPade(float t) noexcept
{
    if (t > 4.97f) return 1.0f;
    if (t < -4.97f) return -1.0f;
    const float t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
    return t * (t6 + 378.0f * t4 + 17325.0f * t2 + 135135.0f) /
           (28.0f * t6 + 3150.0f * t4 + 62370.0f * t2 + 135135.0f);
}

// Per-sample multiplier of a 60 dB decay lasting `seconds`. Callers clamp `seconds` from below.
inline double t60Coeff(double seconds, double sampleRate) noexcept
{
    return std::exp(-kLn1000 / (seconds * sampleRate));
}

// ---------------------------------------------------------------------------------------------
// Topology-preserving state-variable filter, double precision.
struct Svf
{
    double s1 = 0.0, s2 = 0.0; // integrator states
    double g = 0.0;            // tan(pi fc / sr)
    double k = 1.0;            // 1 / Q
    double a = 1.0;            // 1 / ((g + k) g + 1)

    struct Out
    {
        double hp, bp, lp;
    };

    // fc is clamped to floorHz..0.45 sr (the floor is the caller's: 10 Hz, 20 Hz, 40 Hz...); a NaN
    // frequency counts as the floor. Q is taken as at least 0.001 (a NaN Q as 0.001), so k stays
    // finite and the filter stable whatever a caller computed.
    void setUp(double freq, double q, double sampleRate, double floorHz) noexcept
    {
        const double fc = std::isnan(freq) ? floorHz : std::min(std::max(freq, floorHz), 0.45 * sampleRate);
        g = std::tan(kPi * fc / sampleRate);
        k = 1.0 / std::max(1e-3, q);
        a = 1.0 / ((g + k) * g + 1.0);
    }

    void reset() noexcept { s1 = s2 = 0.0; }

    Out tick(double x) noexcept
    {
        const double hp = (x - (g + k) * s1 - s2) * a;
        const double bp = s1 + g * hp;
        const double lp = s2 + g * bp;
        s1 = bp + g * hp;
        s2 = lp + g * bp;
        return {hp, bp, lp};
    }

    // Same step, then states below 1e-30 become 0 (voices that keep ringing quietly for long).
    Out tickFlushed(double x) noexcept
    {
        const Out o = tick(x);
        if (std::fabs(s1) < 1e-30) s1 = 0.0;
        if (std::fabs(s2) < 1e-30) s2 = 0.0;
        return o;
    }
};

// ---------------------------------------------------------------------------------------------
// One-pole filters.

// Coefficient of a one-pole low-pass at fc: 1 - exp(-2 pi fc / sr).
inline double onePoleCoeff(double fc, double sampleRate) noexcept
{
    return 1.0 - std::exp(-kTwoPi * fc / sampleRate);
}

struct OnePoleLowPass
{
    double y = 0.0;
    double process(double x, double c) noexcept { return y += (x - y) * c; }
    void reset() noexcept { y = 0.0; }
};

// y = (x + y - xPrev) * a with a = exp(-2 pi fc / sr).
struct OnePoleHighPass
{
    double y = 0.0, xPrev = 0.0;
    double process(double x, double a) noexcept
    {
        y = (x + y - xPrev) * a;
        xPrev = x;
        return y;
    }
    void reset() noexcept { y = xPrev = 0.0; }
};

// y = p y + x - xPrev with p = exp(-2 pi 20 / sr).
struct DcBlocker
{
    double y = 0.0, xPrev = 0.0;
    double process(double x, double p) noexcept
    {
        y = p * y + x - xPrev;
        xPrev = x;
        return y;
    }
    void reset() noexcept { y = xPrev = 0.0; }
};

// ---------------------------------------------------------------------------------------------
// Noise. xorshift32 on a non-zero 32-bit state.
inline uint32_t xorshift32(uint32_t& x) noexcept
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

// Read-outs of a xorshift32 value.
inline double noiseBipolar(uint32_t x) noexcept
{
    return double(x >> 8) * (1.0 / 8388608.0) - 1.0;
} // -1..1
inline double noiseWide(uint32_t x) noexcept
{
    return double(x) * (1.0 / 2147483648.0) - 1.0;
} // -1..1
inline double noiseUnit(uint32_t x) noexcept
{
    return double(x >> 8) * (1.0 / 16777216.0);
} // 0..1

// Gain for white noise that a voice filters in a band set in Hz. Per-sample noise of a fixed size
// spreads its power over 0..sr/2, so a band catches power in proportion to 1/sr; scaling the noise
// by sqrt(sr / 48000) keeps the band's level at its 48 kHz value. Exactly 1 at 48000 Hz
// (sqrt(1) is exact), so 48 kHz renders are unchanged. sampleRate in Hz, positive.
inline double noiseRateGain(double sampleRate) noexcept
{
    return std::sqrt(sampleRate / 48000.0);
}

// Seed of one hit: the builders advance the processor's generator once; the seed is odd.
inline uint32_t nextHitSeed(uint32_t& rngState) noexcept
{
    return xorshift32(rngState) | 1u;
}

inline uint32_t nonZeroState(uint32_t s) noexcept
{
    return s == 0 ? 1u : s;
}
// Voice noise states derived from a hit seed (mod 2^32, never 0).
inline uint32_t hatMachineNoiseState(uint32_t seed) noexcept
{
    return nonZeroState(seed * 2654435761u + 2654435769u);
}
inline uint32_t snareNoiseState(uint32_t seed) noexcept
{
    return nonZeroState(seed * 2246822519u + 374761393u);
}

// Linear congruential stream s := 1664525 s + 1013904223 (mod 2^32).
inline uint32_t lcgNext(uint32_t& s) noexcept
{
    s = s * 1664525u + 1013904223u;
    return s;
}
inline double lcgBipolar(uint32_t s) noexcept
{
    return double(int32_t(s)) * (1.0 / 2147483648.0);
} // -1..1
inline double lcgUnit(uint32_t s) noexcept
{
    return double(s >> 8) * (1.0 / 16777216.0);
} // 0..1
inline uint32_t metalNoiseState(uint32_t seed) noexcept
{
    return seed * 747796405u + 2891336453u;
}
inline uint32_t scrapState(uint32_t seed) noexcept
{
    return seed * 2654435761u + 12345u;
}

// ---------------------------------------------------------------------------------------------
// Single-cycle frames: 128 floats, read with linear interpolation and wrap-around.
constexpr int kFrameSize = 128;

// The read at a phase already wrapped into 0..1.
inline float frameReadWrapped(const float* frame, double wrapped) noexcept
{
    const double x = wrapped * kFrameSize;
    const int i = int(x);
    const float a = frame[i & (kFrameSize - 1)];
    const float b = frame[(i + 1) & (kFrameSize - 1)];
    // The fraction stays double; only the result is rounded to float.
    return float(a + double(b - a) * (x - i));
}

inline float frameRead(const float* frame, double phase) noexcept
{
    return frameReadWrapped(frame, wrapPhase(phase));
}

// ---------------------------------------------------------------------------------------------
// Corner blend. Corners A (0,0), B (1,0), C (0,1), D (1,1); the dot (x, y) in 0..1.
struct CornerWeights
{
    std::array<double, 4> w{1.0, 0.0, 0.0, 0.0};
};

inline CornerWeights cornerWeights(double x, double y) noexcept
{
    CornerWeights cw;
    cw.w = {(1.0 - x) * (1.0 - y), x * (1.0 - y), (1.0 - x) * y, x * y};
    return cw;
}

// Position a hit plays at: the dot for selector 0 (and anything outside 1..4), else corner c.
inline CornerWeights hitWeights(int corner, double dotX, double dotY) noexcept
{
    switch (corner)
    {
    case 1:
        return cornerWeights(0.0, 0.0);
    case 2:
        return cornerWeights(1.0, 0.0);
    case 3:
        return cornerWeights(0.0, 1.0);
    case 4:
        return cornerWeights(1.0, 1.0);
    default:
        return cornerWeights(dotX, dotY);
    }
}

// Frequency-like values (frequencies, ratios, times) blend on a log scale. Corners of weight 0
// are skipped and values are floored at 1e-6 (a non-finite value reads as the floor), so an
// unused corner holding 0 cannot make NaN.
template <typename T>
inline double blendGeometric(const CornerWeights& cw, const T (&v)[4]) noexcept
{
    double acc = 0.0;
    for (int i = 0; i < 4; ++i)
        if (cw.w[size_t(i)] != 0.0)
        {
            const double x = double(v[i]);
            acc += cw.w[size_t(i)] * std::log(std::max(finiteOr(x, 1e-6), 1e-6));
        }
    return std::exp(acc);
}

// Amounts blend linearly.
template <typename T>
inline double blendLinear(const CornerWeights& cw, const T (&v)[4]) noexcept
{
    double acc = 0.0;
    for (int i = 0; i < 4; ++i) acc += cw.w[size_t(i)] * double(v[i]);
    return acc;
}

// Choices come from the heaviest corner; ties go to the earlier corner (A, B, C, D).
inline int heaviestCorner(const CornerWeights& cw) noexcept
{
    int best = 0;
    for (int i = 1; i < 4; ++i)
        if (cw.w[size_t(i)] > cw.w[size_t(best)]) best = i;
    return best;
}

// A lane knob that shifts an amount: knob + blend - the knob's default, clamped to 0..1, so a
// knob at its default leaves the corners' blend unchanged.
inline double shiftAmount(double knob, double blended, double knobDefault) noexcept
{
    return std::clamp(knob + blended - knobDefault, 0.0, 1.0);
}

// ---------------------------------------------------------------------------------------------
// Input guard for values entering a unit from outside (parameters, hit fields, velocities):
// clamped to 0..1, NaN becomes 0.
inline float clampUnit(float v) noexcept
{
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}
inline double clampUnit(double v) noexcept
{
    return v > 0.0 ? (v < 1.0 ? v : 1.0) : 0.0;
}

// ---------------------------------------------------------------------------------------------
// True when all n samples are +0 or -0 (NaN and infinities are not zero). Lets a unit see that
// a block is silent without a branch per sample.
inline bool allZero(const float* x, int n) noexcept
{
    uint32_t bits = 0;
    for (int i = 0; i < n; ++i)
    {
        uint32_t b;
        std::memcpy(&b, &x[i], sizeof b);
        bits |= b;
    }
    return (bits & 0x7fffffffu) == 0;
}

// ---------------------------------------------------------------------------------------------
// Phase wraps for accumulators that are usually inside (0, 1) after their step. There p - floor p
// is p itself, so the floor is taken only outside: the result is wrapPhase's to the bit for every
// p, and the floor's latency leaves the accumulator's chain of dependent steps.
inline double wrapPhaseLazy(double p) noexcept
{
    return p > 0.0 && p < 1.0 ? p : wrapPhase(p);
}

// fastSin of a phase known to lie in -0.5..1.5 (a wrapped phase): floor(p + 0.5) is then 0 or 1,
// 1 exactly where the rounded p + 0.5 is at least 1. Rounding is monotonic, and the largest double
// below 0.5, 0.5 - 2^-54, plus 0.5 is a tie that rounds to 1 while the one below it gives
// 1 - 2^-53: so p + 0.5 >= 1 holds for exactly the p >= 0.5 - 2^-54 (for every double, NaN
// included), and one comparison does the work of the addition and the comparison.
inline double fastSinWrapped(double p) noexcept
{
    const double x = p - (p >= kHalfRoundsUp ? 1.0 : 0.0);
    const double y = 8.0 * x - 16.0 * x * std::fabs(x);
    return y + 0.225 * (y * std::fabs(y) - y);
}

// frameRead of such a phase: the same value, the wrap taken only outside (0, 1).
inline float frameReadLazy(const float* frame, double phase) noexcept
{
    return frameReadWrapped(frame, wrapPhaseLazy(phase));
}

} // namespace aytumbo
