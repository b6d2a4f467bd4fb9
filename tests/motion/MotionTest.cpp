/*
 * Checks the motion code that moves a pad dot over time. moveDot places a dot from its knobs, a
 * beat position and an optional recorded path, given either as a plain MotionPath or as an
 * AtomicPath whose store cleans bad points. motionCycleBeats sets how many beats one cycle of a
 * shape takes, motionRandom supplies the per-lane, per-cycle points the Random shape glides
 * between, and resampleGesture turns a drawn gesture into the fixed 64-point path. Most tests are
 * tables of beat and expected position, and non-finite inputs are checked to keep the dot finite
 * and on the pad.
 */
#include "seq/Motion.h"

#include "engine/dsp/Dsp.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace aytumbo::seq;

namespace
{
// Positions lie in 0..1, so 1e-5 absorbs float rounding in the shape formulas.
constexpr float kTol = 1e-5f;

// Rate indices: 0 "4 bars", 1 "2 bars", 2 "1 bar", 3 "1/2", 4 "1/4", 5 "1/8".
MotionKnobs knobs(int shape, int rate, float depth = 1.0f, float x = 0.5f, float y = 0.5f)
{
    // Shape and rate indices are stored as floats, the way the parameters hold them; the dot
    // defaults to the pad centre and depth to 1.
    MotionKnobs k;
    k.x = x;
    k.y = y;
    k.motion = float(shape);
    k.motion_rate = float(rate);
    k.motion_depth = depth;
    return k;
}

// A path whose points are easy to tell apart: x climbs from 0 to 1, y alternates.
MotionPath zigzagPath()
{
    MotionPath p;
    // x = a / 63 puts point 0 at 0 and point 63 at 1; y is 0.25 on even points and 0.75 on odd
    // ones.
    for (int a = 0; a < kPathPoints; ++a) p[size_t(a)] = {float(a) / 63.0f, a % 2 == 0 ? 0.25f : 0.75f};
    return p;
}

void expectDot(const DotPosition& d, float x, float y, const char* what, double beat)
{
    EXPECT_NEAR(d.x, x, kTol) << what << " at beat " << beat;
    EXPECT_NEAR(d.y, y, kTol) << what << " at beat " << beat;
}
} // namespace

TEST(Motion, OffLeavesTheDotAtItsParametersAndInactive)
{
    // Off returns the knob position unchanged, even with a null path and a beat partway through a
    // cycle.
    const auto d =
        moveDot(0, knobs(kMotionOff, 2, 1.0f, 0.3f, 0.8f), 1.7, static_cast<const MotionPath*>(nullptr));
    EXPECT_EQ(d.x, 0.3f);
    EXPECT_EQ(d.y, 0.8f);
    EXPECT_FALSE(d.active);
}

TEST(Motion, ShapesAtKnownBeats)
{
    // Dot at the pad's centre, depth 1: the dot is 0.5 + 0.5 * the shape's offset.
    struct Case
    {
        int shape, rate;
        double beat;
        float x, y;
        const char* name;
    };
    const float s45 = 0.5f + 0.5f * std::sqrt(0.5f); // 0.5 + 0.5 sin(pi / 4)
    // At "1 bar" (rate 2) the Circle takes four beats: beat 0 is right, 1 top, 2 left and 3
    // bottom, and beat 7 repeats beat 3 one cycle later. The Spiral radius is 0.55 + 0.45 sin(2 pi
    // h / 8), where h is the beat counted in cycles (beat / 4), while the angle turns once per
    // cycle. Beat 9 is a quarter turn into a cycle with h = 2.25, so the dot sits straight above
    // the centre at that radius.
    const Case cases[] = {
        {kMotionCircle, 2, 0.0, 1.0f, 0.5f, "Circle"},
        {kMotionCircle, 2, 1.0, 0.5f, 1.0f, "Circle"},
        {kMotionCircle, 2, 2.0, 0.0f, 0.5f, "Circle"},
        {kMotionCircle, 2, 3.0, 0.5f, 0.0f, "Circle"},
        {kMotionCircle, 2, 7.0, 0.5f, 0.0f, "Circle, next bar"},
        {kMotionFigure8, 3, 0.25, s45, 1.0f, "Figure 8"},
        {kMotionFigure8, 3, 0.5, 1.0f, 0.5f, "Figure 8"},
        {kMotionFigure8, 3, 1.5, 0.0f, 0.5f, "Figure 8"},
        {kMotionLeftRight, 4, 0.25, 1.0f, 0.5f, "Left-Right"},
        {kMotionLeftRight, 4, 0.75, 0.0f, 0.5f, "Left-Right"},
        {kMotionUpDown, 4, 0.25, 0.5f, 1.0f, "Up-Down"},
        {kMotionUpDown, 4, 0.75, 0.5f, 0.0f, "Up-Down"},
        {kMotionDiagonalAD, 2, 1.0, 1.0f, 1.0f, "Diagonal A-D"},
        {kMotionDiagonalAD, 2, 3.0, 0.0f, 0.0f, "Diagonal A-D"},
        {kMotionDiagonalBC, 2, 1.0, 1.0f, 0.0f, "Diagonal B-C"},
        {kMotionDiagonalBC, 2, 3.0, 0.0f, 1.0f, "Diagonal B-C"},
        // Square at "1/4" (a one-beat cycle): one edge per quarter cycle, from the corner (-1, -1).
        {kMotionSquare, 4, 0.0, 0.0f, 0.0f, "Square"},
        {kMotionSquare, 4, 0.125, 0.5f, 0.0f, "Square"},
        {kMotionSquare, 4, 0.25, 1.0f, 0.0f, "Square"},
        {kMotionSquare, 4, 0.375, 1.0f, 0.5f, "Square"},
        {kMotionSquare, 4, 0.5, 1.0f, 1.0f, "Square"},
        {kMotionSquare, 4, 0.625, 0.5f, 1.0f, "Square"},
        {kMotionSquare, 4, 0.75, 0.0f, 1.0f, "Square"},
        {kMotionSquare, 4, 0.875, 0.0f, 0.5f, "Square"},
        {kMotionLissajous, 5, 0.0625, s45, 1.0f, "Lissajous 3:2"},
        {kMotionLissajous, 5, 0.125, 0.0f, 0.5f, "Lissajous 3:2"},
        // Spiral at "1 bar": the radius is 0.55 at h = 0, 1 at h = 2, 0.1 at h = 6 (and h = -2).
        {kMotionSpiral, 2, 0.0, 0.775f, 0.5f, "Spiral"},
        {kMotionSpiral, 2, 8.0, 1.0f, 0.5f, "Spiral"},
        {kMotionSpiral, 2, 24.0, 0.55f, 0.5f, "Spiral"},
        {kMotionSpiral, 2, -8.0, 0.55f, 0.5f, "Spiral"},
        {kMotionSpiral, 2, 9.0, 0.5f,
         0.5f + 0.5f * float(0.55 + 0.45 * std::sin(2.0 * aytumbo::kPi * 2.25 / 8.0)), "Spiral"},
        // Rate indices outside 0..5 are clamped: 9 plays "1/8", -2 plays "4 bars".
        {kMotionCircle, 9, 0.125, 0.5f, 1.0f, "Circle at rate 9"},
        {kMotionCircle, -2, 4.0, 0.5f, 1.0f, "Circle at rate -2"},
    };
    for (const auto& c : cases)
    {
        // Lane 1 is used, and the fixed shapes here are given no path.
        const auto d = moveDot(1, knobs(c.shape, c.rate), c.beat, static_cast<const MotionPath*>(nullptr));
        expectDot(d, c.x, c.y, c.name, c.beat);
        EXPECT_TRUE(d.active) << c.name;
    }
}

TEST(Motion, CycleLengthsOfTheRates)
{
    // Each step down the rate list halves the cycle, from 16 beats for "4 bars" to half a beat for
    // "1/8".
    const double beats[] = {16.0, 8.0, 4.0, 2.0, 1.0, 0.5};
    for (int r = 0; r < 6; ++r) EXPECT_EQ(motionCycleBeats(r), beats[r]) << r;
}

TEST(Motion, DepthScalesTheSwingAndThePadEdgeClamps)
{
    struct Case
    {
        float dotX, depth;
        double beat; // Left-Right at "1/4": full right at 0.25, full left at 0.75
        float x;
    };
    // x = dot ± 0.5 × depth, clamped to 0..1. Dot 0.9 swinging right clips at 1 and swinging left
    // lands at 0.4, and dot 0.2 with depth 3 plays as depth 1 and reaches 0.7.
    const Case cases[] = {
        {0.5f, 0.5f, 0.25, 0.75f}, {0.5f, 0.0f, 0.25, 0.5f}, {0.5f, 0.2f, 0.75, 0.4f},
        {0.9f, 1.0f, 0.25, 1.0f},  {0.9f, 1.0f, 0.75, 0.4f}, {0.1f, 1.0f, 0.75, 0.0f},
        {0.2f, 3.0f, 0.25, 0.7f}, // depth above 1 plays as 1
    };
    for (const auto& c : cases)
    {
        const auto d = moveDot(0, knobs(kMotionLeftRight, 4, c.depth, c.dotX), c.beat,
                               static_cast<const MotionPath*>(nullptr));
        EXPECT_NEAR(d.x, c.x, kTol) << "dot " << c.dotX << " depth " << c.depth << " beat " << c.beat;
        // Left-Right moves only x, so y keeps its 0.5 parameter exactly.
        EXPECT_EQ(d.y, 0.5f);
    }
}

TEST(Motion, RandomPointValues)
{
    struct Case
    {
        int lane;
        uint32_t cycle;
        int axis;
        double value;
    };
    // Pins exact outputs for given lane, cycle and axis, so any change to how motionRandom draws
    // its numbers shows up here; cycle 0xFFFFFFFF covers the top of the cycle range.
    const Case cases[] = {
        {0, 0, 0, -1.0},
        {0, 0, 1, 0.5138780804150453},
        {0, 1, 0, -0.9671320668345159},
        {2, 7, 1, -0.13057145037003126},
        {4, 0xFFFFFFFFu, 0, -0.8898603799496452},
        {3, 100, 1, 0.3185320820935378},
    };
    for (const auto& c : cases) EXPECT_NEAR(motionRandom(c.lane, c.cycle, c.axis), c.value, 1e-7) << c.lane;

    // Sweeps five lanes, 2000 cycles and both axes to show the -1..1 range holds well beyond the
    // table.
    for (int lane = 0; lane < 5; ++lane)
        for (uint32_t cycle = 0; cycle < 2000; ++cycle)
            for (int axis = 0; axis < 2; ++axis)
            {
                const float v = motionRandom(lane, cycle, axis);
                ASSERT_GE(v, -1.0f);
                ASSERT_LE(v, 1.0f);
            }
}

TEST(Motion, RandomGlidesFromThisCyclesPointToTheNext)
{
    // "1 bar", depth 0.5 from the centre: the dot is 0.5 + 0.25 * the glided point, never clamped.
    const int lane = 2;
    // Rate 2 is a four-beat cycle, so cycle n spans beats 4n to 4n + 4.
    auto dotAt = [&](double beat, int forLane) {
        return moveDot(forLane, knobs(kMotionRandom, 2, 0.5f), beat, static_cast<const MotionPath*>(nullptr));
    };
    // Expected glide: a cosine ease s from this cycle's point a to the next cycle's point b,
    // scaled by depth 0.5 times the half-pad swing of 0.5.
    auto glide = [&](uint32_t cycle, int axis, double s)
    {
        const double a = motionRandom(lane, cycle, axis), b = motionRandom(lane, cycle + 1, axis);
        return float(0.5 + 0.25 * (a + (b - a) * s));
    };

    struct Case
    {
        double beat;
        uint32_t cycle;
        double s; // 0.5 - 0.5 cos(pi * phase)
    };
    // Beat 1 is phase 0.25, so s = 0.5 - 0.5 cos(pi / 4), about 0.146; beat 151 is three beats
    // into cycle 37, phase 0.75.
    const Case cases[] = {{0.0, 0, 0.0},
                          {1.0, 0, 0.5 - 0.5 * std::cos(aytumbo::kPi / 4)},
                          {2.0, 0, 0.5},
                          {4.0, 1, 0.0},
                          {4.0 * 37 + 3.0, 37, 0.5 - 0.5 * std::cos(aytumbo::kPi * 0.75)}};
    for (const auto& c : cases)
    {
        const auto d = dotAt(c.beat, lane);
        expectDot(d, glide(c.cycle, 0, c.s), glide(c.cycle, 1, c.s), "Random", c.beat);
        EXPECT_TRUE(d.active);
    }

    // No jump where one cycle hands over to the next.
    expectDot(dotAt(4.0 - 1e-9, lane), dotAt(4.0, lane).x, dotAt(4.0, lane).y, "Random at the bar line", 4.0);
    // The same bar gives the same points again; other bars and other lanes give others.
    const auto first = dotAt(41.3, lane), again = dotAt(41.3, lane);
    EXPECT_EQ(first.x, again.x);
    EXPECT_EQ(first.y, again.y);
    // Beat 41.3 falls in cycle 10 and beat 45.3 in cycle 11, so their points differ.
    EXPECT_NE(dotAt(41.3, lane).x, dotAt(45.3, lane).x);
    // Lane 3 draws different points from lane 2 in the same cycle.
    EXPECT_NE(dotAt(41.3, lane).x, dotAt(41.3, 3).x);
}

TEST(Motion, RecordedFollowsThePathAndLoopsFromTheLastPointToTheFirst)
{
    const MotionPath path = zigzagPath();
    // The same cases run against this shared copy to show moveDot gives the same dot from it as
    // from the plain array.
    AtomicPath shared;
    shared.store(path);

    // "1/4": the 64 points take one beat.
    struct Case
    {
        double beat;
        float x, y;
    };
    // With 64 points per beat, point k is reached at beat k / 64, and beats in between interpolate
    // linearly. At 5.25 / 64 the dot is a quarter of the way from point 5 to point 6, so y = 0.75
    // × 0.75 + 0.25 × 0.25 = 0.625. After point 63 one more step leads back to point 0.
    const Case cases[] = {
        {0.0, 0.0f, 0.25f},
        {5.0 / 64.0, 5.0f / 63.0f, 0.75f},
        {5.25 / 64.0, (0.75f * 5.0f + 0.25f * 6.0f) / 63.0f, 0.625f},
        {63.0 / 64.0, 1.0f, 0.75f},
        {63.5 / 64.0, 0.5f, 0.5f}, // halfway from point 63 back to point 0
        {1.0 + 5.0 / 64.0, 5.0f / 63.0f, 0.75f},
    };
    for (const auto& c : cases)
    {
        // At depth 1 the knob position (0.9, 0.1) has no effect, and the path alone places the
        // dot.
        expectDot(moveDot(0, knobs(kMotionRecorded, 4, 1.0f, 0.9f, 0.1f), c.beat, &path), c.x, c.y, "path",
                  c.beat);
        expectDot(moveDot(0, knobs(kMotionRecorded, 4, 1.0f, 0.9f, 0.1f), c.beat, &shared), c.x, c.y,
                  "shared path", c.beat);
    }

    // Depth 0.5: halfway between the dot's parameters and the path.
    const auto half = moveDot(0, knobs(kMotionRecorded, 4, 0.5f, 0.9f, 0.1f), 5.0 / 64.0, &path);
    EXPECT_NEAR(half.x, 0.5f * (0.9f + 5.0f / 63.0f), kTol);
    EXPECT_NEAR(half.y, 0.5f * (0.1f + 0.75f), kTol);
    EXPECT_TRUE(half.active);
}

TEST(Motion, RecordedWithoutAPathStaysStill)
{
    // Recorded with a null AtomicPath behaves like Off: knob position, inactive.
    const auto d =
        moveDot(3, knobs(kMotionRecorded, 4, 1.0f, 0.3f, 0.6f), 0.4, static_cast<const AtomicPath*>(nullptr));
    EXPECT_EQ(d.x, 0.3f);
    EXPECT_EQ(d.y, 0.6f);
    EXPECT_FALSE(d.active);
}

TEST(Motion, BadPathPointsNeverReachTheDot)
{
    MotionPath path = zigzagPath();
    // Point 5 is wholly non-finite and point 6 has a non-finite x and an off-pad y; the sampled
    // beats land on each bad point and halfway past it.
    path[5] = {NAN, INFINITY};
    path[6] = {-INFINITY, 2.0f};
    for (double beat : {5.0 / 64.0, 5.5 / 64.0, 6.0 / 64.0, 6.5 / 64.0})
    {
        const auto d = moveDot(0, knobs(kMotionRecorded, 4, 1.0f, 0.4f, 0.6f), beat, &path);
        EXPECT_TRUE(std::isfinite(d.x) && std::isfinite(d.y)) << beat;
        EXPECT_TRUE(d.x >= 0.0f && d.x <= 1.0f && d.y >= 0.0f && d.y <= 1.0f) << beat;
    }
    // A coordinate that cannot be followed leaves that coordinate at its parameter.
    const auto d = moveDot(0, knobs(kMotionRecorded, 4, 1.0f, 0.4f, 0.6f), 5.0 / 64.0, &path);
    EXPECT_EQ(d.x, 0.4f);
    EXPECT_EQ(d.y, 0.6f);

    // The shared copy is made safe as it is stored.
    AtomicPath shared;
    shared.store(path);
    const auto stored = shared.load();
    // Storing turns the NaN and -INFINITY x into 0 and the INFINITY and 2 y into 1, while good
    // points are kept unchanged.
    EXPECT_EQ(stored[5].x, 0.0f);
    EXPECT_EQ(stored[5].y, 1.0f);
    EXPECT_EQ(stored[6].x, 0.0f);
    EXPECT_EQ(stored[6].y, 1.0f);
    EXPECT_EQ(stored[7].x, path[7].x);
}

TEST(Motion, BadParametersAndPositionsGiveAFiniteDotOnThePad)
{
    struct Case
    {
        MotionKnobs k;
        double beat;
    };
    // Covers non-finite positions, depth and beats, a beat just below zero and a huge beat; -1e-20
    // makes the phase round to exactly 1, the end of the cycle.
    const Case cases[] = {
        {knobs(kMotionOff, 2, 1.0f, NAN, 0.5f), 0.0},
        {knobs(kMotionCircle, 2, NAN), 1.0},
        {knobs(kMotionCircle, 2, 1.0f, INFINITY, -INFINITY), 1.0},
        {knobs(kMotionSpiral, 2), double(NAN)},
        {knobs(kMotionRandom, 2), double(INFINITY)},
        {knobs(kMotionSquare, 4), -1e-20}, // rounds to a phase of exactly 1
        {knobs(kMotionRandom, 5), 1e300},
    };
    for (const auto& c : cases)
    {
        const auto d = moveDot(4, c.k, c.beat, static_cast<const MotionPath*>(nullptr));
        EXPECT_TRUE(std::isfinite(d.x) && std::isfinite(d.y)) << c.beat;
        EXPECT_TRUE(d.x >= 0.0f && d.x <= 1.0f && d.y >= 0.0f && d.y <= 1.0f) << c.beat;
    }
    MotionKnobs nanShape = knobs(kMotionCircle, 2);
    nanShape.motion = NAN; // plays as Off
    EXPECT_FALSE(moveDot(0, nanShape, 1.0, static_cast<const MotionPath*>(nullptr)).active);
}

TEST(Motion, GestureIsResampledTo64PointsByIndex)
{
    MotionPath out;

    // Two points: 64 evenly spaced points from the first toward the second.
    ASSERT_TRUE(resampleGesture(std::vector<PathPoint>{{0.1f, 0.2f}, {0.9f, 0.6f}}, out));
    // Two points are spread over 64 steps by index, so step a is a / 64 of the way and step 63
    // stops short of the second point.
    for (int a = 0; a < kPathPoints; ++a)
    {
        EXPECT_NEAR(out[size_t(a)].x, 0.1f + 0.8f * float(a) / 64.0f, kTol) << a;
        EXPECT_NEAR(out[size_t(a)].y, 0.2f + 0.4f * float(a) / 64.0f, kTol) << a;
    }

    // 65 points: point a of the path is point a of the gesture; the last one is left out.
    std::vector<juce::Point<float>> gesture;
    // 65 points give one gesture point per path step, so the first 64 are copied exactly.
    for (int i = 0; i <= 64; ++i) gesture.push_back({float(i) / 64.0f, 1.0f - float(i) / 64.0f});
    ASSERT_TRUE(resampleGesture(gesture, out));
    for (int a = 0; a < kPathPoints; ++a)
    {
        EXPECT_EQ(out[size_t(a)].x, gesture[size_t(a)].x) << a;
        EXPECT_EQ(out[size_t(a)].y, gesture[size_t(a)].y) << a;
    }

    // Three points: index position a / 32 along the corner (0,0) -> (1,0) -> (1,1).
    ASSERT_TRUE(resampleGesture(std::vector<PathPoint>{{0, 0}, {1, 0}, {1, 1}}, out));
    // With three points the 64 steps cover two segments of 32 steps each; step 63 is 31 / 32 =
    // 0.96875 up the second segment.
    const std::pair<int, PathPoint> corner[] = {
        {16, {0.5f, 0.0f}}, {32, {1.0f, 0.0f}}, {48, {1.0f, 0.5f}}, {63, {1.0f, 0.96875f}}};
    for (const auto& [a, p] : corner)
    {
        EXPECT_NEAR(out[size_t(a)].x, p.x, kTol) << a;
        EXPECT_NEAR(out[size_t(a)].y, p.y, kTol) << a;
    }

    // Points outside the pad are clamped onto it.
    ASSERT_TRUE(resampleGesture(std::vector<PathPoint>{{-0.5f, 0.5f}, {1.5f, 0.5f}}, out));
    // x would run -0.5 + 2a / 64: step 0 clamps to 0, step 32 is 0.5, and step 56 would be 1.25
    // and clamps to 1.
    EXPECT_EQ(out[0].x, 0.0f);
    EXPECT_NEAR(out[32].x, 0.5f, kTol);
    EXPECT_EQ(out[56].x, 1.0f);
}

TEST(Motion, GestureWithFewerThanTwoFinitePointsIsRefused)
{
    // out starts as the zigzag path so each refused call can be shown to leave it untouched.
    MotionPath out = zigzagPath();
    const MotionPath before = out;
    // Empty, one point, one finite plus one non-finite, and two points that each have a non-finite
    // coordinate all leave fewer than two finite points.
    const std::vector<std::vector<PathPoint>> refused = {
        {}, {{0.5f, 0.5f}}, {{0.5f, 0.5f}, {NAN, 0.2f}}, {{INFINITY, 0.1f}, {0.2f, -INFINITY}}};
    for (const auto& g : refused)
    {
        EXPECT_FALSE(resampleGesture(g, out)) << g.size();
        for (int a = 0; a < kPathPoints; ++a)
        {
            EXPECT_EQ(out[size_t(a)].x, before[size_t(a)].x);
            EXPECT_EQ(out[size_t(a)].y, before[size_t(a)].y);
        }
    }

    // Non-finite points are dropped; the rest make the path.
    ASSERT_TRUE(resampleGesture(
        std::vector<PathPoint>{{0.1f, 0.1f}, {NAN, 0.5f}, {0.9f, INFINITY}, {0.5f, 0.5f}}, out));
    // Dropping the two bad points leaves (0.1, 0.1) and (0.5, 0.5), which are spread as in the
    // two-point case.
    for (int a = 0; a < kPathPoints; ++a)
    {
        EXPECT_NEAR(out[size_t(a)].x, 0.1f + 0.4f * float(a) / 64.0f, kTol) << a;
        EXPECT_NEAR(out[size_t(a)].y, 0.1f + 0.4f * float(a) / 64.0f, kTol) << a;
    }
}
