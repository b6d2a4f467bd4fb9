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
        if (object != nullptr) entries.push_back({timeMs, 0.0, std::move(object)});
    }

    // The same with the audio clock too: audioTime is the seconds of audio rendered so far.
    void retire(std::unique_ptr<T> object, uint32_t timeMs, double audioTime)
    {
        if (object != nullptr) entries.push_back({timeMs, audioTime, std::move(object)});
    }

    // Frees, from the front, every entry older than ageMs at `nowMs`. The difference is taken in
    // unsigned 32-bit arithmetic, so the counter's wrap after 49 days is harmless.
    void freeOlderThan(uint32_t nowMs, uint32_t ageMs)
    {
        while (!entries.empty() && uint32_t(nowMs - entries.front().timeMs) > ageMs) entries.pop_front();
    }

    // Frees, from the front, every entry older than ageMs of wall-clock time and more than
    // audioAge seconds of rendered audio: a voice lives a bounded time of audio, but a host may
    // stop rendering for longer than any wall-clock delay.
    void freeOlderThan(uint32_t nowMs, uint32_t ageMs, double audioNow, double audioAge)
    {
        while (!entries.empty() && uint32_t(nowMs - entries.front().timeMs) > ageMs &&
               audioNow - entries.front().audioTime > audioAge)
            entries.pop_front();
    }

    size_t size() const { return entries.size(); }

private:
    struct Entry
    {
        uint32_t timeMs;
        double audioTime; // seconds of audio rendered at retirement (0 when not given)
        std::unique_ptr<T> object;
    };
    std::deque<Entry> entries;
};
