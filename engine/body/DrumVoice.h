#pragma once

// One BODY drum voice: a three-operator phase-modulation tone with a pitch sweep, a filtered
// noise part with optional clap bursts, a tanh drive and an output high-pass, all in double
// precision. Owned by DrumEngine; audio thread only.

#include "engine/body/DrumHit.h"
#include "engine/dsp/Dsp.h"

#include <cstdint>

namespace aytumbo
{

struct DrumVoice
{
    double sampleRate = 48000.0;
    bool active = false;
    bool releasing = false;
    double fade = 1.0;      // choke gain, 1 = none
    double fadeCoeff = 1.0; // per-sample multiplier of fade while releasing
    Svf noiseFilter;
    Svf outFilter;
    // Above 48 kHz the white noise first passes a fourth-order low-pass at 26 kHz, so that it holds
    // about what the 48 kHz noise does: scaled for the rate, its share above would reach the
    // drive's tanh and press the whole hit. Not used at 48 kHz and below.
    Svf noiseBandLimit[2];
    bool limitNoiseBand = false;
    uint32_t noiseState = 0x9E3779B9u;
    DrumHit hit;
    double phase[3] = {0.0, 0.0, 0.0}; // carrier, operator 2, operator 3, in cycles
    double fbPrev[2] = {0.0, 0.0};     // the last two feedback samples
    double ampEnv = 0.0, ampCoeff = 1.0;
    double fmEnv = 0.0, fmCoeff = 1.0;
    double pitchEnv = 0.0, pitchCoeff = 1.0;
    double noiseEnv = 0.0, noiseCoeff = 1.0;
    double attack = 1.0, attackStep = 0.0; // 0.4 ms linear attack
    double driveGain = 1.0, driveNorm = 1.0, stopLevel = 0.0001;
    double feedbackGain = 0.0;
    double rateNoiseGain = 1.0; // filtered noise's level for the rate, noiseRateGain: 1 at 48 kHz
    double sampleCount = 0.0;   // samples rendered since the start
    double clapLength = 0.0;    // samples during which clap bursts replace the noise envelope
    double clapPeriod = 1.0;    // samples between bursts
    double clapEnv = 0.0, clapCoeff = 1.0;

    // The rate (Hz, checked by the engine) and what follows from it alone: the noise's level and
    // band limit. The engine calls it once for each voice it makes.
    void setRate(double rate) noexcept;

    // Starts the hit. u (0..1) seeds the noise. Fields that are not finite take their defaults.
    void start(const DrumHit& newHit, double u) noexcept;

    // Starts a 4 ms fade to silence (a newer hit chokes this one).
    void beginRelease() noexcept;

    // Adds samples [from, to) into out; stops early when the voice falls silent.
    void render(float* out, int from, int to) noexcept;

private:
    // The passes of render over one chunk of samples, and what they share (DrumVoice.cpp).
    struct Run;
    struct Chunk;
    struct PendingOutput;
    struct Shape;
    Run loadRun() const noexcept;
    void storeRun(const Run& r) noexcept;
    void envelopePass(Run& r, Chunk& c, double fmNoise) const noexcept;
    void phasePass(Run& r, Chunk& c, double invSr) const noexcept;
    void operatorPass(Run& r, Chunk& c, PendingOutput& pending, const Shape& shape) const noexcept;
    void outputPass(Run& r, const Chunk& c, PendingOutput& pending, float* dst, bool moreFollow,
                    double mixTone) const noexcept;
};

// Converts to an unsigned 32-bit integer: NaN, infinities and negatives give 0, values beyond
// the range saturate (a plain cast would be undefined there).
uint32_t toUint32(double x) noexcept;

} // namespace aytumbo
