#pragma once

// MUTATE: a METAL material turned into a relative of itself, with values for nine of the METAL
// knobs. A pure function of its inputs: the same source, seed, amount and kind give the same
// result. Message thread; allocation-free.

#include "engine/metal/MetalMaterial.h"

#include <cstdint>

namespace aytumbo
{

// Kinds, in the order of the MUTATE menu.
enum MutationKind : int
{
    kMutateAny = 0,
    kMutateBrighter = 1,
    kMutateDarker = 2,
    kMutateShorter = 3,
    kMutateLonger = 4,
    kMutateWeirder = 5,
    kMutateCleaner = 6,
};

// The caller sets every knob from this record; a knob that was not re-rolled carries its
// neutral value (drop, rattle, drive, ring 0; ringHz 440 Hz; pitchRatio 1).
struct MaterialMutation
{
    MetalMaterial material;   // sanitised; ratio[0] 1, ratios rising by at least 0.3 %, largest amp 1
    float damping = 0.3f;     // "damping", 0..1
    float position = 0.5f;    // "position", 0.02..0.98
    float drop = 0.0f;        // "drop", semitones
    float rattle = 0.0f;      // "rattle", 0..1
    float drive = 0.0f;       // "drive", 0..1
    float ring = 0.0f;        // "ring", 0..1
    float ringHz = 440.0f;    // "ring_hz", Hz
    float hardness = 0.8f;    // "hardness", 0..1
    float pitchRatio = 1.0f;  // frequency ratio of a whole number of semitones, -12..12
};

// amount 0..1 scales how far the partials wander and how much the knobs move (a value that is
// not finite counts as 0); a kind outside 1..6 is kMutateAny.
MaterialMutation mutateMaterial(const MetalMaterial& source, uint32_t seed, float amount, int kind);

} // namespace aytumbo
