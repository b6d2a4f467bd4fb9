#pragma once

// One HIHAT voice: six square oscillators at fixed inharmonic frequencies (or six readers of one
// single-cycle frame) mixed with white noise, through a resonant band-pass and a high-pass, shaped
// by a 0.3 ms attack, an exponential decay, a choke fade and a noise flutter, optionally driven.

#include "engine/hihat/HatHit.h"

#include <cstdint>

namespace aytumbo
{

struct HatVoice
{
    double sampleRate = 48000.0;
    bool active = false;
    HatHit hit;               // copy of the hit being played (sanitised by start)
    float velocity = 1.0f;    // velocity gain 0..1
    double phase[6] = {};     // oscillator phases in cycles, 0..1
    double env = 0.0;         // decay envelope, starts at 1
    double decayCoeff = 1.0;  // per-sample multiplier of env
    double attack = 0.0;      // attack ramp 0..1
    double chokeCoeff = 1.0;  // per-sample multiplier of chokeEnv (1 = not choked)
    double chokeEnv = 1.0;    // choke fade, starts at 1
    double sizzleLevel = 0.0; // one-pole smoothed magnitude of the flutter noise
    double bandState[2] = {}; // band-pass integrators
    double highState[2] = {}; // high-pass integrators
    uint32_t noiseState = 1;  // xorshift32 state (1 when idle)

    double constantsRate = 0.0;      // rate the constants were computed for, 0: none
    double bandG = 0.0, bandK = 0.0; // band-pass g and k (1 / Q)
    double bandGA = 0.0;             // its g a
    double highG = 0.0, highK = 0.0; // high-pass g and k
    double highGA = 0.0;             // its g a
    double increment[6] = {};        // oscillator increments, cycles per sample
    double driveFactor = 1.0;        // 9 drive + 1
    double driveNorm = 1.0;          // 1 / sqrt(driveFactor)
    double noiseGain = 1.0;          // noise level for the rate, noiseRateGain: 1 at 48 kHz
    double bandOutGain = 2.2;        // band-pass output into the high-pass: 2.2 at 48 kHz
    double gainRate = 48000.0;       // rate and band-pass centre (Hz) bandOutGain was worked out
    double gainCentre = -1.0;        // for: the tone rarely moves, so hits reuse it

    // Sets the rate (checked by validRate) for the next start; a sounding voice keeps its
    // constants until a renderer sees the change.
    void prepare(double rate) noexcept;

    // Back to the idle state of construction; the rate stays.
    void reset() noexcept;

    // Starts (or restarts) the voice: new phases, envelopes and filter states. The hit's numbers
    // are made finite and clamped here. `velocityGain` is clamped to 0..1. Audio thread.
    void start(const HatHit& h, float velocityGain) noexcept;

    // Adds the next n samples into `buffer` (mono). Ends the voice once chokeEnv * env falls below
    // 0.0001 (-80 dB). Audio thread, no allocation.
    void render(float* buffer, int n) noexcept;

    // The per-note constants below, from the hit and the rate. start computes them; a renderer
    // computes them again when the rate has changed since.
    void computeConstants() noexcept;
};

// Frequencies (Hz) of the six oscillators at ratio 1.
constexpr double kHatBaseFrequencies[6] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};

} // namespace aytumbo
