#pragma once

// A bell-like sound of known partials, loaded onto METAL, and what the tests compare it by.

#include "analysis/DecayingSines.h"
#include "common/ProcessorHarness.h"
#include "common/Signal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace yourstest
{

// Three partials at 300, 816 and 1410 Hz (ratios 1, 2.72, 4.7), decaying over 1 to 2 s, after
// 0.1 s of a quiet hum the excerpt must skip.
constexpr double kBellRatios[] = {1.0, 2.72, 4.7};

inline std::vector<float> bell(double rate = 48000.0, double seconds = 3.0)
{
    return analysistest::sound(rate, seconds, {{300.0, 0.5, 2.0}, {816.0, 0.3, 1.5}, {1410.0, 0.2, 1.0}}, 0.1,
                               0.01);
}

inline bool sameMaterial(const aytumbo::MetalMaterial& a, const aytumbo::MetalMaterial& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Every corner plays Yours, with nothing but the modes: no noise, no drive, no pitch drop.
inline void plainYours(testproc::ProcessorHarness& h)
{
    for (const char* id : {"mat_a", "mat_b", "mat_c", "mat_d"}) h.set(id, 5.0f);
    h.set("noise", 0.0f);
    h.set("drive", 0.0f);
    h.set("drop", 0.0f);
    h.set("rattle", 0.0f);
    h.set("ring", 0.0f);
    h.set("damping", 0.0f);
    h.set("brightness", 1.0f);
}

// Level (dB) of the strongest bin within +-2 % of hz.
inline double levelNear(const std::vector<double>& spectrum, double hz, double rate, size_t fftSize)
{
    const auto bin = [&](double f) { return size_t(std::lround(f * double(fftSize) / rate)); };
    double best = 0.0;
    for (size_t b = bin(hz * 0.98); b <= bin(hz * 1.02) && b < spectrum.size(); ++b) best = std::max(best, spectrum[b]);
    return testsig::toDb(best + 1e-12);
}

} // namespace yourstest
