#pragma once

// The sample player of a lane (BODY, SNARE, HIHAT): eight voices taken in strict round robin,
// with no search for a free one, added into one mono buffer. Audio thread, except the
// constructor; nothing here allocates.

#include "engine/sample/SampleVoice.h"

namespace aytumbo
{

struct SamplePlayer
{
    static constexpr int kVoices = 8;

    SampleVoice voices[kVoices];
    int next = 0; // the voice the next trigger takes
    double sampleRate = 48000.0;

    // Every voice idle at `rate` (checked by validRate); `next` stays.
    void prepare(double rate) noexcept;

    // Every voice idle; the rate and `next` stay.
    void reset() noexcept;

    // Starts a note on voice `next`, replacing whatever it played. chokeSeconds >= 0 first fades
    // every active voice by 60 dB in that time; below 0 (or NaN) nothing is choked.
    void trigger(const SampleHit& hit, float velocityGain, double chokeSeconds) noexcept;

    // Adds the active voices' next n samples into out.
    void render(float* out, int n) noexcept;
};

} // namespace aytumbo
