#pragma once

// One channel of the tempo delay: a ring of at least 2^18 samples and at least the 48 kHz ring's
// length in time (a power of two, sized by prepare), with recirculation through a soft limit,
// smoothed feedback and mix, and a 20 ms smoothstep crossfade between read positions whenever the
// time changes (no pitch sweep, no click).

#include <cstdint>
#include <vector>

namespace aytumbo
{

struct DelayLine
{
    // The ring at 48 kHz and below: 2^18 samples, 5461 ms at 48 kHz.
    static constexpr int32_t kBaseSize = 1 << 18;

    // Samples in the ring at `sampleRate` (checked by validRate): the smallest power of two that
    // holds kBaseSize samples and kBaseSize samples at 48 kHz's length in time.
    static int32_t ringSizeFor(double sampleRate) noexcept;

    // Sizes the ring for the rate and zeroes it; mix 1, feedback 0, delay one second. Allocates:
    // not audio thread.
    void prepare(double sampleRate);

    // Ring zeroed, write positions to 0. No allocation.
    void clear() noexcept;

    // Delay time in ms, cut to maxMs; a non-finite or negative time counts as 0. The sounding delay
    // is delay + 1 samples (the read happens before the write).
    void setTimeMs(double ms) noexcept;

    // Feedback gain 0..0.99 (more is cut to 0.99, NaN counts as 0).
    void setFeedback(float f) noexcept;

    // Puts delay, feedback and mix on their targets at once, ending any crossfade. For a fresh
    // start (prepare), when there is nothing to glide from.
    void snap() noexcept;

    // In place on n samples. Audio thread. Before prepare the signal passes unchanged.
    void process(float* io, int n) noexcept;

    // Largest of the delays in play (current, crossfade target, requested), in samples.
    int32_t longestDelay() const noexcept;

    std::vector<float> buffer; // size samples after prepare
    int32_t size = kBaseSize;  // samples in the ring, a power of two
    int32_t mask = kBaseSize - 1;
    // Longest delay in samples. A delay of `size` would read the slot written last (the mask wraps
    // it to 0) and sound one sample after the input instead of a ring's length later.
    int32_t maxDelay = kBaseSize - 1;
    float sampleRate = 48000.0f;
    float samplesPerMs = 48.0f;
    float smoothCoef = 0.00692019f;     // 1 - exp(-1 / (0.003 sr)): 3 ms
    float mixTarget = 1.0f, mix = 1.0f; // wet share
    float feedbackTarget = 0.0f, feedback = 0.0f;
    double maxMs = 262143984.0 / 48000.0; // the ring's length in ms (size - 0.016 samples)
    double timeMs = 1000.0;
    int32_t delay = 48000, nextDelay = 48000, targetDelay = 48000; // samples
    bool fading = false;
    float fade = 0.0f;              // 0..1 through a crossfade
    float fadeStep = 1.0f / 960.0f; // 1 / (0.02 sr): 20 ms crossfades
    int32_t lastWrite = 0;          // slot written last
    int32_t write = 0;              // slot written next
};

} // namespace aytumbo
