#pragma once

// Test sounds for the frame cutter: periodic shapes, noise and silence, as mono float samples.

#include <cmath>
#include <cstdint>
#include <vector>

namespace wavetest
{

constexpr double kTwoPi = 6.283185307179586;

// A rising saw from -peak to +peak at hz (phase 0 at sample 0 is -peak).
inline std::vector<float> saw(double hz, double seconds, double rate = 48000.0, double peak = 1.0)
{
    std::vector<float> x(size_t(seconds * rate));
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double phase = double(i) * hz / rate;
        x[i] = float(peak * (2.0 * (phase - std::floor(phase)) - 1.0));
    }
    return x;
}

inline std::vector<float> sine(double hz, double seconds, double rate = 48000.0, double peak = 1.0)
{
    std::vector<float> x(size_t(seconds * rate));
    for (size_t i = 0; i < x.size(); ++i) x[i] = float(peak * std::sin(kTwoPi * hz * double(i) / rate));
    return x;
}

// Uniform white noise in -peak..peak from a fixed seed.
inline std::vector<float> noise(double seconds, double rate = 48000.0, double peak = 1.0, uint32_t seed = 7)
{
    std::vector<float> x(size_t(seconds * rate));
    for (auto& v : x)
    {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        v = float(peak * (double(seed) / 2147483647.5 - 1.0));
    }
    return x;
}

inline std::vector<float> joined(std::vector<float> a, const std::vector<float>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace wavetest
