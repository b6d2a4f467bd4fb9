#include "engine/metal/MetalLane.h"

namespace aytumbo
{

void MetalLane::prepare(double sr) noexcept
{
    for (MetalVoice& v : voices) v.prepare(sr);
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

namespace
{
// Two voices whose blocks are one chunk each and that play three groups of modes run their
// resonators side by side.
bool pairable(const MetalVoice& v, int n) noexcept
{
    return v.oneChunk(n) && v.modeGroups() == 3;
}

// Renders a and then b into buffer, their modes run side by side.
void renderPair(MetalVoice& a, MetalVoice& b, float* buffer, int n) noexcept
{
    constexpr int kMax = MetalVoice::kMaxChunk;
    float ea[kMax], da[kMax], ma[kMax], eb[kMax], db[kMax], mb[kMax];
    const bool excitedA = a.excite(ea, da, n);
    const bool excitedB = b.excite(eb, db, n);
    MetalVoice::runModesPair(a, excitedA ? ea : nullptr, ma, b, excitedB ? eb : nullptr, mb, n);
    a.shape(ma, da, buffer, n);
    a.checkEnd();
    b.shape(mb, db, buffer, n);
    b.checkEnd();
}
} // namespace

void MetalLane::render(float* buffer, int n) noexcept
{
    if (buffer == nullptr || n <= 0) return;
    // Each voice adds its whole block before the next one, in index order (idle voices add
    // nothing), so pairing two voices keeps every sample's sum in the same order.
    MetalVoice* waiting = nullptr; // a pairable voice not yet rendered
    for (MetalVoice& v : voices)
    {
        if (!v.active) continue;
        if (pairable(v, n))
        {
            if (waiting == nullptr)
                waiting = &v;
            else
            {
                renderPair(*waiting, v, buffer, n);
                waiting = nullptr;
            }
            continue;
        }
        if (waiting != nullptr) waiting->render(buffer, n);
        waiting = nullptr;
        v.render(buffer, n);
    }
    if (waiting != nullptr) waiting->render(buffer, n);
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
