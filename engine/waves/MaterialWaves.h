#pragma once

// Generated single-cycle frame sets for the wavetable sounds, and the frame normaliser they share
// with the bank waves and the frames cut from a sound file.

#include "engine/waves/WaveBank.h"

#include <cstdint>
#include <vector>

namespace aytumbo
{

constexpr int kMaterialFamilyCount = 16;
constexpr int kMaterialFrameCount = 16;
// Loudness the frame sets are brought to (RMS of a peak-1 frame).
constexpr float kFrameTargetRms = 0.62f;

// 16 families x 16 frames x 128 samples: sample l of frame j of family f is at
// (f * 16 + j) * 128 + l. Family f is the MACHINE material 5 + f ("Saw Rip" .. "Stack").
using MaterialWaves = std::vector<float>;

// The process-wide families, built on the first call (thread-safe one-time initialisation; the
// processor's constructor makes that first call on the message thread). Read-only afterwards, so
// the audio thread reads it without locks; lives until the module unloads.
const MaterialWaves& materialWaves();

// Frame `frame` of family `family` of materialWaves(), both clamped to 0..15.
const float* materialFrame(int family, int frame);

// A fresh build of the 16 families (what materialWaves() holds). Message thread; allocates.
MaterialWaves buildMaterialWaves();

// One sample of shape type 0..15 (any other type: sin(2 pi phase)) at `phase` (cycles, taken
// modulo 1), with shape amount `shape` and `variation` (both 0..1 in the families) and `seed`
// (the "Noise Shards" steps). Always finite: non-finite inputs give 0, and the step counts that
// shrink to nothing for shapes far above 1 stay at one step (see the .cpp).
double waveShape(int type, double phase, double shape, double variation, uint32_t seed) noexcept;

// Normalises 128 samples in place: removes the mean, scales to peak 1, then, if the RMS is below
// `targetRms`, drives the frame through tanh(d x) / tanh(d) (d up to 4) to bring the RMS up to the
// target while the peak stays 1. A frame that is silent after the mean is removed stays all
// zeros. Non-finite samples count as 0.
void normaliseFrame(float* frame, float targetRms) noexcept;

// The 95 bank waves, each passed through normaliseFrame with target 0.62: wave k at
// k * 128 .. k * 128 + 127. Held by the processor, built once in its constructor.
using NormalisedWaves = std::vector<float>;

NormalisedWaves buildNormalisedWaves(const WaveBank& bank);

} // namespace aytumbo
