#pragma once

// The oversampled clipper and the GRIND stage written out plainly, one sample at a time, in
// double precision, for checking the engine's Shaper and Grind (which run both channels side by
// side and the filters in passes) against them. Settings are taken as given (0..1).

namespace grindref
{

struct ShaperReference
{
    // One sample: raised by the strength's gain, interpolated to four times the rate (a 21-tap
    // low-pass as four phases), each oversampled value clipped, filtered back down, mixed with x.
    double process(double x, double strength);

    double history[6] = {}; // gain-scaled inputs, newest first
    double over[21] = {};   // oversampled values, newest first
    double lastStrength = -1.0, mix = 0.0, gain = 1.0;
};

struct GrindReference
{
    void prepare(double rate);
    // In place; right may be null (left only). grind and tone as the block's targets.
    void process(float* left, float* right, int n, float grind, float tone);

    double sampleRate = 48000.0;
    double amount = 0.0; // smoothed: a linear ramp to the target across each block
    ShaperReference shaper[2];
    double low[2] = {}; // tone-filter memories
};

} // namespace grindref
