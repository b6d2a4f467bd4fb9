#pragma once

// Euclidean rhythms: k hits spread as evenly as whole steps allow over n steps, rotated.

#include <vector>

namespace aytumbo::seq
{

// The number of hits of a generated Euclidean lane: (1.2 busy + 0.4) x steps x density to the
// nearest whole number (halves away from zero), limited to 1..steps. Single precision.
int euclidHitCount(float busy, int steps, float density);

// n flags (n >= 1): step i is a hit when (k * j) mod n < k, where j = (i - rotation) mod n in
// 0..n-1. k is limited to 0..n; an n below 1 gives an empty list.
std::vector<bool> euclidHits(int k, int n, int rotation);

} // namespace aytumbo::seq
