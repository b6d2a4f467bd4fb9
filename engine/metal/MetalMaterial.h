#pragma once

// The modal description a METAL hit strikes: twelve modes, each a frequency ratio over the base
// frequency, a relative decay and a relative amplitude. Shared by the built-in materials, the
// materials made from a wave or a loaded sound, and their mutations.

#include <cstdint>

namespace aytumbo
{

constexpr int kMetalModes = 12;

// Material indices of the corner choices "mat_a".."mat_d".
enum MetalMaterialType : int
{
    kMaterialBar = 0,
    kMaterialPlate = 1,
    kMaterialPipe = 2,
    kMaterialBell = 3,
    kMaterialScrap = 4,
    kMaterialYours = 5,
};

// 38 floats in this order. A value-initialised material is all zero.
struct MetalMaterial
{
    float ratio[kMetalModes]{};    // mode frequency / base frequency
    float decayMul[kMetalModes]{}; // relative decay time of each mode
    float amp[kMetalModes]{};      // relative amplitude; the voice reads a value <= 0 as 1
    float baseHz = 0.0f;           // base frequency of an analysed sound, Hz (0 for built-ins)
    float baseDecay = 0.0f;        // decay of an analysed sound, s (0 for built-ins)
};

// Built-in material: 0 Bar, 1 Plate, 2 Pipe, 3 Bell; any other type is Scrap, random ratios
// drawn from `seed`. Allocation-free; safe on any thread.
MetalMaterial makeMaterial(int type, uint32_t seed) noexcept;

// A material fit for the audio thread: a non-finite value takes Bar's value, ratios are at
// least 1e-3, decay factors at least 0, amplitudes within 0..1. Materials read from files or
// mutated are not checked elsewhere, so every material passes here before a voice strikes it.
MetalMaterial sanitiseMaterial(const MetalMaterial& m) noexcept;

} // namespace aytumbo
