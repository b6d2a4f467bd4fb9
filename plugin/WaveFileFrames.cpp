/*
 * Implements the double buffer: install clamps incoming samples into `pending`, and publishPending
 * copies them into the inactive buffer only when quiet finds that buffer unused for kQuietSeconds
 * on the audio clock. The audio thread keeps those use stamps current through beginBlock,
 * noteReading and endBlock.
 */
#include "plugin/WaveFileFrames.h"

#include "engine/dsp/Finite.h"
#include "library/state/StateSections.h"

#include <algorithm>
#include <cmath>

namespace aytumbo
{

namespace
{
// 64 frames x 128 samples = 8192 floats per buffer, allocated in the constructor so the audio
// thread never allocates.
constexpr size_t kBufferSamples = size_t(WaveFileFrames::kMaxFrames) * WaveFileFrames::kFrameSamples;
} // namespace

WaveFileFrames::WaveFileFrames()
{
    for (auto& b : buffers) b.assign(kBufferSamples, 0.0f);
    pending.assign(kBufferSamples, 0.0f);
}

WaveFileFrames::Frames WaveFileFrames::beginBlock() noexcept
{
    // `reading` brackets the load of `published` and the stamp; quiet refuses while it is set, so
    // a publish cannot target a buffer whose stamp has not landed yet.
    reading.store(true);
    const int32_t state = published.load();
    // Decoding the packed word: 65 gives buffer 1 with 32 frames.
    const int buffer = int(state & 1);
    const int n = int(state >> 1);
    if (n > 0)
    {
        lastUse[buffer].store(clock.load());
        readInBlock[buffer] = true;
    }
    reading.store(false);
    return {n > 0 ? buffers[buffer].data() : nullptr, n};
}

void WaveFileFrames::noteReading(const float* frames) noexcept
{
    for (int b = 0; b < 2; ++b)
        if (frames == buffers[b].data()) readInBlock[b] = true;
}

void WaveFileFrames::endBlock(double seconds) noexcept
{
    const double now = clock.load() + seconds;
    clock.store(now);
    for (int b = 0; b < 2; ++b)
    {
        // Stamped with the clock after this block, so the quiet interval starts once the block's
        // last read is done.
        if (readInBlock[b]) lastUse[b].store(now);
        readInBlock[b] = false;
    }
}

void WaveFileFrames::forgetUse() noexcept
{
    for (auto& stamp : lastUse) stamp.store(-1.0);
}

bool WaveFileFrames::quiet(int buffer) const noexcept
{
    if (reading.load()) return false;
    const double last = lastUse[buffer].load();
    // For example, last use at 2.0 s with the clock at 7.0 s gives 5.0 s, which counts as quiet.
    return last < 0.0 || clock.load() - last >= kQuietSeconds;
}

bool WaveFileFrames::install(const float* frames, size_t samplesHeld, int frameCount,
                             const juce::String& name, const juce::String& path, double hz)
{
    // Only whole frames count: 5000 samples held give 39 frames, and a frameCount of 32 then caps
    // it at 32.
    const int n = std::min({int(samplesHeld / kFrameSamples), frameCount, kMaxFrames});
    if (frames == nullptr || n <= 0) return false;
    // The audio thread plays these as they are: nothing but finite, bounded samples gets there.
    std::transform(frames, frames + size_t(n) * kFrameSamples, pending.data(),
                   [](float v) { return clampedOr(v, -kMaxWaveSample, kMaxWaveSample, 0.0f); });
    pendingCount = n;
    fileName = name;
    filePath = path;
    baseHz = std::max(finiteOr(hz, 0.0), 0.0);
    return publishPending();
}

void WaveFileFrames::forget()
{
    // Keeps the active bit and sets the count to 0, so the next beginBlock hands the audio thread
    // no frames.
    published.store(published.load() & 1);
    pendingCount = 0;
    fileName.clear();
    filePath.clear();
    baseHz = 0.0;
}

bool WaveFileFrames::publishPending()
{
    if (pendingCount <= 0 || !quiet(1 - active())) return false;
    publish();
    return true;
}

void WaveFileFrames::publish()
{
    const int target = 1 - active();
    std::copy_n(pending.data(), size_t(pendingCount) * kFrameSamples, buffers[target].data());
    // Index in bit 0 and count above it: target 1 with 32 frames stores 65.
    published.store(int32_t(target) | int32_t(pendingCount) << 1);
    pendingCount = 0;
}

int WaveFileFrames::shownCount() const
{
    return pendingCount > 0 ? pendingCount : count();
}

const float* WaveFileFrames::shownFrames() const
{
    return pendingCount > 0 ? pending.data() : buffers[active()].data();
}

} // namespace aytumbo
