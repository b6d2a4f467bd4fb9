#include "FxRig.h"
#include "common/Signal.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace aytumbo;
using namespace fxtest;

namespace
{
FxParams delayParams(int32_t division, float feedback, float spread, double bpm = 120.0)
{
    FxParams p = plainParams();
    p.delayTime = division;
    p.delayFeedback = feedback;
    p.delaySpread = spread;
    p.bpm = bpm;
    return p;
}

// Index of the largest magnitude at or after `from`.
size_t loudestFrom(const std::vector<float>& x, size_t from)
{
    size_t best = from;
    for (size_t k = from; k < x.size(); ++k)
        if (std::fabs(x[k]) > std::fabs(x[best])) best = k;
    return best;
}
} // namespace

// Each division at 120 bpm: a delay of D samples sounds D + 1 samples after the note, and indices
// outside 0..9 take the nearest end. At 400 bpm the first echo comes 901 samples after a note at
// the very start, at full level: the line starts on its settings, not crossfading from a default.
TEST(Delay, FirstEchoOfEachDivisionAtItsSample)
{
    const struct
    {
        int32_t division;
        long echo;
        double bpm;
        size_t at;
    } cases[] = {
        {-3, 3001, 120.0, 100}, {0, 3001, 120.0, 100},  {1, 4001, 120.0, 100},  {2, 6001, 120.0, 100},
        {3, 8001, 120.0, 100},  {4, 9001, 120.0, 100},  {5, 12001, 120.0, 100}, {6, 16001, 120.0, 100},
        {7, 18001, 120.0, 100}, {8, 24001, 120.0, 100}, {9, 48001, 120.0, 100}, {12, 48001, 120.0, 100},
        {0, 901, 400.0, 0},
    };
    for (const auto& c : cases)
    {
        const size_t at = c.at;
        const FxParams p = delayParams(c.division, 0.0f, 0.0f, c.bpm);
        FxBus bus = preparedBus(p);
        const Stereo out = render(bus, p, sendTo(kFxDelay, impulse(50000, at)), 50000);
        EXPECT_EQ(testsig::onset(out.left, 1e-6), long(at) + c.echo) << "division " << c.division;
        EXPECT_EQ(testsig::onset(out.right, 1e-6), long(at) + c.echo) << "division " << c.division;
        EXPECT_FLOAT_EQ(out.left[at + size_t(c.echo)], 1.0f) << "division " << c.division;
    }
}

// The right line is later by 1 + 0.5 spread; with feedback 0 each side has exactly one echo.
TEST(Delay, SpreadDelaysTheRightEchoOnly)
{
    const struct
    {
        float spread;
        long right;
    } cases[] = {{0.0f, 12001}, {0.3f, 13801}, {1.0f, 18001}};
    const size_t at = 37, n = 40000;
    for (const auto& c : cases)
    {
        const FxParams p = delayParams(5, 0.0f, c.spread);
        FxBus bus = preparedBus(p);
        const Stereo out = render(bus, p, sendTo(kFxDelay, impulse(n, at, 0.5f)), n);
        EXPECT_EQ(testsig::onset(out.left, 1e-6), long(at) + 12001) << c.spread;
        EXPECT_EQ(testsig::onset(out.right, 1e-6), long(at) + c.right) << c.spread;
        EXPECT_FLOAT_EQ(out.left[at + 12001], 0.5f);
        EXPECT_FLOAT_EQ(out.right[at + size_t(c.right)], 0.5f);
        EXPECT_EQ(testsig::peak(out.left, at + 12002), 0.0) << "a second echo on the left";
        EXPECT_EQ(testsig::peak(out.right, at + size_t(c.right) + 1), 0.0) << "a second echo on the right";
    }
}

TEST(Delay, AtFeedbackOneEachRepeatIsPointNineOfTheLast)
{
    const FxParams p = delayParams(2, 1.0f, 0.0f); // 1/16: 6000 samples
    FxBus bus = preparedBus(p);
    const size_t n = 8 * 6001 + 10;
    const Stereo out = render(bus, p, sendTo(kFxDelay, impulse(n, 0, 0.8f)), n);
    float last = 0.8f;
    for (size_t r = 1; r <= 8; ++r)
    {
        const size_t at = r * 6001;
        EXPECT_EQ(loudestFrom(out.left, at - 6000), at) << "repeat " << r;
        EXPECT_NEAR(out.left[at] / last, r == 1 ? 1.0 : 0.9, 1e-6) << "repeat " << r;
        last = out.left[at];
    }
}

// 1/2 at 20 bpm asks for 6 s; the line plays its longest, one sample short of its ring (2^18 up to
// 48 kHz, longer at higher rates so that it holds at least the 48 kHz time), so the echo lands a
// ring's length after the note (not one sample after it, where a delay of the ring's length would
// wrap to), and the bus keeps the delay running until the echo is back even though that is past
// 4.5 s.
TEST(Delay, LongestDelayAtSlowTempoLandsARingLengthLate)
{
    const struct
    {
        double rate;
        size_t ring;
    } cases[] = {{44100.0, 1u << 18},
                 {48000.0, 1u << 18},
                 {88200.0, 1u << 19},
                 {96000.0, 1u << 19},
                 {192000.0, 1u << 20}};
    const size_t at = 5;
    for (const auto& c : cases)
        for (float spread : {0.0f, 1.0f})
        {
            const size_t n = c.ring + 2000;
            const FxParams p = delayParams(9, 0.0f, spread, 20.0);
            FxBus bus = preparedBus(p, c.rate);
            const Stereo out = render(bus, p, sendTo(kFxDelay, impulse(n, at)), n);
            for (const auto* side : {&out.left, &out.right})
            {
                EXPECT_EQ(testsig::onset(*side, 1e-6), long(at + c.ring)) << c.rate << " spread " << spread;
                EXPECT_FLOAT_EQ((*side)[at + c.ring], 1.0f) << c.rate;
            }
        }
}

// "1/2" at 60 bpm with spread 0.3 echoes 2000 ms and 2300 ms after the note at every rate.
TEST(Delay, HalfNoteAtSixtyBpmEchoesOnTimeAtEveryRate)
{
    const size_t at = 3;
    for (double rate : {44100.0, 48000.0, 88200.0, 96000.0, 192000.0})
    {
        const size_t n = size_t(2.4 * rate);
        const FxParams p = delayParams(9, 0.0f, 0.3f, 60.0);
        FxBus bus = preparedBus(p, rate);
        const Stereo out = render(bus, p, sendTo(kFxDelay, impulse(n, at)), n);
        EXPECT_EQ(testsig::onset(out.left, 1e-6), long(at) + std::lround(2.0 * rate) + 1) << rate;
        EXPECT_EQ(testsig::onset(out.right, 1e-6), long(at) + std::lround(2.3 * rate) + 1) << rate;
    }
}

// A time change while a tone rings crossfades the two read positions with a smoothstep over 20 ms:
// no step larger than the tone's own and no pitch sweep (a moving read head would bend the pitch
// by far more than the few per cent the 45 degree phase turn between the two reads costs), and
// the new time holds afterwards.
TEST(Delay, TimeChangeCrossfadesWithoutClickOrPitchSweep)
{
    const double hz = 441.0;
    const float amp = 0.5f;
    const size_t n = 48000, change = 30000;
    const FxParams before = delayParams(5, 0.0f, 0.0f);
    const FxParams after = delayParams(7, 0.0f, 0.0f); // 12000 -> 18000 samples
    FxBus bus = preparedBus(before);
    const std::vector<float> x = sine(n, hz, amp);
    const Stereo out = render(bus, before, sendTo(kFxDelay, x), n, {256}, {{change, after}});

    const double maxStep = amp * 2.0 * M_PI * hz / kRate;
    double worst = 0.0;
    for (size_t k = change - 2000; k < change + 3000; ++k)
        worst = std::max(worst, double(std::fabs(out.left[k + 1] - out.left[k])));
    EXPECT_LT(worst, maxStep * 1.02);

    EXPECT_NEAR(testsig::zeroCrossingFrequency(out.left, change, change + 960, kRate), hz, hz * 0.03);
    for (size_t k = change + 1000; k < n; k += 997) EXPECT_EQ(out.left[k], x[k - 18001]) << k;
}

// The recirculating signal is soft-limited below 5 however loud the send.
TEST(Delay, RecirculationStaysBelowFive)
{
    const FxParams p = delayParams(0, 1.0f, 0.0f);
    FxBus bus = preparedBus(p);
    const size_t n = 30000;
    const Stereo out = render(bus, p, sendTo(kFxDelay, std::vector<float>(n, 3.0f)), n);
    EXPECT_GT(testsig::peak(out.left, 20000), 4.9);
    EXPECT_LT(testsig::peak(out.left), 5.0);
    EXPECT_TRUE(testsig::allFinite(out.left));
}
