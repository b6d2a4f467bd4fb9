#pragma once

// The METAL lane: six voices taken in strict round robin, mixed into one mono buffer.
// Audio thread, except prepare (called from the processor's prepare while audio is stopped).

#include "engine/metal/MetalHit.h"
#include "engine/metal/MetalVoice.h"

namespace aytumbo
{

struct MetalLane
{
    static constexpr int kVoices = 6;

    MetalVoice voices[kVoices];
    int next = 0; // voice the next trigger starts
    double sampleRate = 48000.0;

    // Sets the lane's and every voice's rate; sounding voices keep sounding. Also drops every
    // voice's loaded-sound pointer: the sound is rebuilt for the new rate and the old copy is
    // kept alive only for a limited time, while a voice would otherwise go on reading it for
    // throughLength samples at the new rate.
    void prepare(double sr) noexcept;

    // Forgets every voice's loaded-sound pointer (the voices keep ringing without it).
    void dropThroughSound() noexcept;

    // Starts voice `next` whatever its state; `velocity` is the note's gain (0..1).
    void trigger(const MetalHit& hit, float velocity) noexcept;

    // Adds n samples of all six voices, in index order, into the mono lane buffer.
    void render(float* buffer, int n) noexcept;

    // Every voice back to idle at the lane's rate; `next` stays. Used when the lane blows up.
    void reset() noexcept;
};

} // namespace aytumbo
