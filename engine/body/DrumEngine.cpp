#include "engine/body/DrumEngine.h"

#include "engine/dsp/Finite.h"
#include "engine/dsp/SampleRate.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace aytumbo
{

DrumEngine::DrumEngine(double rate, std::function<double()> randomSource)
    : sampleRate(validRate(rate)), random(std::move(randomSource))
{
    for (DrumVoice& v : voices) v.setRate(sampleRate);
}

void DrumEngine::post(const DrumMessage& message) noexcept
{
    std::lock_guard<std::mutex> lock(queueLock);
    const int w = writeIndex.load(std::memory_order_relaxed); // only writers store it, under the lock
    const int next = (w + 1) % kQueueSize;
    // Acquire pairs with render's release of readIndex: the slot is no longer being read.
    if (next == readIndex.load(std::memory_order_acquire)) return;
    ring[w] = message;
    writeIndex.store(next, std::memory_order_release);
}

void DrumEngine::drainQueue() noexcept
{
    int r = readIndex.load(std::memory_order_relaxed);
    const int w = writeIndex.load(std::memory_order_acquire);
    while (r != w)
    {
        const DrumMessage& m = ring[r];
        if (m.type == DrumMessage::kNote)
        {
            insertPending(m);
        }
        else if (m.type == DrumMessage::kKill)
        {
            pendingCount = 0;
            for (DrumVoice& v : voices) v.active = false;
        }
        r = (r + 1) % kQueueSize;
    }
    readIndex.store(r, std::memory_order_release);
}

void DrumEngine::insertPending(const DrumMessage& note) noexcept
{
    if (pendingCount >= kPendingSize) return;
    // After every pending note of an equal or earlier time, so equal times keep arrival order.
    // A non-finite time sorts as 0 (the block start), like its sample position.
    const double t = finiteOr(note.time, 0.0);
    int at = pendingCount;
    while (at > 0)
    {
        const double other = finiteOr(pending[at - 1].time, 0.0);
        if (other <= t) break;
        pending[at] = pending[at - 1];
        --at;
    }
    pending[at] = note;
    ++pendingCount;
}

int DrumEngine::samplePosition(double time, double blockTime, int n) const noexcept
{
    // round((time - blockTime) sr), halves up, limited to 0..n: before the block means its first
    // sample, n or later means not in this block. A non-finite position becomes 0 explicitly;
    // casting it would be undefined.
    const double s = std::floor((time - blockTime) * sampleRate + 0.5);
    return int(clampedOr(s, 0.0, double(n), 0.0));
}

void DrumEngine::startNote(const DrumHit& hit) noexcept
{
    for (DrumVoice& v : voices)
        if (v.active && !v.releasing) v.beginRelease();

    int chosen = -1;
    for (int i = 0; i < kVoiceCount && chosen < 0; ++i)
        if (!voices[i].active) chosen = i;
    if (chosen < 0)
    {
        chosen = 0;
        for (int i = 1; i < kVoiceCount; ++i)
            if (voices[i].fade < voices[chosen].fade) chosen = i;
    }

    const double u = random ? random() : 0.5;
    voices[chosen].start(hit, u);
}

void DrumEngine::render(float* out, int n, double blockTime) noexcept
{
    drainQueue();
    if (out == nullptr || n <= 0) return;

    int p = 0;
    for (;;)
    {
        int e = n;
        if (pendingCount > 0)
        {
            const int s = samplePosition(pending[0].time, blockTime, n);
            if (s < n) e = std::max(s, p);
        }

        for (DrumVoice& v : voices) v.render(out, p, e);
        if (e >= n) break;

        while (pendingCount > 0 && samplePosition(pending[0].time, blockTime, n) <= e)
        {
            const DrumHit hit = pending[0].hit;
            std::move(pending + 1, pending + pendingCount, pending);
            --pendingCount;
            startNote(hit);
        }
        p = e;
    }
}

} // namespace aytumbo
