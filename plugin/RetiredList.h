#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>

// Objects the audio thread may still be reading after they were replaced (a sample, a playable
// sound). The owner publishes the new object by atomic exchange first, then retires the old one
// here; the processor's timer frees entries once they are old enough and no voice can read them,
// in any order. Not thread-safe by itself: the processor guards it with its content lock.
template <typename T>
class RetiredList
{
public:
    // timeMs: JUCE's millisecond counter at the moment of retirement; block: the audio thread's
    // block count read after the replacement was published (VoiceHolds).
    void retire(std::unique_ptr<T> object, uint32_t timeMs, uint64_t block = 0)
    {
        if (object != nullptr) entries.push_back({timeMs, block, std::move(object)});
    }

    // Frees every entry older than ageMs at `nowMs` for which unread(block, object) is true,
    // wherever it stands in the list. The age is taken in unsigned 32-bit arithmetic, so the
    // counter's wrap after 49 days is harmless.
    template <typename Unread>
    void freeOlderThan(uint32_t nowMs, uint32_t ageMs, Unread&& unread)
    {
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [&](const Entry& e) {
                                         return uint32_t(nowMs - e.timeMs) > ageMs &&
                                                unread(e.block, *e.object);
                                     }),
                      entries.end());
    }

    // The same for objects nothing reads any more.
    void freeOlderThan(uint32_t nowMs, uint32_t ageMs)
    {
        freeOlderThan(nowMs, ageMs, [](uint64_t, const T&) { return true; });
    }

    size_t size() const { return entries.size(); }

private:
    struct Entry
    {
        uint32_t timeMs;
        uint64_t block;
        std::unique_ptr<T> object;
    };
    std::deque<Entry> entries;
};
