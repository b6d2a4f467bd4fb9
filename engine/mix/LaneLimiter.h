#pragma once

// Peak limiter each lane passes before the mix: instant attack, exponential release.

namespace aytumbo
{

struct LaneLimiter
{
    float ceiling = 1.0f;   // peak ceiling (linear)
    float release = 0.999f; // per-sample release factor; 80 ms time constant once prepared
    float gain = 1.0f;      // current gain

    // Ceiling 1, gain 1, release time constant 80 ms at the rate (floored at 1000 Hz).
    void prepare(double sampleRate) noexcept;

    // In place; with two buffers the channels share one gain (the louder one limits both).
    // `right` may be null. Audio thread, no allocation.
    void process(float* left, float* right, int n) noexcept;

    // limiters[k]->process(left[k], right[k], n) for k = 0..count-1 (count at most kMaxLanes).
    // The limiters whose gain has to be followed sample by sample run in one loop, so their
    // chains of dependent steps overlap. Audio thread, no allocation.
    static constexpr int kMaxLanes = 5;
    static void processLanes(LaneLimiter* const* limiters, float* const* left, float* const* right, int count,
                             int n) noexcept;

private:
    // The block where nothing reaches the ceiling and the gain rests: true when it was handled.
    bool processResting(float* left, float* right, int n) noexcept;
};

} // namespace aytumbo
