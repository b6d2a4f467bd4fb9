#pragma once

// The seven BODY drum types (0 Kick, 1 Snare, 2 Low Tom, 3 Mid Tom, 4 High Tom, 5 Rim, 6 Clap)
// as two tables: the frequency, noise and level set, and the tone set. The hit builder turns a
// row of each into a DrumHit with the lane's knobs. Read-only data; any thread.

#include <cstdint>

namespace aytumbo
{

constexpr int kBodyTypeCount = 7;

struct BodyFrequencySet
{
    double freq; // Hz
    double op3Ratio;
    int32_t noiseMode; // 1 = high-pass noise
    double noiseHz;    // Hz
    double noiseQ;
    double noiseDecayFactor; // noise decay = this x the tone decay
    double noiseLevel;
    double hpHz; // Hz
    double level;
    double clapCount;
    double clapSpacing; // s
};

struct BodyToneSet
{
    int32_t algorithm;
    double pitchDepth; // semitones
    double pitchTime;  // s, 1/e
    double op2Ratio;
    double fmDepth;
    double fmDecay; // s
    double feedback;
    double fold;
    double noiseMix;
    double decay; // s
    double drive;
};

// Rows of a type; an index outside 0..6 reads the nearest valid row.
const BodyFrequencySet& bodyFrequencySet(int type) noexcept;
const BodyToneSet& bodyToneSet(int type) noexcept;

} // namespace aytumbo
