#pragma once

// The BODY lane: owns the DrumEngine and the lane clock, turns each note's BodyHit into one
// blended DrumHit posted at its exact time, renders the engine in 128-sample chunks, adds the
// BODY sample player's output and sends the sum through the growl.
// Constructed on the message thread; prepare on a host thread while audio is stopped (it
// allocates); everything else on the audio thread.

#include "engine/body/BodyHit.h"
#include "engine/body/DrumEngine.h"
#include "engine/body/Growl.h"

#include <cstdint>
#include <memory>

namespace aytumbo
{

class BodyLane
{
public:
    static constexpr int kChunk = 128;
    static constexpr uint32_t kNoiseSeed = 0x2545F491u;

    BodyLane();

    // The engine's random source captures this lane: it must not move.
    BodyLane(const BodyLane&) = delete;
    BodyLane& operator=(const BodyLane&) = delete;

    // Rebuilds the engine at the new rate, restarts the clock and the random source, clears the
    // growl. Afterwards the lane renders exactly as a newly constructed one. Allocates.
    void prepare(double sampleRate);

    // The growl's parameters; call before render in every block.
    void setGrowl(const GrowlKnobs& knobs) noexcept { growl.setKnobs(knobs); }

    // Queues a BODY note at sample `sampleOffset` of the coming render. velocity: the note's
    // velocity gain 0..1. Takes the engine's queue lock.
    void trigger(const BodyHit& hit, float velocity, int sampleOffset) noexcept;

    // A BODY note played by the sample player: only the growl hold re-opens, for `seconds`.
    void noteSampleHit(int sampleOffset, double seconds) noexcept;

    // Adds n samples into laneBuffer. sampleBuffer: the BODY sample player's output for the
    // block, or null. Call once per block after the block's triggers.
    void render(float* laneBuffer, int n, const float* sampleBuffer) noexcept;

    // After a blow-up: kills every voice and pending note and clears every growl state.
    void reset() noexcept;

    double getSampleRate() const noexcept { return sampleRate; }
    double getClock() const noexcept { return clock; }

private:
    double nextRandom() noexcept;

    double sampleRate = 48000.0;
    double clock = 0.0; // lane time (s) of the next sample to render
    std::unique_ptr<DrumEngine> engine;
    uint32_t noiseSeed = kNoiseSeed; // xorshift32 state of the engine's random source
    float chunk[kChunk] = {};
    Growl growl;
};

} // namespace aytumbo
