#pragma once

// A METAL material from a recorded sound: its strongest partials, their levels and decays,
// found by a short-time spectral analysis. Message thread (when a sound is loaded); it
// allocates and takes a few milliseconds, so it never runs in the audio callback.

#include "engine/metal/MetalMaterial.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace aytumbo
{

// Analysis frames: 4096-point FFT (2048 magnitude bins kept), hop 1024 samples.
constexpr int kAnalysisFftSize = 4096;
constexpr int kAnalysisBins = kAnalysisFftSize / 2;
constexpr int kAnalysisHop = 1024;

struct MaterialAnalysis
{
    MetalMaterial material;  // sanitised; the Bar material when no partial was found
    int32_t partialCount = 0; // partials found, 0..12; 0 means the sound is of no use
    float onsetSeconds = 0.0f; // position of the onset in the analysed sound, s
};

// One local maximum of the summed spectrum.
struct SpectralPeak
{
    float hz = 0.0f;        // refined by a parabola through the log magnitudes of three bins
    float magnitude = 0.0f; // summed magnitude at its bin
    int32_t bin = 0;
};

// Index of the first sample louder than 5 % of the loudest one, 0 for an empty or silent
// sound. Non-finite samples count as silence.
size_t onsetIndex(const std::vector<float>& samples);

// Analyses at most maxSeconds of the mono sound from its onset: up to 12 partials between minHz
// and maxHz become the modes (ratios over the lowest partial, decays relative to the longest,
// amplitudes as the square root of the relative magnitude); baseHz is the lowest partial and
// baseDecay the longest decay (s). Sounds shorter than one frame, silent ones and ones without a
// partial in the band give partialCount 0. Non-finite samples count as silence; sample rates
// that are not finite and positive are refused (partialCount 0).
MaterialAnalysis materialFromSound(const std::vector<float>& samples, double sampleRate, float minHz,
                                   float maxHz, float maxSeconds);

} // namespace aytumbo
