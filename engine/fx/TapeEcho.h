#pragma once

// Tape echo: a mono echo of the send with wow and flutter on the read position, a 160 Hz
// high-pass, a tone low-pass (700 Hz .. 12 kHz) and a tanh saturation inside the loop. Adds its
// output to both channels; no dry signal.

#include "engine/fx/FxParams.h"

#include <cstdint>
#include <vector>

namespace aytumbo
{

// Loop gain the "tape_feedback" setting x (0..1) asks for: 0.85 x up to 0.4, then easing toward
// 0.42 (continuous with slope 0.85 at 0.4), so the tape never runs away.
double feedbackCurve(double x) noexcept;

// Gain of the saturator for small signals: tanh(1.6 v) / tanh(1.6) has slope 1.6 / tanh(1.6),
// about 1.736, at 0. Quiet repeats therefore come back feedbackCurve(x) times this much (less the
// filters' loss), which is what decides how long the echoes ring out.
double tapeSmallSignalGain() noexcept;

// Echo time in seconds the tape plays for a division index and tempo: clamped to 0.02..1.9 s.
double tapeEchoSeconds(int32_t division, double bpm) noexcept;

struct TapeEcho
{
    // Stores the rate and sizes the buffer to floor(2.1 sr) + 8 zeroed samples; `time` and the
    // wow phases stay. Allocates: not audio thread.
    void prepare(double sampleRate);

    // Buffer zeroed, write index and filter states 0; `time` and the wow phases stay. No allocation.
    void reset() noexcept;

    // Adds the echo of (inL + inR) / 2 to outL and outR over n samples, with the settings of p.
    // Audio thread. Before prepare it adds nothing.
    void process(const float* inL, const float* inR, float* outL, float* outR, int n,
                 const FxParams& p) noexcept;

    double sampleRate = 48000.0;
    std::vector<float> buffer;
    int32_t writeIndex = 0;
    double time = 0.25;        // smoothed echo time, seconds (60 ms smoothing)
    double wowPhase = 0.0;     // cycles, 0.7 Hz
    double flutterPhase = 0.0; // cycles, 7.5 Hz
    double lastRead = 0.0;     // previous read, for the high-pass
    double highPass = 0.0;
    double lowPass = 0.0;

private:
    // The filter and smoothing coefficients for the rate and a tone of 0..1, computed again only
    // when either has moved.
    void updateCoefficients(double tone) noexcept;

    double coeffRate = 0.0, coeffTone = -1.0; // what the coefficients below were computed for
    double timeCoef = 0.0, toneCoef = 0.0, pole = 0.0, norm = 1.0;
};

} // namespace aytumbo
