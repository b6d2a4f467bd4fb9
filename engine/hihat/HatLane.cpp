/*
 * Passes rate, reset and rendering on to the four voices, and starts each hit on the next voice in
 * turn after any choke has shortened the ringing ones.
 */
#include "engine/hihat/HatLane.h"

#include "engine/dsp/SampleRate.h"

#include <algorithm>
#include <cmath>

namespace aytumbo
{

void HatLane::prepare(double rate) noexcept
{
    sampleRate = validRate(rate);
    for (HatVoice& v : voices) v.prepare(sampleRate);
}

void HatLane::reset() noexcept
{
    for (HatVoice& v : voices) v.reset();
}

void HatLane::render(float* buffer, int n) noexcept
{
    for (HatVoice& v : voices) v.render(buffer, n);
}

void HatLane::trigger(const HatHit& hit, float velocity, float choke) noexcept
{
    if (choke < 0.999f) // false for NaN: no choke
    {
        // Choke 0 gives a 1 ms fade, 0.5 about 17 ms and 0.99 about 283 ms.
        const double ms = std::pow(300.0, std::clamp(double(choke), 0.0, 1.0));
        const double coeff = t60Coeff(std::max(ms / 1000.0, 0.0005), sampleRate);
        for (HatVoice& v : voices)
            if (v.active) v.chokeCoeff = coeff;
    }
    // The choke is applied before the start, which resets the new voice's choke, so the new hit
    // rings unchoked.
    voices[next].start(hit, velocity);
    next = (next + 1) % kVoices;
}

} // namespace aytumbo
