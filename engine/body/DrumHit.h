#pragma once

// One drum sound of the BODY engine, and the message that carries it to the engine's queue.
// Frequencies in Hz, times in seconds (60 dB decays unless stated), amounts 0..1.

#include <cstdint>

namespace aytumbo
{

struct DrumHit
{
    int32_t algorithm = 0;       // 1 = operators summed, anything else = a chain
    double freq = 48.0;          // carrier before the pitch sweep
    double op3Ratio = 2.0;       // operator 3 over operator 2
    double op2Ratio = 1.0;       // operator 2 over the carrier
    double pitchDepth = 0.0;     // semitones at the start of the sweep
    double pitchTime = 0.01;     // 1/e time constant of the sweep (not 60 dB)
    double fmDepth = 0.0;        // modulation index at the start, radians
    double fmDecay = 0.03;       // decay of the modulation index
    double feedback = 0.0;       // operator feedback amount
    double fold = 0.0;           // sine-fold amount 0..1
    double noiseMix = 0.0;       // share of the noise part 0..1
    int32_t noiseMode = 0;       // 1 = high-pass noise, anything else = band-pass
    double noiseHz = 1000.0;     // noise filter frequency
    double noiseQ = 0.7;         // noise filter Q
    double noiseDecay = 0.1;     // decay of the noise
    double noiseLevel = 1.0;     // noise level
    double decay = 0.5;          // decay of the tone
    double drive = 0.0;          // drive amount 0..1
    double hpHz = 20.0;          // output high-pass frequency
    double clapCount = 0.0;      // number of clap bursts (0 = none)
    double clapSpacing = 0.0;    // seconds between clap bursts
    double level = 1.0;          // output level
    const float* wave = nullptr; // 128-sample single-cycle frame read instead of sines, or null.
                                 // Must outlive the voice that plays it (wave banks are static).
};

struct DrumMessage
{
    static constexpr uint8_t kNote = 0;
    static constexpr uint8_t kKill = 2;

    uint8_t type = kNote;
    double time = 0.0; // seconds on the lane clock; notes only
    DrumHit hit;
};

} // namespace aytumbo
