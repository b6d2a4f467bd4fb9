#pragma once

// Stereo chorus of up to three voices, each a polarity-inverted copy of the mono input read about
// 20 ms back, the delay swung by its own slow sine LFO by a factor 4^(sine x depth); a fourth LFO
// drifts the left and right read positions apart by up to 5 ms. Works in place.

#include <cstdint>
#include <vector>

namespace aytumbo
{

struct Chorus
{
    static constexpr int kBufferSize = 65536; // indexed by a 16-bit position
    static constexpr int kTableSize = 8192;   // sine and 4^x tables

    struct Lfo
    {
        float increment = 1.0f / 48000.0f; // 1 / sampleRate
        float phase = 0.0f;                // table units, 0..8192
        float rateHz = 0.015f;
        float value = 0.0f; // last sine value, -1..1
    };

    // Allocates and fills the buffer and the two tables, then prepares for 48 kHz. Not audio thread.
    Chorus();

    // The rate's coefficients (the rate checked by validRate), then reset. No allocation.
    void prepare(double sampleRate) noexcept;

    // Clears the buffer and every state; the next setParams puts every smoothed value directly on
    // its target. No allocation.
    void reset() noexcept;

    // rate and depth 0..1 (through their tables), mix 0..1 (wet share), typeValue 0..1 picks one,
    // two or three voices by thirds. Audio thread, once per block.
    void setParams(float rate, float depth, float mix, float typeValue) noexcept;

    // In place on both channels. Audio thread.
    void process(float* left, float* right, int n) noexcept;

    std::vector<float> buffer;     // kBufferSize samples of (left + right) / 2
    std::vector<float> sineTable;  // kTableSize + 1 entries, sin(2 pi i / 8192), last = first
    std::vector<float> depthTable; // kTableSize entries, 4^(i / 4095 - 1): 0.25 at 0, 1 at 4095
    float sampleRate = 48000.0f;
    float samplesPerMs = 48.0f;
    float smoothCoef = 0.0f; // 1 - exp(-1 / (0.04 sr)): 40 ms smoothing
    float wetTarget = 0.5f, dryTarget = 0.5f, wet = 0.5f, dry = 0.5f;
    float depthTarget = 0.5f, depth = 0.5f;     // 0.0001..0.5
    float baseMsTarget = 20.0f, baseMs = 5.0f;  // base delay, ms
    int32_t type = 0;                           // number of voices minus one
    float voice2Gain = 0.0f, voice3Gain = 0.0f; // 0..1, ramped
    float gainStep = 0.0f;                      // 1 / (0.01 sr): voices ramp in 10 ms
    bool snapNext = true;
    Lfo lfo[4];              // LFO 1..3 modulate voices 1..3; LFO 4 drifts the channels
    float mod[3] = {};       // delay factor of voices 1..3
    float driftDepth = 0.1f; // x 50 = drift in ms
    float driftLeftMs = 0.0f, driftRightMs = 0.0f;
    uint16_t writeIndex = 0;
};

} // namespace aytumbo
