#pragma once

// The HIHAT voice rendered plainly, one sample at a time, step by step as the sound is described:
// the yardstick for the voice's renderer, which runs its filters in chunks and drives two samples
// side by side. It takes over the state HatVoice::start sets up (clamped hit, start phases,
// per-note constants) and redoes only the rendering, with the scalar building blocks of
// engine/dsp/Dsp.h and the engine's order of arithmetic, so that the two agree to the bit.

#include "common/FastPathCheck.h"
#include "engine/hihat/HatVoice.h"

namespace hattest
{

struct HatReference
{
    aytumbo::HatVoice v; // the voice's state, stepped here (never through its own render)

    HatReference() = default;
    explicit HatReference(const aytumbo::HatVoice& started) : v(started) {}

    // One sample of the voice before its output gain.
    double step() noexcept;

    // Adds n samples into out (y rounded to float, then times the float gain); nothing once ended.
    void render(float* out, int n) noexcept;
};

// A HIHAT lane of reference voices: four in round robin, added in index order.
using HatReferenceLane = fastpath::RoundRobin<HatReference, 4>;

// A hit on such a lane at `rate`: below a choke of 0.999 the ringing voices fade 60 dB in
// 300^choke ms, then the next voice starts.
void triggerHat(HatReferenceLane& lane, double rate, const aytumbo::HatHit& hit, float velocity,
                float choke) noexcept;

} // namespace hattest
