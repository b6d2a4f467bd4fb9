#pragma once

// The HIHAT lane's note record and the blend of its four corner sounds at the dot.

#include "engine/dsp/Dsp.h"

#include <cstdint>

namespace aytumbo
{

// One hat note. The defaults are the "Closed" sound, used to initialise voices and as the
// starting value of a blend.
struct HatHit
{
    float ratio = 1.0f;          // multiplier of the six oscillator frequencies (1 = the base set)
    float decay = 0.08f;         // seconds to fall 60 dB, 0.008..4 after blending
    float tone = 0.6f;           // 0..1, band-pass centre 3000..14000 Hz
    float metal = 0.7f;          // 0..1, share of the oscillators against the noise
    float sizzle = 0.0f;         // 0..1, depth of the noise flutter; also lengthens the decay
    float drive = 0.0f;          // 0..1, saturation amount (0 = none)
    float level = 0.8f;          // output level, 0..1
    uint32_t seed = 1;           // seed of the voice's noise and start phases
    const float* wave = nullptr; // 128-sample single-cycle frame played instead of squares, or null.
                                 // Must outlive the note (the shared wave families live forever).
};

constexpr int kHatCornerSoundCount = 6;

// Corner sound of a choice value of "h_mat_a".."h_mat_d": truncated, below 0 counts as 0 and
// above 5 as 5 (NaN as 0).
int hatCornerIndex(float choiceValue) noexcept;

// The six corner sounds: 0 "Closed", 1 "Pedal", 2 "Open", 3 "Sizzle", 4 "Shaker", 5 "Trash".
// The index is clamped to 0..5.
const HatHit& hatCornerSound(int index) noexcept;

// The parameter values a HIHAT hit is built from, named after their identifiers. The defaults are
// the knobs' defaults.
struct HatKnobs
{
    float h_mat_a = 0.0f; // corner sound choices, 0..5
    float h_mat_b = 1.0f;
    float h_mat_c = 2.0f;
    float h_mat_d = 3.0f;
    float h_tune = 0.0f;   // semitones, -24..24
    float h_decay = 0.08f; // seconds, 0.01..3; scales the blended decay against the "Closed" 0.08 s
    float h_tone = 0.6f;   // 0..1, shifts the blended tone (0.6 leaves it unchanged)
    float h_metal = 0.7f;  // 0..1, shifts the blended metal (0.7 leaves it unchanged)
    float h_sizzle = 0.0f; // 0..1, added to the blended sizzle
    float h_drive = 0.0f;  // 0..1, added to the blended drive
    float h_level = 0.7f;  // 0..1, the hit's level
};

// Builds a hit from the knobs at the position given by `weights` (hitWeights of the note's corner
// selector and the lane's dot). `note` is the MIDI note (84 plays the base set at tune 0), `seed`
// the hit's seed (nextHitSeed of the processor's generator), `wave` the frame of the Wave source or
// null. Ratios and times blend geometrically, amounts linearly. Audio thread, no allocation.
HatHit buildHatHit(const HatKnobs& knobs, const CornerWeights& weights, int note, uint32_t seed,
                   const float* wave) noexcept;

} // namespace aytumbo
