#pragma once

// The SNARE voice rendered plainly, one sample at a time, step by step as the sound is described:
// the yardstick for the lane's renderer, which runs up to four voices side by side in vector
// lanes. It takes over the state SnareVoice::start sets up (clamped hit, envelopes, per-note
// constants) and redoes only the rendering, with the scalar building blocks of engine/dsp/Dsp.h
// and the engine's order of arithmetic, so that the two agree to the bit.

#include "common/FastPathCheck.h"
#include "engine/snare/SnareVoice.h"

namespace snaretest
{

struct SnareReference
{
    aytumbo::SnareVoice v; // the voice's state, stepped here (never through its own render)

    SnareReference() = default;
    explicit SnareReference(const aytumbo::SnareVoice& started) : v(started) {}

    // One sample of the voice at its output gain, before it is rounded to float.
    double step() noexcept;

    // Adds n samples into out, each rounded to float as it is added; nothing once stopped.
    void render(float* out, int n) noexcept;
};

// The reference of a voice started with `hit` at `rate`.
SnareReference startedSnare(const aytumbo::SnareHit& hit, float velocity, double rate) noexcept;

// The dry sum of a SNARE lane: four reference voices in round robin, added in index order.
using SnareReferenceLane = fastpath::RoundRobin<SnareReference, 4>;

} // namespace snaretest
