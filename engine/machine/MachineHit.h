#pragma once

// The MACHINE lane's note record and the builder that fills it from the lane's parameters.

#include "engine/dsp/Dsp.h"
#include "engine/waves/LaneNames.h"

#include <cstdint>

namespace aytumbo
{

// Material indices of a corner ("m_mat_a".."m_mat_d"); names are machineMaterialName.
enum MachineMaterial : int32_t
{
    kMachineSteam = 0,
    kMachineGrind = 1,
    kMachinePulse = 2,
    kMachineSqueal = 3,
    kMachineFromFile = 4,
    kMachineFirstFamily = 5, // materials 5..20 are the wave families 0..15 of materialWaves()
    kMachineLastMaterial = kNumMachineMaterials - 1
};

// One MACHINE note. Pointers are borrowed: the frames must outlive every voice that plays the hit
// (the bank waves and the families live as long as the processor; the file frames are the buffer
// that was active at the note, which the double buffer keeps until the next load).
struct MachineHit
{
    int32_t mat[4]{kMachineSteam, kMachineGrind, kMachinePulse, kMachineSqueal}; // corners A..D, 0..20
    float x = 0.0f, y = 0.0f;                                                    // position on the pad, 0..1
    const float* fileFrames = nullptr;            // frame sequence of "From file", 128 samples per frame
    int32_t fileFrameCount = 0;                   // frames in that sequence (0: a sine instead)
    float scanFrom = 0.0f, scanTo = 0.0f;         // frame positions scanned over the decay time
    const float* bank = nullptr;                  // wave families: 16 families x bankFrames frames x 128
    int32_t bankFrames = 0;                       // frames per family (16 with materialWaves())
    float bankScanFrom = 0.0f, bankScanTo = 0.0f; // frame positions within a family
    float spread = 0.0f;                          // 0..1, level of two detuned copies of the wave part
    float fold = 0.0f;                            // 0..1, sine fold amount
    float hz = 220.0f;                            // base frequency, Hz
    float attack = 0.0f;                          // 0..1: attack time 0.5 ms x 1000^attack
    float decay = 0.4f;                           // 60 dB decay time, s; also the scan and sweep time
    float tone = 0.5f;                            // 0..1: filter frequency 150 x 80^tone Hz
    float rate = 0.4f;                            // 0..1: texture rate 2 x 100^rate Hz
    float sweep = 0.0f;                           // pitch sweep, -1..1, in units of 3 octaves over the decay
    float level = 0.8f;                           // output level
    uint32_t seed = 1;                            // noise seed
};

// Raw values of the MACHINE parameters a hit reads, named after their identifiers. Choices and
// integers arrive as the float the parameter holds ("m_mat_a" 4.0 = "From file"). The defaults are
// the parameters' defaults.
struct MachineKnobs
{
    float m_mat_a = 0.0f, m_mat_b = 1.0f, m_mat_c = 2.0f, m_mat_d = 3.0f; // 0..20
    float m_wave = 40.0f;  // 0..94 bank wave, 95 the frames loaded from a file
    float m_scan = 0.0f;   // -1..1
    float m_spread = 0.0f; // 0..1
    float m_fold = 0.0f;   // 0..1
    float m_tune = 0.0f;   // semitones, -36..36
    float m_attack = 0.0f; // 0..1
    float m_decay = 0.35f; // seconds, 0.02..4
    float m_tone = 0.55f;  // 0..1
    float m_rate = 0.5f;   // 0..1
    float m_sweep = 0.0f;  // -1..1
    float m_level = 0.6f;  // 0..1
};

// The hit of a MACHINE note (60 plays 220 Hz at tune 0) at the position `weights` gives
// (hitWeights of the note's corner selector and the lane's dot). `seed` is the hit's seed
// (nextHitSeed of the processor's generator). `bankWaves` are the 95 normalised bank waves
// (95 x 128, buildNormalisedWaves), `families` the materialWaves() data (16 x 16 x 128), and
// `fileFrames` / `fileFrameCount` the active buffer of frames loaded from a file (count 0 when
// none is loaded: "m_wave" 95 then plays the bank wave 94 sequence). Audio thread, no allocation.
MachineHit buildMachineHit(const MachineKnobs& knobs, const CornerWeights& weights, int note, uint32_t seed,
                           const float* bankWaves, const float* families, const float* fileFrames,
                           int fileFrameCount) noexcept;

} // namespace aytumbo
