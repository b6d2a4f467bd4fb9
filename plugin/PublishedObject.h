#pragma once

#include "plugin/RenderedAudioClock.h"
#include "plugin/RetiredList.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

// An object the audio thread reads through an atomic pointer while the message thread owns it
// (a lane sample, the playable loaded sound). A replacement is published by atomic exchange
// first and the old object retired after, so a voice that loaded the old pointer keeps reading
// live memory until the retired list frees it. The owner's side is not thread-safe by itself:
// its callers hold the processor's content lock. The audio thread only calls read().
template <typename T>
class PublishedObject
{
public:
    // Any thread, audio thread included: the published object, or null.
    const T* read() const noexcept { return live.load(std::memory_order_acquire); }

    // Owner's side: the published object, for message-thread reads (null when none).
    const T* owned() const noexcept { return object.get(); }

    // Owner's side: publishes `next` (may be null for none) and retires the object it replaces
    // into `retired`, stamped with JUCE's millisecond counter and the rendered-audio clock.
    void publish(std::unique_ptr<T> next, RetiredList<T>& retired, const RenderedAudioClock& clock)
    {
        live.exchange(next.get(), std::memory_order_seq_cst);
        retired.retire(std::move(object), juce::Time::getMillisecondCounter(), clock.seconds());
        object = std::move(next);
    }

private:
    std::atomic<T*> live{nullptr};
    std::unique_ptr<T> object;
};

// Frees the entries of `retired` that are older than ageMs at nowMs (JUCE's millisecond counter)
// and than readSeconds of rendered audio plus the longest block: readSeconds is the longest a
// voice reads one object, and the block that was running at a retirement counts too. The
// processor's timer calls it; the content lock is held.
template <typename T>
void freeRetired(RetiredList<T>& retired, uint32_t nowMs, uint32_t ageMs, const RenderedAudioClock& clock,
                 double readSeconds)
{
    // The clock first: the longest block was stored before it, so the one read next covers the
    // block that was running at a retirement.
    const double audioNow = clock.seconds();
    const double audioAge = readSeconds + clock.longestBlock();
    retired.freeOlderThan(nowMs, ageMs, audioNow, audioAge);
}
