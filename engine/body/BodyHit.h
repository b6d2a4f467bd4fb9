#pragma once

// The BODY note record and how it becomes one DrumHit: each corner's drum type is voiced with
// the lane's knobs, then the four corners are blended at the dot. Audio thread; no allocation.

#include "engine/body/DrumHit.h"
#include "engine/dsp/Dsp.h"

#include <cstdint>

namespace aytumbo
{

struct BodyHit
{
    int32_t mat[4] = {0, 1, 2, 5}; // drum type of corners A..D, 0..6 (Kick, Snare, Low Tom, Rim)
    float x = 0.0f, y = 0.0f;      // position 0..1
    float tune = 0.0f;             // semitones relative to the type's frequency
    float decay = 0.5f;            // the BODY knobs, raw parameter values
    float tone = 0.5f;
    float fm = 1.0f;
    float punch = 1.0f;
    float noise = 1.0f;
    float drive = 0.0f;
    float level = 0.8f;
    const float* wave = nullptr; // single-cycle frame of the Wave source, or null
};

// The parameter values the BODY hit builder reads, named after their parameters.
struct BodyKnobs
{
    float b_mat_a = 0.0f, b_mat_b = 1.0f, b_mat_c = 2.0f, b_mat_d = 5.0f; // choice indices
    float b_tune = 0.0f;                                                  // semitones, -24..24
    float b_decay = 0.5f, b_tone = 0.5f;
    float b_fm = 1.0f, b_punch = 1.0f, b_noise = 1.0f; // 0..2
    float b_drive = 0.0f, b_level = 0.8f;
};

// Builds the note record. weights: hitWeights(corner, dotX, dotY) of the note's corner selector
// (the position is read back from them). note: MIDI note (36 plays the types at their own
// pitch). waveFrame: frame 8 of the chosen MaterialWaves family when "b_source" is Wave, else
// null; it must stay valid while the hit sounds.
BodyHit buildBodyHit(const BodyKnobs& knobs, const CornerWeights& weights, int note,
                    const float* waveFrame) noexcept;

// One corner's sound: drum type `type` voiced with the record's knobs at velocity 0..1.
DrumHit cornerDrumHit(int type, const BodyHit& hit, double velocity) noexcept;

// The four corners blended at (hit.x, hit.y): frequencies and times geometrically, amounts
// linearly, choices from the heaviest corner (ties to the earlier). wave = hit.wave.
DrumHit blendBodyHit(const BodyHit& hit, double velocity) noexcept;

} // namespace aytumbo
