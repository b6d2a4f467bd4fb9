#pragma once

// Synthetic sounds for the analysis tests: sums of exponentially decaying sines whose
// frequencies, levels and decays are known.

#include <cmath>
#include <vector>

namespace analysistest
{

struct Sine
{
    double hz;
    double level;     // initial amplitude
    double t60 = 0.0; // seconds to fall 60 dB; 0 = does not decay
};

// `seconds` of the sines at `rate`, after `leadIn` seconds of a quiet sine at `leadLevel`.
inline std::vector<float> sound(double rate, double seconds, const std::vector<Sine>& sines, double leadIn = 0.0,
                                double leadLevel = 0.0)
{
    constexpr double kTwoPiD = 6.283185307179586476925;
    const size_t lead = size_t(std::lround(leadIn * rate));
    std::vector<float> x(lead + size_t(std::lround(seconds * rate)), 0.0f);
    for (size_t i = 0; i < lead; ++i) x[i] = float(leadLevel * std::sin(kTwoPiD * 97.0 * double(i) / rate));
    for (size_t i = lead; i < x.size(); ++i)
    {
        const double t = double(i - lead) / rate;
        double v = 0.0;
        for (const Sine& s : sines)
        {
            const double envelope = s.t60 > 0.0 ? std::pow(10.0, -3.0 * t / s.t60) : 1.0;
            // Cosine phase: every partial starts at its full level, so the onset is the first sample.
            v += s.level * envelope * std::cos(kTwoPiD * s.hz * t);
        }
        x[i] = float(v);
    }
    return x;
}

} // namespace analysistest
