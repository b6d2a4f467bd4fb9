#include "engine/fx/TapeEcho.h"
#include "FxRig.h"
#include "common/Signal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using namespace aytumbo;
using namespace fxtest;

namespace
{
FxParams tapeParams(int32_t division, double bpm, float feedback = 0.0f, float tone = 1.0f)
{
    FxParams p = plainParams();
    p.tapeTime = division;
    p.bpm = bpm;
    p.tapeFeedback = feedback;
    p.tapeTone = tone;
    return p;
}

// Magnitude at hz of the loop's filters: a one-pole high-pass at 160 Hz, y = u (y + x - x'),
// u = exp(-2 pi 160 / sr), then a one-pole low-pass y += (x - y) a at the tone's corner.
double filterGain(double hz, double toneHz)
{
    const std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * hz / kRate); // z^-1
    const double u = std::exp(-2.0 * M_PI * 160.0 / kRate);
    const double a = 1.0 - std::exp(-2.0 * M_PI * toneHz / kRate);
    return std::abs(u * (1.0 - z1) / (1.0 - u * z1)) * std::abs(a / (1.0 - (1.0 - a) * z1));
}
} // namespace

// With wow 0 the echo starts exactly one echo time after the note, on both channels alike: the
// division's length at the tempo, kept within 0.02..1.9 s, tempo at least 20 bpm.
TEST(TapeEcho, EchoStartsOneEchoTimeAfterTheNote)
{
    const struct
    {
        int32_t division;
        double bpm;
        long samples;
    } cases[] = {
        {7, 120.0, 18000}, // 1/8. = 0.375 s
        {9, 120.0, 48000}, // 1/2 = 1 s
        {9, 30.0, 91200},  // 4 s asked, 1.9 s played
        {0, 400.0, 960},   // 18.75 ms asked, 20 ms played
        {0, 10.0, 18000},  // 10 bpm counts as 20: 1/32 = 0.375 s
    };
    const size_t at = 300;
    for (const auto& c : cases)
    {
        const FxParams p = tapeParams(c.division, c.bpm);
        FxBus bus = preparedBus(p);
        const size_t n = at + size_t(c.samples) + 2000;
        const Stereo out = render(bus, p, sendTo(kFxTapeEcho, impulse(n, at)), n);
        EXPECT_EQ(testsig::onset(out.left, 1e-6), long(at) + c.samples) << c.division << " at " << c.bpm;
        EXPECT_GT(testsig::peak(out.left), 0.1);
        EXPECT_EQ(out.left, out.right);
    }
}

// Quiet signals pass the loop's filters and the saturator's small-signal gain 1.6 / tanh(1.6);
// the tone moves the low-pass from 700 Hz to 12 kHz.
TEST(TapeEcho, QuietEchoLevelFollowsFiltersToneAndSaturatorGain)
{
    const double smallSignal = 1.6 / std::tanh(1.6);
    const struct
    {
        float tone;
        double toneHz, hz;
    } cases[] = {
        {1.0f, 12000.0, 1000.0}, {0.0f, 700.0, 1000.0}, {0.0f, 700.0, 4000.0}, {0.5f, 2898.3, 1000.0}};
    const size_t n = 48000, from = 24000, to = 40000; // echo of the steady part of the tone
    for (const auto& c : cases)
    {
        const FxParams p = tapeParams(7, 120.0, 0.0f, c.tone);
        FxBus bus = preparedBus(p);
        const std::vector<float> x = sine(n, c.hz, 0.01f);
        const Stereo out = render(bus, p, sendTo(kFxTapeEcho, x), n);
        const double gain = testsig::rms(out.left, from, to) / testsig::rms(x, from - 18000, to - 18000);
        EXPECT_NEAR(gain / (smallSignal * filterGain(c.hz, c.toneHz)), 1.0, 0.01) << c.tone << " " << c.hz;
    }
}

// A loud send saturates: the echo never exceeds 1 / tanh(1.6).
TEST(TapeEcho, LoudEchoSaturatesBelowOnePointOhEightFive)
{
    const FxParams p = tapeParams(7, 120.0);
    FxBus bus = preparedBus(p);
    const size_t n = 40000;
    const Stereo out = render(bus, p, sendTo(kFxTapeEcho, sine(n, 1000.0, 3.0f)), n);
    EXPECT_LE(testsig::peak(out.left), 1.0 / std::tanh(1.6) + 1e-6);
    EXPECT_GT(testsig::peak(out.left), 1.05);
}

// At feedback 1 quiet repeats come back at feedbackCurve(1) x the saturator's small-signal gain
// (less the filters' small loss): about 0.72, far more than the curve's 0.42. The tail estimate
// counts with that gain.
TEST(TapeEcho, QuietRepeatsFallByTheSmallSignalLoopGain)
{
    const FxParams p = tapeParams(2, 120.0, 1.0f); // 1/16: 6000 samples
    FxBus bus = preparedBus(p);
    const size_t spacing = 6000, n = 20 * spacing;
    const Stereo out = render(bus, p, sendTo(kFxTapeEcho, impulse(n, 0, 0.01f)), n);
    const double loopGain = feedbackCurve(1.0) * tapeSmallSignalGain();
    EXPECT_NEAR(loopGain, 0.7289, 1e-4);
    for (size_t r = 10; r < 18; ++r)
    {
        const double ratio = testsig::rms(out.left, (r + 1) * spacing, (r + 2) * spacing) /
                             testsig::rms(out.left, r * spacing, (r + 1) * spacing);
        EXPECT_LE(ratio, loopGain) << "repeat " << r;
        EXPECT_GT(ratio, 0.95 * loopGain) << "repeat " << r;
    }
}
