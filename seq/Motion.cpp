/*
 * Computes a lane's dot position at a beat position. The motion choice selects off, a drawn shape
 * or a recorded path. Beats are divided into cycles whose length comes from the rate choice. A
 * shape's offset, scaled by half the depth, is added to the knob position, while a recorded path
 * is blended toward by the depth. Non-finite results fall back to the knob value, and the result
 * is clamped to 0..1. Both moveDot overloads share one template that differs only in how a path
 * point is read.
 */
#include "seq/Motion.h"

#include "engine/dsp/Dsp.h"
#include "engine/dsp/Finite.h"

#include <algorithm>
#include <cmath>

namespace aytumbo::seq
{

namespace
{
// Indexed by the rate choice: rate 0 is a 16-beat cycle, rate 5 is half a beat.
constexpr double kCycleBeats[6] = {16.0, 8.0, 4.0, 2.0, 1.0, 0.5};

// Beyond this many cycles the phase has no precision left; such a position restarts at 0.
constexpr double kMaxCycles = 1e15;

// (int) of a choice parameter's raw value clamped to 0..hi; NaN gives 0.
int choiceIndex(float v, int hi) noexcept
{
    // For example, 7.6 with hi 5 gives 5 and -1 gives 0; NaN fails the first comparison and gives
    // 0.
    return int(v >= 0.0f ? (v <= float(hi) ? v : float(hi)) : 0.0f);
}

PathPoint pathPoint(const MotionPath& p, int i) noexcept
{
    return p[size_t(i)];
}
PathPoint pathPoint(const AtomicPath& p, int i) noexcept
{
    return p.point(i);
}

template <class Path>
DotPosition moveDotImpl(int lane, const MotionKnobs& knobs, double beats, const Path* path) noexcept
{
    float x = knobs.x, y = knobs.y;
    const int m = choiceIndex(knobs.motion, kMotionRecorded);

    if (m != kMotionOff)
    {
        const double cyc = motionCycleBeats(choiceIndex(knobs.motion_rate, 5));
        // For example, beat 10 at a 4-beat cycle gives h 2.5, so cycle 2 at phase 0.5.
        double h = beats / cyc;
        if (!(std::fabs(h) < kMaxCycles)) h = 0.0; // also NaN and Inf
        double cycleStart = std::floor(h);
        double phase = h - cycleStart;
        if (phase >= 1.0) // a tiny negative h rounds to exactly 1
        {
            phase = 0.0;
            cycleStart += 1.0;
        }
        // Negative cycles wrap: -1 becomes 4294967295, so cycle + 1 wraps to 0 and the random
        // glide stays continuous across beat 0.
        const auto cycle = uint32_t(uint64_t(int64_t(cycleStart))); // the 32-bit truncation
        const float depth = clampUnit(knobs.motion_depth);

        if (m == kMotionRecorded)
        {
            if (path != nullptr)
            {
                // p lies in 0..kPathPoints; the modulo keeps i in range, and f is the fraction
                // between points i and j.
                const double p = phase * kPathPoints;
                const int i = int(p) % kPathPoints;
                const int j = (i + 1) % kPathPoints; // the loop closes from the last point to the first
                const auto f = float(p - std::floor(p));
                const PathPoint a = pathPoint(*path, i), b = pathPoint(*path, j);
                const float px = a.x + (b.x - a.x) * f;
                const float py = a.y + (b.y - a.y) * f;
                // Depth 1 lands on the path point and depth 0 keeps the knob position.
                x = x + (px - x) * depth;
                y = y + (py - y) * depth;
            }
        }
        else
        {
            const double a = kTwoPi * phase;
            double ox = 0.0, oy = 0.0;
            switch (m)
            {
            case kMotionCircle:
                ox = std::cos(a);
                oy = std::sin(a);
                break;
            case kMotionFigure8:
                ox = std::sin(a);
                oy = std::sin(2.0 * a);
                break;
            case kMotionLeftRight:
                ox = std::sin(a);
                break;
            case kMotionUpDown:
                oy = std::sin(a);
                break;
            case kMotionDiagonalAD:
                ox = std::sin(a);
                oy = ox;
                break;
            case kMotionDiagonalBC:
                ox = std::sin(a);
                oy = -ox;
                break;
            case kMotionSquare:
            {
                // One edge per quarter cycle, starting at the (-1, -1) corner.
                const double q = 4.0 * phase;
                const int k = std::min(int(q), 3);
                // f runs from -1 to 1 along each edge: phase 0.3 gives q 1.2, k 1 and f -0.6, so
                // the point is (1, -0.6) on the right edge.
                const double f = 2.0 * (q - k) - 1.0;
                const double edges[4][2] = {{f, -1.0}, {1.0, f}, {-f, 1.0}, {-1.0, -f}};
                ox = edges[k][0];
                oy = edges[k][1];
                break;
            }
            case kMotionLissajous:
                ox = std::sin(3.0 * a);
                oy = std::sin(2.0 * a);
                break;
            case kMotionSpiral:
            {
                // r swings between 0.1 and 1.0.
                const double r = 0.55 + 0.45 * std::sin(kTwoPi * h / 8.0); // breathes over 8 cycles
                ox = r * std::cos(a);
                oy = r * std::sin(a);
                break;
            }
            case kMotionRandom:
            {
                // Raised-cosine glide from this cycle's random point to the next one's.
                const double s = 0.5 - 0.5 * std::cos(kPi * phase);
                const double x0 = motionRandom(lane, cycle, 0), x1 = motionRandom(lane, cycle + 1u, 0);
                const double y0 = motionRandom(lane, cycle, 1), y1 = motionRandom(lane, cycle + 1u, 1);
                ox = x0 + (x1 - x0) * s;
                oy = y0 + (y1 - y0) * s;
                break;
            }
            default:
                break;
            }
            // Offsets lie in -1..1, so depth 1 swings the dot by ±0.5; a knob at 0.5 with a circle
            // spans 0..1.
            x = x + float(ox) * depth * 0.5f;
            y = y + float(oy) * depth * 0.5f;
        }
    }

    DotPosition d;
    d.x = clampUnit(finiteOr(x, knobs.x));
    d.y = clampUnit(finiteOr(y, knobs.y));
    // A recorded motion without a path leaves the dot inactive, at the knob position.
    d.active = m != kMotionOff && (m != kMotionRecorded || path != nullptr);
    return d;
}
} // namespace

double motionCycleBeats(int rate) noexcept
{
    return kCycleBeats[std::clamp(rate, 0, 5)];
}

float motionRandom(int lane, uint32_t cycle, int axis) noexcept
{
    // Integer mixing of lane, cycle and axis, so the same inputs always give the same value.
    uint32_t v = (uint32_t(lane) * 0x9E3779B9u) ^ (cycle * 0x9E3779B1u) ^ (uint32_t(axis) * 0x85EBCA6Bu);
    v ^= v >> 15;
    v *= 0x2C1B3C6Du;
    v ^= v >> 12;
    v *= 0x297A2D39u;
    v ^= v >> 15;
    // The low 16 bits map to -1..1: 0 gives -1 and 65535 gives 1.
    return float(double(v % 65536u) / 32767.5 - 1.0);
}

DotPosition moveDot(int lane, const MotionKnobs& knobs, double beats, const MotionPath* path) noexcept
{
    return moveDotImpl(lane, knobs, beats, path);
}

DotPosition moveDot(int lane, const MotionKnobs& knobs, double beats, const AtomicPath* path) noexcept
{
    return moveDotImpl(lane, knobs, beats, path);
}

} // namespace aytumbo::seq
