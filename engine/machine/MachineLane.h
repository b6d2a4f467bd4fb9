#pragma once

// The MACHINE lane: six voices in strict round robin, a sample-rate and bit crusher on their sum,
// and the "space" reverb that makes the lane stereo.

#include "engine/machine/MachineVoice.h"
#include "engine/machine/MachineVoices.h"
#include "engine/reverb/Reverb.h"

namespace aytumbo
{

struct MachineLane
{
    static constexpr int kVoices = 6;
    static constexpr int kChunk = 256; // render works in chunks of at most this many samples

    MachineLane();

    // Sets the lane's and every voice's rate, puts the voices to idle, prepares the space reverb
    // (allocates its buffers) and clears the crusher. Message thread, before processing starts.
    void prepare(double rate);

    // Per block, before rendering (audio thread). `crushAmount` is "m_crush"; the space settings
    // {mix 0.6 x "space", size "space_size", decay "space_decay", tone 0.6, predelay 0.05,
    // shimmer "shimmer"} go into `space` and the reverb's target. Values are clamped to 0..1
    // (NaN as 0).
    void setBlockSettings(float crushAmount, float spaceAmount, float spaceSize, float spaceDecay,
                          float shimmer) noexcept;

    // Starts the voice at `next` (whatever it is doing) and moves `next` on. `velocity` is the
    // note's velocity gain ("m_velocity" x v + 1 - "m_velocity"). Audio thread.
    void trigger(const MachineHit& hit, float velocity) noexcept;

    // Adds n samples of the lane into left and right. Audio thread, no allocation.
    void render(float* left, float* right, int n) noexcept;

    // Voices back to idle at the lane's rate, the reverb and the crusher cleared: after the lane's
    // output blew up. Audio thread.
    void reset() noexcept;

    double sampleRate = 48000.0;
    MachineVoice voices[kVoices];
    int next = 0;                                           // the voice the next trigger starts
    float crush = 0.0f;                                     // "m_crush", 0..1; 0 leaves the signal untouched
    ReverbParams space{0.0f, 0.6f, 0.5f, 0.6f, 0.1f, 0.0f}; // the lane's copy of the space settings
    Reverb spaceReverb;
    int tailCount = 0;      // samples the reverb has run since the space went to 0
    double held = 0.0;      // crusher: the value being held
    double holdPhase = 0.0; // crusher: 0..1, a new value is taken when it passes 1
    float scratch[2][kChunk] = {};
    MachineScratch voiceScratch; // the voices' work arrays
};

} // namespace aytumbo
