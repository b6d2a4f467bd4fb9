#pragma once

// The GRIND stage of the stereo output: a soft saturation into the oversampled Shaper, then a
// darkening low-pass, all faded in by the amount. Bypassed (and free) while the amount rests at 0.

#include "engine/mix/Shaper.h"

namespace aytumbo
{

class Grind
{
public:
    // Rate in Hz; clears both Shapers and tone filters and sets the smoothed amount to 0.
    // Message thread (prepareToPlay).
    void prepare(double sampleRate) noexcept;

    // "grind" and "grind_tone", each clamped to 0..1 (NaN counts as 0). Audio thread, per block.
    void setTargets(float grind, float tone) noexcept;

    // In place on the stereo output (`right` may be null: left only). The amount ramps linearly
    // to the target across the block. Audio thread, no allocation.
    void process(float* left, float* right, int n) noexcept;

    double amount() const noexcept { return smoothedAmount; }

private:
    double sampleRate = 48000.0;
    double smoothedAmount = 0.0;
    float grindTarget = 0.0f;
    float toneTarget = 0.7f;
    Shaper shaperLeft, shaperRight;
    double lowLeft = 0.0, lowRight = 0.0; // tone-filter memories
    float poleTone = -1.0f;               // tone and rate the pole below was computed for
    double poleRate = 0.0;
    double tonePole = 0.0;
};

} // namespace aytumbo
