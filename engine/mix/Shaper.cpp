#include "engine/mix/Shaper.h"

#include "engine/dsp/Dsp.h"
#include "engine/dsp/Finite.h"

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
constexpr double kTableStrength[kTablePoints] = {0.0, 0.05, 0.1, 0.15, 0.2,  0.3,
                                                 0.4, 0.5,  0.6, 0.7,  0.85, 1.0};
constexpr double kTableGain[kTablePoints] = {1.0,   1.0,  1.012, 1.04, 1.096, 1.486,
                                             2.536, 4.75, 8.78,  15.4, 30.7,  36.8};

constexpr int kRing = 32;

// kFir with each tap in both slots, so the paired filters read a tap with one load.
alignas(16) constexpr double kFirPairs[21][2] = {
    {kFir[0], kFir[0]},   {kFir[1], kFir[1]},   {kFir[2], kFir[2]},   {kFir[3], kFir[3]},
    {kFir[4], kFir[4]},   {kFir[5], kFir[5]},   {kFir[6], kFir[6]},   {kFir[7], kFir[7]},
    {kFir[8], kFir[8]},   {kFir[9], kFir[9]},   {kFir[10], kFir[10]}, {kFir[11], kFir[11]},
    {kFir[12], kFir[12]}, {kFir[13], kFir[13]}, {kFir[14], kFir[14]}, {kFir[15], kFir[15]},
    {kFir[16], kFir[16]}, {kFir[17], kFir[17]}, {kFir[18], kFir[18]}, {kFir[19], kFir[19]},
    {kFir[20], kFir[20]}};

inline Double2 tap(int k) noexcept
{
    return load2(kFirPairs[k]);
}

// std::clamp(v, -kClipLevel, kClipLevel) of both channels, NaN and signed zeros passed as it
// passes them.
inline Double2 clipPair(Double2 v) noexcept
{
    return clampSlots(v, Double2(-Shaper::kClipLevel), Double2(Shaper::kClipLevel));
}
} // namespace

double Shaper::gainForStrength(double s) noexcept
{
    if (!(s > 0.05)) return kTableGain[0]; // the first segment is flat at 1 (also NaN)
    if (s >= 1.0) return kTableGain[kTablePoints - 1];
    int f = 1;
    while (s > kTableStrength[f + 1]) ++f;
    const double t = (s - kTableStrength[f]) / (kTableStrength[f + 1] - kTableStrength[f]);
    const double la = std::log(kTableGain[f]), lb = std::log(kTableGain[f + 1]);
    return std::exp(la + (lb - la) * t);
}

double Shaper::process(double x, double strength) noexcept
{
    if (!(strength > 0.0)) return x;
    x = finiteOr(x, 0.0); // keeps the filter memories finite

    if (strength != lastStrength)
    {
        lastStrength = strength;
        mix = std::min(strength / 0.2, 1.0);
        gain = gainForStrength(strength);
    }

    for (int k = 5; k > 0; --k) history[k] = history[k - 1];
    history[0] = gain * x;

    int idx = ringIndex;
    for (int p = 0; p < 4; ++p)
    {
        double v = 0.0;
        for (int k = 0; p + 4 * k < 21; ++k) v += kFir[p + 4 * k] * history[k];
        v = std::clamp(4.0 * v, -kClipLevel, kClipLevel);
        idx = (idx + kRing - 1) % kRing;
        ring[idx] = v;
        ring[idx + kRing] = v;
    }
    ringIndex = idx;

    double y = 0.0;
    const double* window = ring + idx;
    for (int k = 0; k < 21; ++k) y += kFir[k] * window[k];
    if (std::fabs(y) < 1e-30) y = 0.0;

    return (1.0 - mix) * x + mix * y;
}

void Shaper::processPair(Shaper& left, Shaper& right, const double* xl, const double* xr,
                         const double* strength, double* yl, double* yr, int n) noexcept
{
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

    // Runs of samples with a strength above 0 go through the passes of runPair; the others pass
    // unchanged and leave the state alone.
    for (int i = 0; i < n;)
    {
        if (!(strength[i] > 0.0))
        {
            yl[i] = xl[i];
            yr[i] = xr[i];
            ++i;
            continue;
        }
        int end = i + 1;
        while (end < n && end - i < kPairRun && strength[end] > 0.0) ++end;
        runPair(left, right, xl + i, xr + i, strength + i, yl + i, yr + i, end - i);
        i = end;
    }
}

// runPair's values over one run, both channels side by side in vector slots. Every value is
// computed as the sample-by-sample form computes it (the filters' sums in the same order); the
// passes only let the processor work on several samples' sums at once. The sums here start from
// their first product instead of from 0 + that product: that can change only the sign of a sum
// that comes out zero, which the clip passes on and the decimation's products and sums carry only
// into the sign of a zero output, flushed to +0.
struct Shaper::PairRun
{
    static constexpr int kHistory = 5;  // earlier inputs the interpolation reads
    static constexpr int kEarlier = 20; // earlier oversampled values the decimation reads
    Double2 x[kPairRun], dries[kPairRun], wets[kPairRun];
    Double2 hist[kHistory + kPairRun];
    Double2 over[kEarlier + 4 * kPairRun]; // oversampled values, oldest first
    int idx;                               // the rings' position at the start
    // The settings follow from the strength alone, so the left cache serves both channels.
    double lastStrength, mix, gain;

    PairRun(const Shaper& left, const Shaper& right) noexcept
        : idx(left.ringIndex), lastStrength(left.lastStrength), mix(left.mix), gain(left.gain)
    {
        for (int k = 0; k < kHistory; ++k)
            hist[kHistory - 1 - k] = Double2{left.history[k], right.history[k]};
        for (int k = 0; k < kEarlier; ++k)
            over[kEarlier - 1 - k] = Double2{left.ring[idx + k], right.ring[idx + k]};
    }

    // The per-sample strength settings, the finite inputs and the gain-scaled history.
    void settingsPass(const double* xl, const double* xr, const double* strength, int n) noexcept
    {
        double last = lastStrength, m = mix, g = gain;
        double dry = 1.0 - m;
        for (int i = 0; i < n; ++i)
        {
            const double st = strength[i];
            if (st != last)
            {
                last = st;
                m = std::min(st / 0.2, 1.0);
                dry = 1.0 - m;
                g = gainForStrength(st);
            }
            Double2 v{xl[i], xr[i]};
            v = select(v - v == 0.0, v, Double2{}); // not finite -> 0 (inf - inf and NaN - NaN are NaN)
            x[i] = v;
            dries[i] = Double2(dry);
            wets[i] = Double2(m);
            hist[kHistory + i] = g * v;
        }
        lastStrength = last;
        mix = m;
        gain = g;
    }

    // Interpolation: four oversampled values per input, from the newest input and the five before.
    void interpolatePass(int n) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            const Double2* h = hist + kHistory + i; // h[-k]: the input k samples back
            for (int p = 0; p < 4; ++p)
            {
                Double2 v = tap(p) * h[0];
                for (int k = 1; p + 4 * k < 21; ++k) v += tap(p + 4 * k) * h[-k];
                over[kEarlier + 4 * i + p] = clipPair(4.0 * v);
            }
        }
    }

    // Output i from its decimated value y: flushed near 0, mixed with the dry input.
    void output(int i, Double2 y, double* yl, double* yr) const noexcept
    {
        y = select(abs2(y) < 1e-30, Double2{}, y);
        const Double2 out = dries[i] * x[i] + wets[i] * y;
        yl[i] = out[0];
        yr[i] = out[1];
    }

    // Decimation: 21 taps back from each input's newest oversampled value, four inputs at a time
    // (four independent sums keep the adder busy), then two, then one.
    void decimatePass(double* yl, double* yr, int n) const noexcept
    {
        int i = 0;
        for (; i + 4 <= n; i += 4)
        {
            const Double2* w0 = over + kEarlier + 4 * i + 3; // w0[-k]: window[k]
            const Double2 *w1 = w0 + 4, *w2 = w0 + 8, *w3 = w0 + 12;
            Double2 y0 = tap(0) * w0[0], y1 = tap(0) * w1[0], y2 = tap(0) * w2[0], y3 = tap(0) * w3[0];
#pragma GCC unroll 20
            for (int k = 1; k < 21; ++k)
            {
                y0 += tap(k) * w0[-k];
                y1 += tap(k) * w1[-k];
                y2 += tap(k) * w2[-k];
                y3 += tap(k) * w3[-k];
            }
            output(i, y0, yl, yr);
            output(i + 1, y1, yl, yr);
            output(i + 2, y2, yl, yr);
            output(i + 3, y3, yl, yr);
        }
        for (; i + 2 <= n; i += 2)
        {
            const Double2* w0 = over + kEarlier + 4 * i + 3; // w0[-k]: window[k]
            const Double2* w1 = w0 + 4;
            Double2 y0 = tap(0) * w0[0], y1 = tap(0) * w1[0];
            for (int k = 1; k < 21; ++k)
            {
                y0 += tap(k) * w0[-k];
                y1 += tap(k) * w1[-k];
            }
            output(i, y0, yl, yr);
            output(i + 1, y1, yl, yr);
        }
        for (; i < n; ++i)
        {
            const Double2* w = over + kEarlier + 4 * i + 3;
            Double2 y = tap(0) * w[0];
            for (int k = 1; k < 21; ++k) y += tap(k) * w[-k];
            output(i, y, yl, yr);
        }
    }

    // State back after n inputs: the six newest inputs, the ring as the sample-by-sample pushes
    // leave it, the settings.
    void store(Shaper& left, Shaper& right, int n) const noexcept
    {
        for (int k = 0; k < 6; ++k)
        {
            const Double2 h = hist[kHistory + n - 1 - k];
            left.history[k] = h[0];
            right.history[k] = h[1];
        }
        for (int t = std::max(0, 4 * n - kRing); t < 4 * n; ++t)
        {
            const int pos = (idx - 1 - t) & (kRing - 1);
            const Double2 v = over[kEarlier + t];
            left.ring[pos] = left.ring[pos + kRing] = v[0];
            right.ring[pos] = right.ring[pos + kRing] = v[1];
        }
        left.ringIndex = right.ringIndex = (idx - 4 * n) & (kRing - 1);
        left.lastStrength = right.lastStrength = lastStrength;
        left.mix = right.mix = mix;
        left.gain = right.gain = gain;
    }
};

void Shaper::runPair(Shaper& left, Shaper& right, const double* xl, const double* xr, const double* strength,
                     double* yl, double* yr, int n) noexcept
{
    // In passes over the run: the per-sample strength settings, the interpolation to four times
    // the rate with its clip, then the decimation filter.
    PairRun run(left, right);
    run.settingsPass(xl, xr, strength, n);
    run.interpolatePass(n);
    run.decimatePass(yl, yr, n);
    run.store(left, right, n);
}

void Shaper::reset() noexcept
{
    std::fill(std::begin(history), std::end(history), 0.0);
    std::fill(std::begin(ring), std::end(ring), 0.0);
    ringIndex = 0;
}

} // namespace aytumbo
