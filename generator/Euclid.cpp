/*
 * Turns busy, steps and density into a hit count, then marks step i a hit where (k j) mod n < k
 * after rotation.
 */
#include "generator/Euclid.h"

#include <algorithm>
#include <cmath>

namespace aytumbo::seq
{

int euclidHitCount(float busy, int steps, float density)
{
    const float k = std::round((1.2f * busy + 0.4f) * float(steps) * density);
    if (!(k >= 1.0f)) return std::min(1, steps); // also a NaN density
    return int(std::min(k, float(std::max(steps, 1))));
}

std::vector<bool> euclidHits(int k, int n, int rotation)
{
    if (n < 1) return {};
    k = std::clamp(k, 0, n);
    std::vector<bool> hits(size_t(n), false);
    const int rot = ((rotation % n) + n) % n;
    for (int i = 0; i < n; ++i)
    {
        // With k = 3, n = 8 and no rotation, the hits land at 0, 3 and 6.
        const int j = (i - rot + n) % n;
        hits[size_t(i)] = (k * j) % n < k;
    }
    return hits;
}

} // namespace aytumbo::seq
