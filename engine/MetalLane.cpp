/*
 * Runs a round-robin pool of kVoices MetalVoices that all add into one buffer. trigger restarts
 * the slot after the last one used, wrapping around, and render runs every voice. reset keeps the
 * rate that prepare read back from the first voice.
 */
#include "engine/MetalLane.h"

namespace aytumbo
{

void MetalLane::prepare(double sr) noexcept
{
    for (MetalVoice& v : voices) v.setSampleRate(sr);
    sampleRate = voices[0].sampleRate; // the voices' checked rate
    dropThroughSound();
}

void MetalLane::dropThroughSound() noexcept
{
    for (MetalVoice& v : voices) v.dropThroughSound();
}

void MetalLane::trigger(const MetalHit& hit, float velocity) noexcept
{
    voices[next].start(hit, velocity);
    next = (next + 1) % kVoices;
}

void MetalLane::render(float* buffer, int n) noexcept
{
    for (MetalVoice& v : voices) v.render(buffer, n);
}

void MetalLane::reset() noexcept
{
    for (MetalVoice& v : voices)
    {
        v = MetalVoice{};
        v.sampleRate = sampleRate;
    }
}

} // namespace aytumbo
