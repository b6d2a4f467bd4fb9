#pragma once

// The amplitude envelope every lane's signal passes after its voices: it opens on a note-on of the
// lane, holds while any of the lane's notes is down and closes on the last note-off, driven
// sample-accurately by the block's note queue.

#include "engine/envelope/NoteEvent.h"

#include <cstdint>

namespace aytumbo
{

struct EnvParams
{
    float attack = 0.0f;  // seconds to rise linearly from 0 to 1 (0.0005 and below: instant)
    float decay = 0.3f;   // seconds to fall 60 dB toward the sustain level
    float sustain = 1.0f; // level 0..1
    float release = 1.0f; // 0..1: 5 ms x 1000^release; 0.999 and above holds the level
};

class LaneEnvelope
{
public:
    enum State : int32_t
    {
        Idle = 0,
        RetriggerFade = 1, // a new note on a sounding lane: down to 0 in 3 ms, then the attack
        Attack = 2,
        DecaySustain = 3,
        Release = 4,
    };

    // Rate in Hz; level 0, idle, no notes held, both coefficients recomputed for the stored
    // parameters. Message thread (prepareToPlay).
    void prepare(double sampleRate) noexcept;

    // Per block. Values are made finite and clamped; the decay and release factors are computed
    // again only when the decay or release changes. Audio thread.
    void setParameters(const EnvParams& p) noexcept;

    // Multiplies n samples of the lane's buffer (and `right` unless null) by the envelope, applying
    // the entries of `events` (count of them, in offset order) for this lane at their offsets;
    // entries at offset n or later are applied after the last sample. Audio thread, no allocation.
    void apply(const NoteEvent* events, int count, int lane, float* left, float* right, int n) noexcept;

    double currentLevel() const noexcept { return level; }
    State currentState() const noexcept { return State(state); }
    const EnvParams& parameters() const noexcept { return params; }

private:
    void applyEvent(const NoteEvent& e, int lane) noexcept;
    bool anyHeld() const noexcept { return (held[0] | held[1]) != 0; }

    double sampleRate = 48000.0;
    double level = 0.0;
    double decayCoeff = -1.0; // negative: both factors must be computed again
    double releaseCoeff = 1.0;
    int32_t state = Idle;
    uint64_t held[2] = {0, 0}; // one bit per MIDI note 0..127 that is down
    EnvParams params;
};

} // namespace aytumbo
