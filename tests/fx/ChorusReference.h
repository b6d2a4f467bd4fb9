#pragma once

// The chorus written out plainly, one sample at a time, for checking the engine's Chorus (which
// works out a stretch's delays first and reads four samples at a time) against it: up to three
// inverted voices read about 20 ms back with a quadratic B-spline, each delay swung by its own
// sine LFO by 4^(sine x depth), a fourth LFO drifting the left and right reads apart.

#include <cstdint>
#include <vector>

namespace chorusref
{

struct ChorusReference
{
    ChorusReference();
    void reset(double rate);
    void setParams(float rate, float depthKnob, float mix, float typeValue);
    void process(float* left, float* right, int n);

private:
    struct Lfo
    {
        float increment = 0.0f, phase = 0.0f, rateHz = 0.015f, value = 0.0f;
    };

    float advance(Lfo& lfo) const;               // one step: the new sine value
    float depthFactor(float sine) const;         // 4^(sine x depth), from the table
    float readVoice(float delaySamples) const;   // inverted B-spline read behind the write position
    float voice(int v, float driftMs) const;     // voice v's read for one side
    void step(float& left, float& right);

    std::vector<float> buffer, sineTable, depthTable;
    float samplesPerMs = 48.0f, smoothCoef = 0.0f, gainStep = 0.0f;
    float wetTarget = 0.5f, dryTarget = 0.5f, wet = 0.5f, dry = 0.5f;
    float depthTarget = 0.5f, depth = 0.5f, baseMs = 5.0f;
    int type = 0;
    float voiceGain[3] = {1.0f, 0.0f, 0.0f}; // voice 1 always plays
    bool snapNext = true, smoothing = false;
    Lfo lfo[4];
    float mod[3] = {};
    float driftDepth = 0.1f, driftLeftMs = 0.0f, driftRightMs = 0.0f;
    uint16_t writeIndex = 0;
};

} // namespace chorusref
