#pragma once

// The note record of the METAL lane and the builder that fills it from the lane's parameters.

#include "engine/dsp/Dsp.h"
#include "engine/metal/MetalMaterial.h"

#include <cstdint>

namespace aytumbo
{

struct MetalHit
{
    int32_t mat[4]{kMaterialBar, kMaterialPlate, kMaterialPipe, kMaterialBell}; // corners A..D
    float x = 0.0f, y = 0.0f;                                                   // position on the pad, 0..1
    int32_t seed = 1;                     // seed of Scrap and of the voice's noise
    const MetalMaterial* yours = nullptr; // the Yours material; must outlive the trigger call only
    float hz = 220.0f;                    // base frequency, Hz
    float decay = 0.8f;                   // decay time of the base mode, s
    float damping = 0.6f;                 // 0..1, how much faster higher modes decay
    float position = 0.3f;                // 0..1, strike position
    float brightness = 0.7f;              // 0..1
    float drop = 0.0f;                    // initial pitch offset, semitones, gliding to 0
    float hardness = 0.7f;                // 0..1, shortens the strike
    float noise = 0.0f;                   // level of the noise burst
    float noise_len = 0.01f;              // length of the noise burst, s
    float rattle = 0.0f;                  // 0..1, rattle density (0 = none)
    float rattle_time = 0.25f;            // end of the rattle, s
    const float* through = nullptr;       // loaded sound at the current sample rate, or null
    int32_t throughLength = 0;            // its length, samples
    float throughLevel = 0.0f;            // share of the sound fed into the modes
    float dry = 0.0f;                     // share of the sound passed straight out
    float ring = 0.0f;                    // ring-modulation amount 0..1
    float ring_hz = 440.0f;               // ring-modulation frequency, Hz
    float drive = 0.0f;                   // fold drive 0..1
    float level = 0.8f;                   // output level
};

// Raw values of the METAL parameters a hit reads, named after their identifiers. Choices and
// integers arrive as the float the parameter holds ("mat_a" 5.0 = Yours). Defaults are the
// parameters' defaults.
struct MetalKnobs
{
    float source = 0.0f; // 0 "Plindor wave", 1 "Loaded sound"
    float mat_a = 0.0f, mat_b = 1.0f, mat_c = 4.0f, mat_d = 5.0f;
    float tune = 0.0f; // semitones
    float decay = 0.9f;
    float damping = 0.45f;
    float position = 0.3f;
    float brightness = 0.75f;
    float drop = 0.0f;
    float seed = 7.0f;
    float hardness = 0.8f;
    float noise = 0.1f;
    float noise_len = 0.01f;
    float rattle = 0.0f;
    float rattle_time = 0.3f;
    float through = 0.0f;
    float dry = 0.0f;
    float ring = 0.0f;
    float ring_hz = 440.0f;
    float drive = 0.1f;
    float level = 0.8f;
};

// The hit of a METAL note (72 plays at the tuned pitch) at the position the caller chose with
// `hitWeights` (dot or corner). `yours` is the block's Yours copy (may be null). `playable` and
// `playableLength` are the loaded sound at the current rate (null when there is none); it is
// passed through only with "source" = 1 and a non-zero "through" or "dry". Audio thread.
MetalHit buildMetalHit(const MetalKnobs& p, const CornerWeights& weights, int note,
                       const MetalMaterial* yours, const float* playable, int playableLength) noexcept;

} // namespace aytumbo
