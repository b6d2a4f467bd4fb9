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
    // The release step toward 1 leaves g where it is: at rest (1) or just below it, where
    // 1 - (1 - g) rel rounds back to g, as it does after every limiting once the gain has
    // recovered. With everything below the ceiling every sample then asks for 1, the gain stays
    // and each sample is only multiplied by it (by 1: nothing to do).
    if (g <= 1.0f && 1.0f - (1.0f - g) * rel == g && !anyNotBelow(left, n, ceil) &&
        (right == nullptr || !anyNotBelow(right, n, ceil)))
    {
        if (g == 1.0f) return;
        for (int i = 0; i < n; ++i) left[i] *= g;
        if (right != nullptr)
            for (int i = 0; i < n; ++i) right[i] *= g;
        return;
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
