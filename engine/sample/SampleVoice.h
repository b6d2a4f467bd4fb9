#pragma once

// One voice of a sample player: reads its sample at a pitch ratio with linear interpolation,
// then a tone filter (one-pole low-pass or high-pass), optional saturation, a decay envelope and
// an optional choke fade. Audio thread only; never allocates.

#include "engine/sample/SampleHit.h"

#include <cstdint>

namespace aytumbo
{

struct SampleVoice
{
    // Longest a voice plays, in seconds of output, however low its pitch: a voice keeps the sample
    // it reads alive (the processor frees a replaced sample only once no voice holds it), so its
    // life is bounded. The last kLifeFadeSeconds fade out instead of cutting.
    static constexpr double kMaxLifeSeconds = 30.0;
    static constexpr double kLifeFadeSeconds = 0.02;

    double sampleRate = 48000.0;
    double position = 0.0;   // read position in source samples
    double env = 1.0;        // decay envelope
    double decayCoeff = 1.0; // per-sample factor of env
    double choke = 1.0;      // choke envelope
    double chokeCoeff = 1.0; // per-sample factor of choke (1 = not choked)
    double lowCoeff = 1.0;   // low-pass factor (1 = off)
    double highCoeff = 1.0;  // high-pass factor (1 = off)
    double lowState = 0.0;
    double highOut = 0.0, highIn = 0.0;
    float velocity = 1.0f;
    bool active = false;
    SampleHit hit;
    int64_t age = 0; // output samples rendered since the start

    // Sets the rate (checked by validRate) for the next start.
    void prepare(double rate) noexcept;

    // Idle at its start values; the rate stays.
    void reset() noexcept;

    // Starts the hit from the sample's beginning. Parameters that are not finite are taken
    // as neutral (pitch 1, no decay, tone 0.5, clean); a non-finite level or velocity as 0.
    // A hit without a sample, with an empty one or with an unusable rate leaves the voice idle.
    void start(const SampleHit& h, float velocityGain) noexcept;

    // Fades the voice by 60 dB in `seconds` (at least 1 ms).
    void chokeIn(double seconds) noexcept;

    // Adds the next n samples into out while active.
    void render(float* out, int n) noexcept;
};

} // namespace aytumbo
