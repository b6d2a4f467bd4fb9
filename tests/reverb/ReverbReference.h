#pragma once

// The reverb written out plainly, one sample at a time through every step, for checking the
// engine's Reverb (which works in passes over many samples) against it. Per block: the 12 ms
// smoothing, the coefficients and their glide across the block, the modulation of the line
// lengths; per sample: predelay, four allpasses, eight damped lines read with linear
// interpolation, the Hadamard mix, the feed (with the octave-up shimmer) and the output mix.
// Settings are taken as given (0..1); the input is sanitised as the unit does (non-finite -> 0).

#include "engine/reverb/Reverb.h"

#include <vector>

namespace reverbref
{

struct ReverbReference
{
    static constexpr int kLines = 8;

    void prepare(double rate, const aytumbo::ReverbParams& settings);
    void process(float* left, float* right, int n);

    aytumbo::ReverbParams target, current;
    long roundedToSize = 0; // reads whose wrapped position rounded up to the buffer size

private:
    struct Delay
    {
        std::vector<float> buf;
        int index = 0;
    };

    // Per-block constants the sample step reads.
    struct Block
    {
        float lenFrom[kLines], lenStep[kLines], gainFrom[kLines], gainStep[kLines], mod[kLines];
        float wetFrom, wetStep, dryFrom, dryStep, invN, feedShimmer;
        int predelay;
    };

    void clear();
    void clearShimmer();
    void computeCoefficients();
    float diffuse(float x, const Block& b);
    float lineTap(int k, float t, const Block& b);
    float shimmerStep(float wetL, float wetR);
    void step(float& left, float* right, int i, const Block& b);

    double sampleRate = 48000.0;
    bool active = false, shimmerRunning = false;
    int lineSize = 0, lineWrite = 0;
    std::vector<float> lines[kLines];
    float damp[kLines] = {}, lineLen[kLines] = {}, lineGain[kLines] = {}, lfoPhase[kLines] = {};
    float wetGain = 0.0f, dryGain = 1.0f;
    Delay predelay, allpass[4], shimmer;
    int apLen[4] = {};
    float dampCoeff = 0.5f, shimmerGain = 1.0f, shimmerLpCoeff = 0.0f;
    float shimmerPhase = 0.0f, shimmerOut = 0.0f, shimmerLp = 0.0f;
};

} // namespace reverbref
