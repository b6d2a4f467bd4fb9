#pragma once

// Oversampled hard clipper: gain from a breakpoint table, 4x interpolation, clip, decimate, mix
// with the dry input. Audio thread; no allocation.
//
// STAND-IN: the BODY growl needs this unit before the GRIND stage's own Shaper lands. When both
// are merged, the GRIND stage's engine/Shaper.h replaces this file.

#include <algorithm>
#include <cmath>

namespace aytumbo
{

class Shaper
{
public:
    // One sample in, one out. strength 0..1; at or below 0 the input passes and no state moves.
    double process(double x, double strength) noexcept
    {
        if (!(strength > 0.0)) return x;
        if (strength != lastStrength) setStrength(strength);

        for (int i = 5; i > 0; --i) history[i] = history[i - 1];
        history[0] = gain * x;

        for (int p = 0; p < 4; ++p)
        {
            double v = 0.0;
            for (int k = 0; p + 4 * k < kTaps; ++k) v += kFir[p + 4 * k] * history[k];
            v = std::clamp(4.0 * v, -kClip, kClip);
            ringIndex = (ringIndex + 31) % 32;
            ring[ringIndex] = ring[ringIndex + 32] = v;
        }

        double y = 0.0;
        for (int k = 0; k < kTaps; ++k) y += kFir[k] * ring[ringIndex + k];
        if (std::fabs(y) < 1e-30) y = 0.0;
        return (1.0 - mix) * x + mix * y;
    }

    // Clears the signal memory; the cached strength, mix and gain stay.
    void reset() noexcept
    {
        std::fill(std::begin(history), std::end(history), 0.0);
        std::fill(std::begin(ring), std::end(ring), 0.0);
        ringIndex = 0;
    }

private:
    static constexpr int kTaps = 21;
    static constexpr double kClip = 0.15133795227097765;
    // Symmetric low-pass FIR, unity gain at DC.
    static constexpr double kFir[kTaps] = {
        0.00261530901,  0.00252459504, -0.00333421823, -0.0153444562, -0.0263660325, -0.0225179463,
        0.00939923074,  0.0714795821,  0.148742982,    0.213445174,   0.238711562,   0.213445174,
        0.148742982,    0.0714795821,  0.00939923074,  -0.0225179463, -0.0263660325, -0.0153444562,
        -0.00333421823, 0.00252459504, 0.00261530901};

    void setStrength(double s) noexcept
    {
        static constexpr double kStrength[12] = {0, 0.05, 0.1, 0.15, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.85, 1};
        static constexpr double kGain[12] = {1,     1,    1.012, 1.04, 1.096, 1.486,
                                             2.536, 4.75, 8.78,  15.4, 30.7,  36.8};
        lastStrength = s;
        mix = std::min(s / 0.2, 1.0);
        if (s >= 1.0)
        {
            gain = 36.8;
            return;
        }
        int f = 0;
        while (f < 10 && s > kStrength[f + 1]) ++f;
        const double t = (s - kStrength[f]) / (kStrength[f + 1] - kStrength[f]);
        gain = std::exp(std::log(kGain[f]) + (std::log(kGain[f + 1]) - std::log(kGain[f])) * t);
    }

    double history[6] = {};
    double ring[64] = {};
    int ringIndex = 0;
    double lastStrength = -1.0;
    double mix = 0.0;
    double gain = 1.0;
};

} // namespace aytumbo
