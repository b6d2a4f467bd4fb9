/*
 * Runs the clipper and the GRIND stage one sample at a time. ShaperReference scales each input by
 * a gain looked up from a strength table. It then oversamples four times through a polyphase FIR,
 * clips each oversampled value, filters back down with the same FIR and blends with the dry input.
 * GrindReference feeds a tenth of each channel through a tanh soft stage, that shaper and a
 * one-pole low-pass. Its amount ramps linearly to the block's target, and prepare resets all
 * state.
 */
#include "GrindReference.h"

#include "engine/dsp/Dsp.h"

#include <algorithm>
#include <cmath>

namespace grindref
{

namespace
{
// Symmetric, unity gain at DC.
constexpr double kFir[21] = {0.00261530901, 0.00252459504, -0.00333421823, -0.0153444562,  -0.0263660325,
                             -0.0225179463, 0.00939923074, 0.0714795821,   0.148742982,    0.213445174,
                             0.238711562,   0.213445174,   0.148742982,    0.0714795821,   0.00939923074,
                             -0.0225179463, -0.0263660325, -0.0153444562,  -0.00333421823, 0.00252459504,
                             0.00261530901};
constexpr double kStrength[12] = {0.0, 0.05, 0.1, 0.15, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.85, 1.0};
constexpr double kGain[12] = {1.0, 1.0, 1.012, 1.04, 1.096, 1.486, 2.536, 4.75, 8.78, 15.4, 30.7, 36.8};
constexpr double kClip = 0.15133795227097765;

// The breakpoint table, interpolated on a log scale of the gain.
double gainFor(double s)
{
    if (s <= 0.05) return 1.0;
    if (s >= 1.0) return 36.8;
    // s is above kStrength[1] and below 1.0, so the search starts at 1 and stops by index 10.
    int f = 1;
    while (s > kStrength[f + 1]) ++f;
    const double t = (s - kStrength[f]) / (kStrength[f + 1] - kStrength[f]);
    const double la = std::log(kGain[f]), lb = std::log(kGain[f + 1]);
    // Example: s 0.25 gives f 4 and t 0.5, so the gain is sqrt(1.096 * 1.486), about 1.276.
    return std::exp(la + (lb - la) * t);
}
} // namespace

double ShaperReference::process(double x, double strength)
{
    // NaN, zero and negative strengths return x and leave the state untouched.
    if (!(strength > 0.0)) return x;
    if (!std::isfinite(x)) x = 0.0;
    // lastStrength starts at -1, so the first call always computes mix and gain.
    if (strength != lastStrength)
    {
        lastStrength = strength;
        mix = std::min(strength / 0.2, 1.0);
        gain = gainFor(strength);
    }

    std::copy_backward(history, history + 5, history + 6);
    history[0] = gain * x;
    for (int phase = 0; phase < 4; ++phase)
    {
        double v = 0.0;
        // Phase 0 reads six history taps and the other phases read five; the factor 4 restores the
        // gain lost by zero-stuffing.
        for (int k = 0; phase + 4 * k < 21; ++k) v += kFir[phase + 4 * k] * history[k];
        std::copy_backward(over, over + 20, over + 21);
        over[0] = std::clamp(4.0 * v, -kClip, kClip);
    }

    double y = 0.0;
    // Runs once per input sample over the 21 newest oversampled values, which decimates by four.
    for (int k = 0; k < 21; ++k) y += kFir[k] * over[k];
    if (std::fabs(y) < 1e-30) y = 0.0;
    return (1.0 - mix) * x + mix * y;
}

void GrindReference::prepare(double rate)
{
    sampleRate = rate;
    shaper[0] = shaper[1] = ShaperReference{};
    low[0] = low[1] = 0.0;
    amount = 0.0;
}

void GrindReference::process(float* left, float* right, int n, float grind, float tone)
{
    // Bypasses only once the amount has already ramped down.
    if (grind <= 0.0f && amount < 0.0001)
    {
        amount = 0.0;
        return;
    }
    // Tone 0 puts the corner at 700 Hz, and tone 1 puts it at 19.6 kHz.
    const double pole = std::exp(-aytumbo::kTwoPi * 700.0 * std::pow(28.0, double(tone)) / sampleRate);
    const double step = (double(grind) - amount) / double(std::max(n, 1));
    float* channels[2] = {left, right};
    for (int i = 0; i < n; ++i)
    {
        amount += step;
        const double e = amount;
        for (int ch = 0; ch < (right != nullptr ? 2 : 1); ++ch)
        {
            float& sample = channels[ch][i];
            // Soft saturation of a tenth of the signal, the clipper, the darkening low-pass.
            const double h = 0.1 * (std::isfinite(sample) ? double(sample) : 0.0);
            const double s = aytumbo::tanhPade(h * (3.0 * e + 1.0) / 0.3);
            const double r = shaper[ch].process((1.0 - e) * h + 0.3 * e * s, 0.6 * e * std::sqrt(e));
            // At e 0 the coefficient is 1, so r passes through unfiltered.
            low[ch] += (r - low[ch]) * (1.0 - pole * e);
            if (std::fabs(low[ch]) < 1e-30) low[ch] = 0.0;
            sample = float(low[ch] / 0.1 / (1.0 + 0.8 * e));
        }
    }
    // Landing exactly on the target keeps rounding in the ramp from drifting.
    amount = double(grind);
}

} // namespace grindref
