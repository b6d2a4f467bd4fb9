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
};

} // namespace aytumbo
