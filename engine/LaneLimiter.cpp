#include "engine/LaneLimiter.h"

#include "engine/Dsp.h"

#include <algorithm>
#include <cmath>

namespace aytumbo
{

void LaneLimiter::prepare(double sampleRate) noexcept
{
    const double sr = std::isfinite(sampleRate) ? std::max(sampleRate, 1000.0) : 48000.0;
    ceiling = 1.0f;
    release = float(std::exp(-1.0 / (sr * 0.08)));
    gain = 1.0f;
}

void LaneLimiter::process(float* left, float* right, int n) noexcept
{
    if (left == nullptr) return;
    const float ceil = ceiling, rel = release;
    float g = gain;
    if (g == 1.0f)
    {
        // At rest and everything below the ceiling: every sample is multiplied by 1 and the gain
        // stays at 1, so there is nothing to do.
        if (!anyNotBelow(left, n, ceil) && (right == nullptr || !anyNotBelow(right, n, ceil))) return;
    }
    for (int i = 0; i < n; ++i)
    {
        float peak = std::fabs(left[i]);
        if (right != nullptr) peak = std::max(peak, std::fabs(right[i]));
        const float target = peak > ceil ? ceil / peak : 1.0f;
        if (target < g)
            g = target;
        else
            g = target - (target - g) * rel;
        left[i] *= g;
        if (right != nullptr) right[i] *= g;
    }
    gain = g;
}

} // namespace aytumbo
