#pragma once

#include <cstdint>
#include <deque>
#include <memory>

// Objects the audio thread may still be reading after they were replaced (a sample, a playable
// sound). The owner publishes the new object by atomic exchange first, then retires the old one
// here; the processor's timer frees entries once they are old enough. Not thread-safe by itself:
// the processor guards it with its content lock.
template <typename T>
class RetiredList
{
public:
    // timeMs: JUCE's millisecond counter at the moment of retirement.
    void retire(std::unique_ptr<T> object, uint32_t timeMs)
    {
        if (object != nullptr) entries.push_back({timeMs, std::move(object)});
    }

    // Frees, from the front, every entry older than ageMs at `nowMs`. The difference is taken in
    // unsigned 32-bit arithmetic, so the counter's wrap after 49 days is harmless.
    void freeOlderThan(uint32_t nowMs, uint32_t ageMs)
    {
        while (!entries.empty() && uint32_t(nowMs - entries.front().timeMs) > ageMs) entries.pop_front();
    }

    size_t size() const { return entries.size(); }

private:
    struct Entry
    {
        uint32_t timeMs;
        std::unique_ptr<T> object;
    };
    std::deque<Entry> entries;
};
