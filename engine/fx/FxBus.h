#pragma once

// The four shared send effects (Chorus, Tape Echo, Delay, Reverb), each fed by its own stereo send
// pair, with their returns added to the output. An effect runs while its send carries sound and
// for 4.5 s after send and output fell silent, then costs nothing until its send sounds again.
// The processor holds one FxBus by value; everything but construction and prepare runs on the
// audio thread.

#include "engine/fx/Chorus.h"
#include "engine/fx/DelayLine.h"
#include "engine/fx/FxParams.h"
#include "engine/reverb/Reverb.h"
#include "engine/fx/TapeEcho.h"

#include <cstdint>
#include <vector>

namespace aytumbo
{

// "Chorus", "Tape Echo", "Delay", "Reverb" for 0..3, "" otherwise.
const char* effectName(int index) noexcept;

struct FxBus
{
    FxBus() = default;

    // Sizes every effect for the rate and the scratch buffers for maxBlock samples, stops every
    // effect until its send sounds, and starts each effect on the current `params` without a glide
    // (call setParams with the current settings first). Allocates: not audio thread.
    void prepare(double sampleRate, int maxBlock);

    // Takes the block's settings (values are checked and clamped here). Once per block, before
    // process.
    void setParams(const FxParams& p) noexcept;

    // sendsL[i], sendsR[i]: the send pair of effect i, n samples; the Chorus, Delay and Reverb
    // overwrite theirs with their output. The returns are added to outL and outR. Before prepare
    // nothing is added. Allocates only when n exceeds every block size seen so far.
    void process(float* const sendsL[kNumSendEffects], float* const sendsR[kNumSendEffects], float* outL,
                 float* outR, int n) noexcept;

    // Clears every effect and returns the smoothed returns to their targets; every effect stops
    // until its send sounds. No allocation.
    void reset() noexcept;

    FxParams params;
    double sampleRate = 48000.0;
    Chorus chorus;
    DelayLine delayLeft, delayRight;
    Reverb reverb;
    TapeEcho tape;
    std::vector<float> scratchLeft, scratchRight; // the tape's output
    int32_t silentSamples[kNumSendEffects] = {};  // whole silent blocks counted since the last sound
    float returnLevel[kNumSendEffects] = {1.0f, 1.0f, 1.0f, 1.0f}; // smoothed returns
    float returnCoef = 0.00692019f;                                // 1 - exp(-1 / (0.003 sr)): 3 ms
    int32_t holdSamples = 216000;                                  // 4.5 s
    // The block's summed returns, checked before they reach the output.
    std::vector<float> returnLeft, returnRight;
    bool prepared = false;

private:
    void applySettings() noexcept;
    void resetEffect(int index) noexcept;
    int32_t holdFor(int index) const noexcept;
    void mixReturn(int index, const float* left, const float* right, int n) noexcept;
};

} // namespace aytumbo
