/*
 * Moves recorded paths between the plain MotionPath and the shared atomic copy, and turns a drawn
 * gesture into 64 evenly spaced points. store() clamps each coordinate as it writes it, and load()
 * rebuilds a whole path through point(). Each coordinate is read on its own, so a concurrent store
 * can leave a loaded path mixing old and new points.
 */
#include "seq/MotionPath.h"

#include <algorithm>

namespace aytumbo::seq
{

void AtomicPath::store(const MotionPath& path) noexcept
{
    for (int i = 0; i < kPathPoints; ++i)
    {
        points[i].x.store(clampUnit(path[size_t(i)].x));
        points[i].y.store(clampUnit(path[size_t(i)].y));
    }
}

MotionPath AtomicPath::load() const noexcept
{
    MotionPath path;
    for (int i = 0; i < kPathPoints; ++i) path[size_t(i)] = point(i);
    return path;
}

PathPoint AtomicPath::point(int i) const noexcept
{
    return {points[i].x.load(), points[i].y.load()};
}

bool resampleGesture(const PathPoint* points, size_t count, MotionPath& out)
{
    std::vector<PathPoint> finite;
    finite.reserve(count);
    for (size_t i = 0; i < count; ++i)
        if (std::isfinite(points[i].x) && std::isfinite(points[i].y)) finite.push_back(points[i]);
    if (finite.size() < 2) return false;

    const size_t last = finite.size() - 1;
    for (int a = 0; a < kPathPoints; ++a)
    {
        // For example, with 11 finite points last is 10: a = 32 gives pos 5.0 (k 5, k1 6, m 0),
        // and a = 63 gives pos 9.84375 (k 9, k1 10, m 0.84375). Because a stays below 64, the
        // final drawn point is never reached exactly.
        const float pos = float(last) * float(a) / float(kPathPoints);
        const size_t k = std::min(size_t(pos), last);
        const size_t k1 = std::min(last, k + 1);
        const float m = pos - float(k);
        const PathPoint& p0 = finite[k];
        const PathPoint& p1 = finite[k1];
        out[size_t(a)] = {clampUnit(p0.x + (p1.x - p0.x) * m), clampUnit(p0.y + (p1.y - p0.y) * m)};
    }
    return true;
}

} // namespace aytumbo::seq
