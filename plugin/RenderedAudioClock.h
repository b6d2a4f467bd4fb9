#pragma once

#include <atomic>

// Seconds of audio rendered since construction, and the longest block so far: the clock that
// retired objects are freed by besides wall-clock time. A voice lives a bounded time of audio,
// but a host may stop rendering for longer than any wall-clock delay while a voice still holds a
// pointer. The audio thread advances it; any thread reads it.
class RenderedAudioClock
{
public:
    // Audio thread, once per block of n samples at `rate` (Hz, finite and positive). The longest
    // block is stored before the clock, so a reader that sees a time also sees its block.
    void advance(int n, double rate) noexcept
    {
        const double seconds = double(n) / rate;
        if (seconds > longestBlockSeconds.load(std::memory_order_relaxed))
            longestBlockSeconds.store(seconds, std::memory_order_release);
        renderedSeconds.store(renderedSeconds.load(std::memory_order_relaxed) + seconds,
                              std::memory_order_release);
    }

    double seconds() const noexcept { return renderedSeconds.load(std::memory_order_acquire); }
    double longestBlock() const noexcept { return longestBlockSeconds.load(std::memory_order_acquire); }

private:
    std::atomic<double> renderedSeconds{0.0};     // audio rendered since construction
    std::atomic<double> longestBlockSeconds{0.0}; // the longest block rendered so far
};
