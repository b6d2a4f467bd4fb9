#pragma once

// One MACHINE voice: the corners' shares of four noise/oscillator textures (Steam, Grind, Pulse,
// Squeal) and of a wave part that scans through single-cycle frames (the "From file" sequence and
// up to four wave families), optionally spread into detuned copies and sine-folded. Every texture
// and the wave part have their own state-variable filter, all tuned from one tone frequency that
// follows the pitch sweep. An attack ramp and an exponential decay shape the sum.

#include "engine/dsp/Dsp.h"
#include "engine/machine/MachineHit.h"

#include <cstdint>

namespace aytumbo
{

struct MachineVoice
{
    double sampleRate = 48000.0;
    bool active = false;
    MachineHit hit;           // copy of the hit being played (sanitised by start)
    float texWeight[5] = {};  // blend weights of materials 0..4 (textures and "From file")
    float bankWeight[4] = {}; // weights of the wave families in use
    int bankFamily[4] = {};   // their family numbers 0..15, first come first listed
    int bankCount = 0;        // families listed, 0..4
    double waveNorm = 0.0;    // texWeight[4] + sum of bankWeight; 0: no wave part
    double bankPos = 0.0;     // frame position within the families
    float velocity = 1.0f;    // velocity gain 0..1
    double time = 0.0;        // seconds since the start
    double env = 1.0;         // decay envelope
    double decayCoeff = 1.0;  // per-sample multiplier of env
    double attackStep = 1.0;  // attack ramp increment per sample
    double attackPos = 0.0;   // attack ramp 0..1
    double squealPhase = 0.0; // oscillator phases in cycles, 0..1
    double grindPhase = 0.0;
    double wavePhase = 0.0;
    double spreadPhaseA = 0.31; // the detuned copies start apart from the main phase
    double spreadPhaseB = 0.67;
    double scanPos = 0.0;    // frame position in the "From file" sequence
    double pulsePhase = 1.0; // starts at 1: Pulse clicks on the very first sample
    double clickEnv = 0.0;   // Pulse click decay
    double clickAmp = 0.0;   // level of the current click, 0.6..1
    double steamLp = 0.0;    // 9 Hz smoothed noise that modulates Steam
    double squealLfo = 0.0;  // Squeal vibrato phase, cycles
    Svf steamFilter, grindFilter1, grindFilter2, pulseFilter, squealFilter, waveFilter;
    uint32_t noiseState = 1; // xorshift32 state

    // Per-note constants, computed by start from the hit and the rate.
    double rateHz = 0.0;       // texture rate 2 x 100^rate, Hz
    double toneHz = 0.0;       // filter base 150 x 80^tone, Hz
    double clickCoeff = 0.0;   // Pulse click decay per sample (1.5 ms time constant)
    double spreadDetune = 1.0; // frequency ratio of the detuned copies, 2^(0.3 spread / 12)
    double gain = 0.0;         // level x velocity
    double noiseGain = 1.0;    // level of Steam's and Grind's noise for the rate, 1 at 48 kHz
    double sweepSeconds = 0.4; // decay time, at least 0.01 s: the scan and sweep time
    double sweepFactor = 1.0;  // pitch multiplier of the sweep, updated every 16 samples
    int controlCountdown = 0;  // samples until the sweep and filters are next updated

    // Sets the rate (checked by validRate) for the next start.
    void prepare(double rate) noexcept;

    // Back to the idle voice of construction (default hit, velocity 1, noise state 1); the rate
    // stays.
    void reset() noexcept;

    // Starts (or restarts) the voice with a copy of `h`: blend weights, envelopes, phases and
    // filter states. The hit's numbers are made finite and clamped here; `velocityGain` is clamped
    // to 0..1. The hit's frame pointers are kept for the life of the note. Audio thread.
    void start(const MachineHit& h, float velocityGain) noexcept;

    // Adds the next n samples into `buffer` (mono). The voice ends when its decay envelope falls
    // below 0.0001 (-80 dB). Audio thread, no allocation.
    void render(float* buffer, int n) noexcept;
};

} // namespace aytumbo
