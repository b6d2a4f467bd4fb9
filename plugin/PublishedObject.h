#pragma once

#include "plugin/RetiredList.h"
#include "plugin/VoiceHolds.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <vector>

// An object the audio thread reads through an atomic pointer while the message thread owns it
// (a lane sample, the playable loaded sound). A replacement is published by atomic exchange
// first and the old object retired after, so a voice that loaded the old pointer keeps reading
// live memory until the retired list frees it. The owner's side is not thread-safe by itself:
// its callers hold the processor's content lock. The audio thread only calls read().
template <typename T>
class PublishedObject
{
public:
    // Any thread, audio thread included: the published object, or null. Sequentially consistent,
    // so a block that began after a retirement was stamped (VoiceHolds) sees the replacement.
    const T* read() const noexcept { return live.load(std::memory_order_seq_cst); }

    // Owner's side: the published object, for message-thread reads (null when none).
    const T* owned() const noexcept { return object.get(); }

    // Owner's side: publishes `next` (may be null for none) and retires the object it replaces
    // into `retired`, stamped with JUCE's millisecond counter and the audio thread's block count.
    void publish(std::unique_ptr<T> next, RetiredList<T>& retired, const VoiceHolds& holds)
    {
        live.exchange(next.get(), std::memory_order_seq_cst);
        retired.retire(std::move(object), juce::Time::getMillisecondCounter(), holds.blockCount());
        object = std::move(next);
    }

private:
    std::atomic<T*> live{nullptr};
    std::unique_ptr<T> object;
};

// The address a voice holds of an object: the object itself, or a vector's first element.
template <typename T>
const void* heldAddress(const T& object) noexcept
{
    return &object;
}
template <typename F>
const void* heldAddress(const std::vector<F>& samples) noexcept
{
    return samples.data();
}

// Frees the entries of `retired` that are older than ageMs at nowMs (JUCE's millisecond counter)
// and that no voice can read (VoiceHolds), whether or not audio renders. The processor's timer
// calls it; the content lock is held.
template <typename T>
void freeRetired(RetiredList<T>& retired, uint32_t nowMs, uint32_t ageMs, const VoiceHolds& holds)
{
    const VoiceHolds::Snapshot seen = holds.snapshot();
    retired.freeOlderThan(nowMs, ageMs,
                          [&seen](uint64_t block, const T& object)
                          { return seen.unread(block, heldAddress(object)); });
}
