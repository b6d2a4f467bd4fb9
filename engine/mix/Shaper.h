#pragma once

// Oversampled hard clipper: the input is raised by a gain chosen from the strength, interpolated
// to four times the rate, clipped at +-0.1513 on every oversampled value, filtered back down and
// mixed with the dry input. Sample-rate independent, double precision, no allocation. Used by the
// GRIND stage and the BODY growl.

namespace aytumbo
{

class Shaper
{
public:
    // Clip level of the oversampled values (about -16.4 dBFS): the wet path never exceeds it by
    // more than the decimation filter's ripple.
    static constexpr double kClipLevel = 0.15133795227097765;
    // The wet path lags the dry one by the two filters (10 oversampled samples each), less the
    // 3/4 sample by which the newest oversampled value leads its base-rate input: 4.25 samples.
    static constexpr double kWetDelay = 4.25;

    // One sample in, one out. Strength 0 (or below, or NaN) returns x and leaves the state alone.
    // Strength 0.2 and above is fully wet; the gain rises from 1 to 36.8 at strength 1 and stays.
    // Audio thread.
    double process(double x, double strength) noexcept;

    // The same as left.process(xl[i], strength[i]) and right.process(xr[i], strength[i]) for
    // i = 0..n-1, both channels side by side in vector slots. Audio thread.
    static void processPair(Shaper& left, Shaper& right, const double* xl, const double* xr,
                            const double* strength, double* yl, double* yr, int n) noexcept;

    // Clears the filter memories; the cached strength, mix and gain stay.
    void reset() noexcept;

private:
    // Input gain of a strength (the breakpoint table, interpolated on a log scale).
    static double gainForStrength(double strength) noexcept;

    // processPair over a run of at most kPairRun samples that all have a strength above 0, the
    // Shapers' rings in step.
    static constexpr int kPairRun = 64;
    struct PairRun; // runPair's values and passes
    static void runPair(Shaper& left, Shaper& right, const double* xl, const double* xr,
                        const double* strength, double* yl, double* yr, int n) noexcept;

    double history[6] = {}; // the last six gain-scaled inputs, newest first
    double ring[64] = {};   // the last 32 oversampled values, stored twice (i and i + 32)
    int ringIndex = 0;      // position of the newest oversampled value, 0..31
    double lastStrength = -1.0;
    double mix = 0.0;  // share of the clipped signal
    double gain = 1.0; // input gain
};

} // namespace aytumbo
