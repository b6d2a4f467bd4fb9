/*
 * Takes each input through a gain from a strength table, upsamples it by four with polyphase
 * branches of one low-pass FIR, hard-clips each oversampled value, then filters the clipped stream
 * again and keeps one output per input. That output is blended with the dry sample. Each Shaper
 * keeps its own input history, a mirrored ring of oversampled values, and a mix and gain cached
 * from the last strength. processPair runs two Shapers as vector lanes and writes the state back
 * into both.
 */
#include "engine/Shaper.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace aytumbo
{

namespace
{
// 21-tap symmetric low-pass with unity gain at DC, run at four times the rate: it interpolates
// (as four polyphase branches) and filters again before decimation.
constexpr double kFir[21] = {0.00261530901, 0.00252459504, -0.00333421823, -0.0153444562,  -0.0263660325,
                             -0.0225179463, 0.00939923074, 0.0714795821,   0.148742982,    0.213445174,
                             0.238711562,   0.213445174,   0.148742982,    0.0714795821,   0.00939923074,
                             -0.0225179463, -0.0263660325, -0.0153444562,  -0.00333421823, 0.00252459504,
                             0.00261530901};

constexpr int kTablePoints = 12;
// Strengths ascend and pair with the gains by index, and the search in gainForStrength relies on
// that order.
constexpr double kTableStrength[kTablePoints] = {0.0, 0.05, 0.1, 0.15, 0.2,  0.3,
                                                 0.4, 0.5,  0.6, 0.7,  0.85, 1.0};
constexpr double kTableGain[kTablePoints] = {1.0,   1.0,  1.012, 1.04, 1.096, 1.486,
                                             2.536, 4.75, 8.78,  15.4, 30.7,  36.8};

// The ring has twice this many slots and each value is stored at idx and idx + kRing, so a 21-tap
// window that starts below kRing never wraps.
constexpr int kRing = 32;
} // namespace

double Shaper::gainForStrength(double s) noexcept
{
    if (!(s > 0.05)) return kTableGain[0]; // the first segment is flat at 1 (also NaN)
    if (s >= 1.0) return kTableGain[kTablePoints - 1];
    // The search starts at segment 1 because segment 0 is handled above, and it stops by f = 10
    // because s < 1.0 there. Example: s = 0.25 ends at f = 4 with t = 0.5, giving sqrt(1.096 x
    // 1.486), about 1.28.
    int f = 1;
    while (s > kTableStrength[f + 1]) ++f;
    const double t = (s - kTableStrength[f]) / (kTableStrength[f + 1] - kTableStrength[f]);
    // Interpolating the logarithms makes the gain move geometrically between breakpoints.
    const double la = std::log(kTableGain[f]), lb = std::log(kTableGain[f + 1]);
    return std::exp(la + (lb - la) * t);
}

double Shaper::process(double x, double strength) noexcept
{
    if (!(strength > 0.0)) return x;
    if (!std::isfinite(x)) x = 0.0; // keeps the filter memories finite

    if (strength != lastStrength)
    {
        lastStrength = strength;
        // The output is fully wet from strength 0.2 up; at 0.1 it is half dry.
        mix = std::min(strength / 0.2, 1.0);
        gain = gainForStrength(strength);
    }

    // Six inputs cover the longest branch: branch 0 uses taps 0, 4, 8, 12, 16 and 20.
    for (int k = 5; k > 0; --k) history[k] = history[k - 1];
    history[0] = gain * x;

    int idx = ringIndex;
    for (int p = 0; p < 4; ++p)
    {
        double v = 0.0;
        for (int k = 0; p + 4 * k < 21; ++k) v += kFir[p + 4 * k] * history[k];
        // The factor 4 makes up for the zeros the branches skip, so DC reaches the clip at unity
        // gain.
        v = std::clamp(4.0 * v, -kClipLevel, kClipLevel);
        // The index moves down, so after the four writes the newest oversampled value sits at
        // window[0] and older ones follow upward.
        idx = (idx + kRing - 1) % kRing;
        ring[idx] = v;
        ring[idx + kRing] = v;
    }
    ringIndex = idx;

    double y = 0.0;
    const double* window = ring + idx;
    // The decimating filter runs once per input over the 21 newest oversampled values; idx is at
    // most 31, so window[20] stays inside the 64 slots.
    for (int k = 0; k < 21; ++k) y += kFir[k] * window[k];
    if (std::fabs(y) < 1e-30) y = 0.0;

    return (1.0 - mix) * x + mix * y;
}

void Shaper::processPair(Shaper& left, Shaper& right, const double* xl, const double* xr,
                         const double* strength, double* yl, double* yr, int n) noexcept
{
    // Lockstep needs the same ring position. Each processed sample moves an index by four, and a
    // bypassed sample moves neither.
    if (left.ringIndex != right.ringIndex)
    {
        // The two have run apart (one of them was used alone): one at a time.
        for (int i = 0; i < n; ++i)
        {
            yl[i] = left.process(xl[i], strength[i]);
            yr[i] = right.process(xr[i], strength[i]);
        }
        return;
    }

    using Double2 = double __attribute__((vector_size(16)));
    Double2 history[6], ring[2 * kRing];
    for (int k = 0; k < 6; ++k) history[k] = Double2{left.history[k], right.history[k]};
    for (int k = 0; k < 2 * kRing; ++k) ring[k] = Double2{left.ring[k], right.ring[k]};
    int idx = left.ringIndex;
    // mix and gain follow from the strength alone, so the left cache serves both channels.
    double lastStrength = left.lastStrength, mix = left.mix, gain = left.gain;

    for (int i = 0; i < n; ++i)
    {
        const double st = strength[i];
        if (!(st > 0.0))
        {
            yl[i] = xl[i];
            yr[i] = xr[i];
            continue;
        }
        Double2 x{xl[i], xr[i]};
        x = x - x == 0.0 ? x : Double2{}; // not finite -> 0 (inf - inf and NaN - NaN are NaN)
        if (st != lastStrength)
        {
            lastStrength = st;
            mix = std::min(st / 0.2, 1.0);
            gain = gainForStrength(st);
        }

        for (int k = 5; k > 0; --k) history[k] = history[k - 1];
        history[0] = gain * x;

        for (int p = 0; p < 4; ++p)
        {
            Double2 v{};
            for (int k = 0; p + 4 * k < 21; ++k) v += kFir[p + 4 * k] * history[k];
            v = 4.0 * v;
            // This is the same clamp as in process, applied lane by lane.
            v = v < -kClipLevel ? Double2{} - kClipLevel : (kClipLevel < v ? Double2{} + kClipLevel : v);
            idx = (idx + kRing - 1) % kRing;
            ring[idx] = v;
            ring[idx + kRing] = v;
        }

        Double2 y{};
        const Double2* window = ring + idx;
        for (int k = 0; k < 21; ++k) y += kFir[k] * window[k];
        const Double2 ay = y < 0.0 ? -y : y;
        y = ay < 1e-30 ? Double2{} : y;

        const Double2 out = (1.0 - mix) * x + mix * y;
        yl[i] = out[0];
        yr[i] = out[1];
    }

    // After the write-back both Shapers hold equal indices and caches, so the next pair call can
    // take the vector path again.
    for (int k = 0; k < 6; ++k)
    {
        left.history[k] = history[k][0];
        right.history[k] = history[k][1];
    }
    for (int k = 0; k < 2 * kRing; ++k)
    {
        left.ring[k] = ring[k][0];
        right.ring[k] = ring[k][1];
    }
    left.ringIndex = right.ringIndex = idx;
    left.lastStrength = right.lastStrength = lastStrength;
    left.mix = right.mix = mix;
    left.gain = right.gain = gain;
}

void Shaper::reset() noexcept
{
    // Only the signal memory is cleared; lastStrength, mix and gain keep their values.
    std::fill(std::begin(history), std::end(history), 0.0);
    std::fill(std::begin(ring), std::end(ring), 0.0);
    ringIndex = 0;
}

} // namespace aytumbo
