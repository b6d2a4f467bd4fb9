#pragma once

// A METAL material from the harmonics of a single-cycle wave, spread inharmonically like a
// stiff string. Message thread (when the Yours source changes); allocation-free.

#include "engine/metal/MetalMaterial.h"

#include <cstdint>

namespace aytumbo
{

// One harmonic of a wave: its number (1 = the fundamental) and its DFT magnitude.
struct WaveHarmonic
{
    int32_t number = 0;
    float magnitude = 0.0f;
};

// Up to 12 strongest harmonics (at least 0.004 of the strongest) of `wave` (length samples, one
// cycle) become modes sorted by harmonic number: ratio n sqrt(1 + B n^2) relative to the lowest
// taken harmonic, B = 0.06 stretch^2 (stretch 0..1), decay (n0 / n)^0.45, amplitude
// sqrt(magnitude / strongest). Unused slots continue at x1.07 with decay 0.1 and amplitude 0.
// A silent, empty or too short wave gives the Bar material.
MetalMaterial materialFromWave(const float* wave, int length, float stretch);

} // namespace aytumbo
