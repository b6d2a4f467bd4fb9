/*
 * Keeps a fixed ring of voices. trigger may first choke every sounding voice, then restarts the
 * voice at `next` and advances it modulo kVoices. render adds each voice into the caller's buffer.
 */
#include "engine/sample/SamplePlayer.h"

#include "engine/dsp/SampleRate.h"

#include <cmath>

namespace aytumbo
{

void SamplePlayer::prepare(double rate) noexcept
{
    sampleRate = validRate(rate);
    for (SampleVoice& v : voices) v.prepare(sampleRate);
    reset();
}

void SamplePlayer::reset() noexcept
{
    for (SampleVoice& v : voices) v.reset();
}

void SamplePlayer::trigger(const SampleHit& hit, float velocityGain, double chokeSeconds) noexcept
{
    if (chokeSeconds >= 0.0) // false for NaN: no choke
        for (SampleVoice& v : voices)
            if (v.active) v.chokeIn(chokeSeconds);

    voices[next].start(hit, velocityGain);
    // After voice 7, next wraps back to 0.
    next = (next + 1) % kVoices;
}

void SamplePlayer::render(float* out, int n) noexcept
{
    for (SampleVoice& v : voices) v.render(out, n);
}

} // namespace aytumbo
