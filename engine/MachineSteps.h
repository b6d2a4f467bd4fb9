#pragma once

// The first two steps of rendering MACHINE voices together (see engine/MachineVoices.h).

#include "engine/MachineVoices.h"

namespace aytumbo
{

enum MachineTexture : int
{
    kTextureSteam = 0,
    kTextureGrind = 1,
    kTexturePulse = 2,
    kTextureSqueal = 3,
    kTextureWave = 4,
};

// A voice's lanes in the filter bank, by texture (-1: the voice does not play the texture).
struct MachineLanes
{
    int lane[kMachineTextures];
};

// Step one for voice `v`, the voice at `slot` of the step: its control work and its textures'
// filter inputs and coefficients for m samples, into its rows. Returns the samples it plays: fewer
// than m when its decay ends in the step; its rows after that hold zeros and the last
// coefficients, so the filters run on finite values. Audio thread.
int machineVoiceInputs(MachineVoice& v, const MachineLanes& lanes, MachineScratch& s, int slot,
                       int m) noexcept;

// A filter of the bank: the voice's Svf (its memories s1, s2 and its k are read and written
// back; g and a come from the rows) and which output the texture takes.
struct MachineBankLane
{
    Svf* filter;
    bool lowPass; // the low-pass output, else the band-pass
};

// Step two: bank lanes 0..count-1 over m samples, from the input rows into the output rows. A lane
// beyond an odd count must hold finite values in its input and coefficient rows.
void runMachineBank(const MachineBankLane* lanes, int count, MachineScratch& s, int m) noexcept;

// Grind's second filters (high-pass, fixed coefficients), filters[k] fed by bank lane k.
void runMachineGrindHighPass(Svf* const* filters, int count, MachineScratch& s, int m) noexcept;

} // namespace aytumbo
