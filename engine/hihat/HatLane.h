#pragma once

// The HIHAT lane: four voices played in strict round robin; a new hit can choke the ringing ones.

#include "engine/hihat/HatVoice.h"

namespace aytumbo
{

struct HatLane
{
    static constexpr int kVoices = 4;

    HatVoice voices[kVoices];
    int next = 0; // the voice the next trigger starts
    double sampleRate = 48000.0;

    // Sets the lane's and every voice's rate; ringing voices keep their state. Message thread
    // (inside prepareToPlay), no allocation.
    void prepare(double rate) noexcept;

    // Every voice back to idle at the lane's rate; `next` stays. Audio thread.
    void reset() noexcept;

    // Each voice adds its next n samples into the mono lane buffer. Audio thread.
    void render(float* buffer, int n) noexcept;

    // `velocity` is the note's velocity gain (0..1); `choke` the raw "h_choke" value (0..1): below
    // 0.999 every ringing voice fades 60 dB in 300^choke ms, at 0.999 and above they ring on.
    // The voice at `next` is taken whatever it is doing. Audio thread.
    void trigger(const HatHit& hit, float velocity, float choke) noexcept;
};

} // namespace aytumbo
