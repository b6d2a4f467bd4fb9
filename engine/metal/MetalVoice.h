#pragma once

// One struck-metal voice: up to twelve two-pole resonators tuned from a blended material,
// excited by a half-sine strike, a noise burst, rattle re-strikes and optionally a loaded sound.
// Runs in single precision on the audio thread; holds no heap memory.

#include "engine/metal/MetalHit.h"
#include "engine/metal/MetalMaterial.h"

#include <cstdint>

namespace aytumbo
{

struct MetalVoice
{
    // One resonator's tuning; its recursion y = a1 y1 + a2 y2 + e inGain runs in `resonators`.
    struct Mode
    {
        float gain = 0.0f; // excitation weight from position, brightness and amplitude
        float w = 0.0f;    // angular frequency, radians per sample
        float r = 0.0f;    // pole radius
        float c = 0.0f;    // low-frequency normalisation, 0..1
    };

    // The resonators' recursion, mode by mode in arrays that load four modes to a vector.
    struct Resonators
    {
        alignas(16) float a1[kMetalModes] = {}; // recursion coefficients
        alignas(16) float a2[kMetalModes] = {};
        alignas(16) float inGain[kMetalModes] = {}; // input gain
        alignas(16) float y1[kMetalModes] = {};     // last two outputs
        alignas(16) float y2[kMetalModes] = {};
    };

    // Longest chunk of samples run in one go (a block up to this long is one chunk once the
    // drop has settled).
    static constexpr int kMaxChunk = 128;

    double sampleRate = 48000.0;
    bool active = false;
    MetalHit hit;
    float velocity = 1.0f;
    Mode modes[kMetalModes];
    Resonators resonators;
    float ratio[kMetalModes]{}; // the blended material
    float decayMul[kMetalModes]{};
    float amp[kMetalModes]{};
    int modeCount = kMetalModes; // modes processed: those below the first one culled at 0.45 sr
    int sampleIndex = 0;         // samples since the start
    int strikeLen = 1;           // samples of the half-sine strike
    int noiseCount = 0;          // samples of noise burst left
    float noiseAmp = 0.0f;
    float noiseCoeff = 0.0f;
    uint32_t noiseState = 1; // LCG of the noise burst and the rattle
    int rattleNext = -1;     // sample of the next rattle strike, -1 = none
    int rattleEnd = 0;
    float rattleAmp = 0.0f;
    int strikeCount = 0; // samples of the current strike played
    float strikeAmp = 0.0f;
    float drop = 0.0f;          // current pitch offset, semitones
    float dropCoeff = 0.0f;     // per-sample shrink of the offset (60 dB in 60 ms)
    double ringPhase = 0.0;     // cycles
    float silentSamples = 0.0f; // consecutive samples below -100 dB at the lane buffer

    // Rate (checked by validRate) used from the next start or retune; a sounding voice keeps its
    // coefficients.
    void prepare(double sr) noexcept;

    // Starts (or restarts) the voice. `velocity` is the note's gain, clamped to 0..1. The hit's
    // Yours material is copied here, so it only has to live for this call; `through` must stay
    // valid while the voice reads it (until dropThroughSound or throughLength samples).
    void start(const MetalHit& newHit, float newVelocity) noexcept;

    // Adds n samples into buffer. An inactive voice adds nothing.
    void render(float* buffer, int n) noexcept;

    // Forgets the loaded-sound pointer (the buffer is about to be replaced or freed).
    void dropThroughSound() noexcept;

    // Tunes every mode to base frequency x factor; modes at or above 0.45 sr are culled.
    void tune(float factor) noexcept;

    // Runs the played modes over len (at most 128) samples of excitation e (null: all zeros) and
    // writes their sum to m.
    void runModes(const float* e, float* m, int len) noexcept;

    // The steps of one chunk, as render runs them in turn; a lane uses them to run two voices'
    // modes side by side. A voice whose drop has settled renders a block of at most 128 samples
    // as one chunk: then oneChunk is true.
    bool oneChunk(int n) const noexcept;
    // Groups of four modes played (0..3).
    int modeGroups() const noexcept;
    // The excitation and dry part of the next len samples; false, with e left as it was, when
    // nothing excites the modes any more (dryPart is then all zeros).
    bool excite(float* e, float* dryPart, int len) noexcept;
    // The output stage of len samples of the mode sum m (overwritten), added into dst.
    void shape(float* m, const float* dryPart, float* dst, int len) noexcept;
    // Ends the voice once it has stayed quiet long enough after every excitation.
    void checkEnd() noexcept;
    // runModes of two voices that both play three groups, their resonators side by side.
    static void runModesPair(MetalVoice& a, const float* ea, float* ma, MetalVoice& b, const float* eb,
                             float* mb, int len) noexcept;
};

} // namespace aytumbo
