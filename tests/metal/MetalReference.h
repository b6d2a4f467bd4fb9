#pragma once

// The METAL voice rendered plainly, one sample at a time, step by step as the sound is described:
// the yardstick for the voice's renderer, which runs four modes per vector, two voices' modes side
// by side in a lane, and its output stage four samples at a time. It takes over the state
// MetalVoice::start sets up (blended material, mode tuning) and retunes through MetalVoice::tune,
// both plain per-note work; the rendering is redone here with the scalar building blocks of
// engine/dsp/Dsp.h in the engine's order of arithmetic, so that the two agree to the bit.

#include "common/FastPathCheck.h"
#include "engine/metal/MetalVoice.h"

namespace metaltest
{

struct MetalReference
{
    aytumbo::MetalVoice v; // the voice's state, stepped here (never through its own render)

    MetalReference() = default;
    explicit MetalReference(const aytumbo::MetalVoice& started) : v(started) {}

    // One sample of the voice as it is added to the lane buffer.
    float step() noexcept;

    // Adds n samples into out, then ends the voice if it has been quiet long enough after every
    // excitation (looked at once per call, as a block ends). Nothing while idle.
    void render(float* out, int n) noexcept;
};

// The reference of a voice started with `hit` at `rate`.
MetalReference startedMetal(const aytumbo::MetalHit& hit, float velocity, double rate) noexcept;

// A METAL lane of reference voices: six in round robin, each adding its block in index order.
using MetalReferenceLane = fastpath::RoundRobin<MetalReference, 6>;

} // namespace metaltest
