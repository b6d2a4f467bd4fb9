#pragma once

// The SNARE lane: four voices in strict round robin and a Reverb used as a room whose output a
// gate can cut after every hit. Stereo out (the voices are mono, the room is stereo).

#include "engine/reverb/Reverb.h"
#include "engine/snare/SnareHit.h"
#include "engine/snare/SnareVoice.h"

namespace aytumbo
{

// Room settings handed over once per block.
struct RoomParams
{
    float room = 0.0f; // "s_room": level of the room, 0 turns it off
    float size = 0.6f; // "s_room_size"
    float gate = 1.0f; // "s_gate": hold 30 x 33^gate ms after each hit; 0.999 and above: no gate
};

class SnareLane
{
public:
    static constexpr int kVoices = 4;
    static constexpr int kChunk = 256;

    SnareLane() noexcept;

    // Rate of the lane and its voices; sizes the room's buffers. Message thread (allocates).
    void prepare(double sampleRate);

    // Stores the room settings and retargets the room reverb. Audio thread, once per block.
    void setRoom(const RoomParams& params) noexcept;

    // Starts `hit` on voice `next` (whatever it is doing) at gain `velocity` and opens the gate.
    // Audio thread.
    void trigger(const SnareHit& hit, float velocity) noexcept;

    // Adds n samples to both channels. Audio thread, no allocation. Works in chunks of at most 256
    // samples; the voices step their pitch drop every 16 samples from the start of each chunk and
    // the room smooths and modulates once per chunk. So the samples do not depend on how a stretch
    // of audio is split into calls when no hit has a pitch drop and the room is off, or when every
    // call starts on a multiple of 256 samples; other splits shift those steps slightly.
    void render(float* left, float* right, int n) noexcept;

    // Every voice idle (the rate is kept), the room cleared, the gate shut; `next` stays.
    void reset() noexcept;

    double sampleRate = 48000.0;
    SnareVoice voices[kVoices];
    int next = 0;
    float room = 0.0f;
    float roomSize = 0.6f;
    float gate = 1.0f;
    Reverb roomReverb;
    double gateEnv = 0.0;
    double gateCoeff = 0.0; // 60 dB in 12 ms
    int gateHold = 0;       // samples the gate stays fully open
    float scratch[3][kChunk] = {};

private:
    void retargetRoom() noexcept;
    bool roomReady = false; // the room reverb has been prepared
};

} // namespace aytumbo
