#pragma once

// One SNARE hit: the sound of a note, built from the four corner sounds at the lane's dot.

#include "engine/dsp/Dsp.h"

#include <cstdint>

namespace aytumbo
{

struct SnareHit
{
    float hz = 185.0f;           // first partial, Hz
    float body = 0.6f;           // 0..1, level of the partials
    float bodyDecay = 0.2f;      // 60 dB decay of the first partial, s (0.02..2)
    float punch = 0.4f;          // 0..1, pitch drop depth in octaves
    float snap = 0.5f;           // 0..1, level of the snap click
    float wires = 0.7f;          // 0..1, level of the noise
    float length = 0.6f;         // 60 dB decay of the wires, s (0.04..5)
    float tone = 0.55f;          // 0..1, noise brightness
    float buzz = 0.3f;           // 0..1, coupling of the wires to the partials
    float drive = 0.0f;          // 0..1
    float level = 0.8f;          // output level
    uint32_t seed = 1;           // noise seed
    const float* wave = nullptr; // 128-sample single-cycle frame played instead of sines, or null
};

constexpr int kSnareMaterialCount = 6;

// Corner sound of a material index 0..5 (Classic, Fat, Piccolo, Industrial, Trash, Brush); other
// indices are clamped. Level 0.8, seed 1, no wave.
SnareHit snareMaterial(int index) noexcept;

// Material index of a corner parameter value: its integer part, 0..5 (NaN counts as 0).
int snareMaterialIndex(float value) noexcept;

// Parameter values the hit builder reads, named after their parameter identifiers; the defaults
// are the parameters' defaults. The processor fills it once per note.
struct SnareKnobs
{
    float s_mat_a = 0.0f, s_mat_b = 1.0f, s_mat_c = 2.0f, s_mat_d = 3.0f; // material choices
    float s_tune = 0.0f;                                                  // semitones, -24..24
    float s_body = 0.6f;       // amount knobs shift the blend: knob + blend - default
    float s_body_decay = 0.2f; // s, scales the blended body decay by knob / 0.2
    float s_punch = 0.4f;
    float s_snap = 0.5f;
    float s_wires = 0.7f;
    float s_length = 0.6f; // s, scales the blended wires length by knob / 0.6
    float s_tone = 0.55f;
    float s_buzz = 0.3f;
    float s_drive = 0.0f; // added to the blended drive
    float s_level = 0.8f;
};

// The hit of a note at the corner weights `weights` (hitWeights of the note's corner selector and the
// lane's dot). `seed` is the processor's nextHitSeed(rngState); `wave` is frame 8 of the chosen
// MaterialWaves family when the lane's source is Wave, else null. Audio thread, no allocation.
SnareHit buildSnareHit(const SnareKnobs& knobs, const CornerWeights& weights, int note, uint32_t seed,
                       const float* wave) noexcept;

} // namespace aytumbo
