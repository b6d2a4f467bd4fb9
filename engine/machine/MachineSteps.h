#pragma once

// The first two steps of rendering MACHINE voices together (see engine/machine/MachineVoices.h).

#include "engine/machine/MachineVoices.h"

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

// A voice's slots in the filter bank, by texture (-1: the voice does not play the texture).
struct MachineSlots
{
    int slot[kMachineTextures];
    int steam; // its place among the Steam voices (rows steamNoise, steamMod), -1: none
};

// Step one for voices voice[0..count-1] (count 1 or 2), the voices at slots slot..slot+count-1
// of the step: their control work and their textures' filter inputs and coefficients for m
// samples, into their rows (the coefficients only with coefficientRows; without, the bank takes
// them from the filters, which requires that no voice of the step sweeps). length[k] receives the samples
// voice k plays: fewer than m when its decay ends in the step; its rows after that hold zeros and the last
// coefficients, so the filters run on finite values. Two voices draw their noise in one loop so that their
// noise generators' chains overlap. Audio thread.
void machineVoiceInputs(MachineVoice* const* voice, const MachineSlots* slots, MachineScratch& s, int slot,
                        int count, int m, bool coefficientRows, int* length) noexcept;

// A filter of the bank: the voice's Svf (its memories s1, s2 and its k are read and written
// back; g and a come from the rows). Its band-pass output goes into the output rows, its low-pass
// output into the lowOutput rows.
struct MachineBankSlot
{
    Svf* filter;
};

// Step two: bank slots 0..count-1 over m samples, from the input rows into the output and
// lowOutput rows. A slot beyond an odd count must hold finite values in its input and coefficient
// rows. Along with them run Grind's second filters highPass[0..highPassCount-1] (high-pass, fixed
// coefficients; filter k fed by bank slot k's band output, into the highPass rows) and Steam's 9 Hz
// low-passes of the voices steam[0..steamCount-1] (steamNoise rows in, steamMod rows out; a slot beyond an
// odd count must hold a finite value in its steamNoise row). Without coefficientRows the
// filters keep the g and a they hold (no voice sweeps) and the g and a rows are not read.
void runMachineBank(const MachineBankSlot* slots, int count, Svf* const* highPass, int highPassCount,
                    MachineVoice* const* steam, int steamCount, MachineScratch& s, int m,
                    bool coefficientRows) noexcept;

} // namespace aytumbo
