#pragma once

// The MACHINE voice rendered plainly, one sample at a time, texture by texture as the sound is
// described: the yardstick for the lane's renderer, which splits each step of 32 samples into
// control work, texture inputs and a bank of filters running side by side across voices. It takes
// over the state MachineVoice::start sets up (blend weights, envelopes, filter tuning) and redoes
// the rendering with the scalar building blocks of engine/dsp/Dsp.h and the engine's order of
// arithmetic, so that the two agree to the bit.

#include "common/FastPathCheck.h"
#include "engine/machine/MachineVoice.h"

namespace machinetest
{

struct MachineReference
{
    aytumbo::MachineVoice v; // the voice's state, stepped here (never through its own render)

    MachineReference() = default;
    explicit MachineReference(const aytumbo::MachineVoice& started) : v(started) {}

    // One sample of the voice at its envelope and gain; 0 and the voice ended when its decay falls
    // below -80 dB (that sample no longer sounds).
    double step() noexcept;

    // Adds n samples into out (each sum rounded to float); nothing once ended.
    void render(float* out, int n) noexcept;
};

// The reference of a voice started with `hit` at `rate`.
MachineReference startedMachine(const aytumbo::MachineHit& hit, float velocity, double rate) noexcept;

// The voices' sum of a MACHINE lane: six reference voices in round robin, added in index order.
using MachineReferenceLane = fastpath::RoundRobin<MachineReference, 6>;

} // namespace machinetest
