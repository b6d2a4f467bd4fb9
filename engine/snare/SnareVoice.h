#pragma once

// One SNARE voice: three partials (sines or one single-cycle wave) with a pitch drop, filtered
// "wires" noise, a band-passed "snap" click and an optional drive. Double precision.

#include "engine/dsp/Dsp.h"
#include "engine/snare/SnareHit.h"

#include <cstdint>

namespace aytumbo
{

struct SnareVoice
{
    // A default-constructed voice is idle at 48000 Hz with the default hit.

    // Back to idle; the sample rate is kept.
    void reset() noexcept;

    // Starts `hit` from zero at gain `velocity` (0..1), whatever the voice was doing. The hit's
    // fields are checked finite and clamped here. Audio thread.
    void start(const SnareHit& hit, float velocity) noexcept;

    // Adds n samples into `out` (mono). Audio thread, no allocation. (A lane renders its voices
    // together with renderSnareVoices, engine/snare/SnareVoices.h: the same samples.)
    void render(float* out, int n) noexcept;

    // The per-note constants below, from the hit and the rate. start computes them; a renderer
    // computes them again when the rate has changed since.
    void computeConstants() noexcept;

    double sampleRate = 48000.0;
    bool active = false;
    SnareHit hit;
    float velocity = 1.0f;
    double time = 0.0;                       // seconds since the start
    double pitch = 1.0;                      // pitch-drop factor, updated every 16 samples
    int32_t samplesPlayed = 0;               // samples since the start (the pitch update grid)
    double phase[3] = {};                    // partial phases, cycles
    double partEnv[3] = {};                  // partial envelopes
    double partCoeff[3] = {};                // their per-sample multipliers
    double wireEnv = 0.0, wireCoeff = 1.0;   // long noise envelope
    double snapEnv = 0.0, snapCoeff = 1.0;   // short noise envelope
    double clickEnv = 0.0, clickCoeff = 1.0; // 12 ms envelope of the snap click's noise
    OnePoleHighPass noiseHp;                 // wires noise high-pass (hpOut, hpIn)
    OnePoleLowPass lp1, lp2;                 // two low-passes after it
    Svf snapFilter;                          // snap band-pass at 3500 Hz, Q 1.8 (states s1, s2)
    uint32_t noiseState = 1;                 // xorshift32, 1 when idle

    double constantsRate = 0.0; // rate the constants were computed for, 0: none
    double hpCoeff = 0.0;       // wires high-pass pole
    double lpCoeff = 0.0;       // wires low-pass coefficient
    double noiseGain = 1.0;     // noise level for the rate, noiseRateGain: 1 at 48 kHz
    double driveFactor = 1.0;   // 9 drive^2 + 1
    double driveNorm = 1.0;     // 1 / tanh(max(driveFactor / 2, 1)), 1 without drive
};

} // namespace aytumbo
