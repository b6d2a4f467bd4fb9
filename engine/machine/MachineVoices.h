#pragma once

// The MACHINE voices of a lane rendered together, kMachineBatch samples at a time, in three
// steps. First each voice runs its control work (attack and decay, the sweep and filter tuning
// every 16 samples, the scan positions) and the inputs of its textures (noise in the order the
// textures draw it, phases, frame reads, folds); two voices draw their noise in one loop, so that
// the noise generators' chains overlap. Then the textures' state-variable filters of all the
// voices run side by side, one filter per vector slot: the filters' feedback is the long chain of
// dependent steps in a voice, and side by side those chains overlap; without a sweep in the step
// their coefficients stay in registers. Last each voice
// sums its textures in their fixed order and adds the result to the output, voice after voice.
// Every voice does the arithmetic it would do alone, in the same order, so the samples are the
// same to the bit.

#include "engine/dsp/Dsp.h"
#include "engine/machine/MachineVoice.h"

namespace aytumbo
{

constexpr int kMachineBatch = 32;    // samples per step
constexpr int kMachineMaxVoices = 6; // voices rendered together at most (the lane's six)
constexpr int kMachineTextures = 5;  // Steam, Grind, Pulse, Squeal and the wave part, in sum order
// Filters side by side at most: one per texture of every voice, rounded up to whole vectors.
constexpr int kMachineFilterSlots = kMachineMaxVoices * kMachineTextures + 2;

// Work arrays of one step. Rows of the filter bank are indexed [sample][slot] so that two slots
// load as one vector.
struct MachineScratch
{
    using Rows = double[kMachineBatch][kMachineFilterSlots];

    alignas(16) Rows input; // each filter's input (the bank leaves it: Pulse's sum reads its clicks)
    alignas(16) Rows g;     // its coefficients g and a at each sample
    alignas(16) Rows a;
    alignas(16) Rows output;                                       // its band-pass output
    alignas(16) Rows lowOutput;                                    // its low-pass output
    alignas(16) double highPass[kMachineBatch][kMachineMaxVoices]; // Grind's second filter, per Grind slot
    alignas(16) double steamNoise[kMachineBatch]
                                 [kMachineMaxVoices]; // per Steam voice: noise into its 9 Hz low-pass
    alignas(16) double steamMod[kMachineBatch][kMachineMaxVoices]; // and 2 x its output + 0.7
    // Per voice: what its control work hands its textures.
    double level[kMachineMaxVoices][kMachineBatch];    // attack or decay envelope
    double sweep[kMachineMaxVoices][kMachineBatch];    // pitch factor of the sweep
    double scan[kMachineMaxVoices][kMachineBatch];     // "From file" frame position
    double bankScan[kMachineMaxVoices][kMachineBatch]; // family frame position
    double noise[kMachineMaxVoices][3][kMachineBatch]; // Grind pitch and input, Squeal
};

// Adds n samples of each active voice among voices[0..count-1] into `out` (mono), in list order,
// exactly as calling render on each in turn does; a voice that ends is made inactive (its other
// fields then hold nothing of use: start sets them all). Null and inactive voices add nothing.
// Audio thread, no allocation.
void renderMachineVoices(MachineVoice* const* voices, int count, float* out, int n,
                         MachineScratch& scratch) noexcept;

// Filter coefficient g of a frequency, held between the voice's 20 Hz floor and 0.45 sr.
inline double machineFilterCoeff(double hz, double sampleRate) noexcept
{
    return std::tan(kPi * std::clamp(hz, 20.0, 0.45 * sampleRate) / sampleRate);
}

inline void setMachineFilter(Svf& f, double g, double k) noexcept
{
    f.g = g;
    f.k = k;
    f.a = 1.0 / ((g + k) * g + 1.0);
}

} // namespace aytumbo
