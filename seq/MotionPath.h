#pragma once

// A lane's recorded motion path: 64 points on the pad (unit coordinates, 0..1) that the dot
// follows in a loop, closing from the last point back to the first.

#include "engine/dsp/Dsp.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <vector>

namespace aytumbo::seq
{

constexpr int kPathPoints = 64;

struct PathPoint
{
    float x = 0.0f, y = 0.0f;
};

using MotionPath = std::array<PathPoint, kPathPoints>;

// Coordinates are clamped with aytumbo::clampUnit (NaN becomes 0), so a bad value can never
// travel on to a hit at the dot.
using aytumbo::clampUnit;

// The processor's shared copy of one lane's path: every coordinate is its own atomic, so the
// audio thread may read while the message thread stores. A path stored during a read may be seen
// partly old and partly new for one block, which is harmless because every point is valid on its
// own. The owner sets its "path recorded" flag only after store() has returned.
struct AtomicPath
{
    struct Point
    {
        std::atomic<float> x{0.0f}, y{0.0f};
    };
    Point points[kPathPoints];

    // Message thread. Each coordinate is clamped (NaN-safe) before it is stored.
    void store(const MotionPath& path) noexcept;
    // Any thread.
    MotionPath load() const noexcept;
    PathPoint point(int i) const noexcept;
};

// Resamples a drawn gesture to 64 points evenly by point index, from its first point to just
// before its last (the loop closes back to the first): point a lies at index (count-1) * a / 64
// of the gesture, linearly interpolated between its neighbours, clamped to 0..1. Points with a
// non-finite coordinate are dropped first. Returns false and leaves `out` untouched when fewer
// than two points remain. Message thread.
bool resampleGesture(const PathPoint* points, size_t count, MotionPath& out);

// The same for any point type with public float members x and y (juce::Point<float>).
template <class Point>
bool resampleGesture(const std::vector<Point>& gesture, MotionPath& out)
{
    std::vector<PathPoint> points;
    points.reserve(gesture.size());
    for (const auto& p : gesture) points.push_back({float(p.x), float(p.y)});
    return resampleGesture(points.data(), points.size(), out);
}

} // namespace aytumbo::seq
