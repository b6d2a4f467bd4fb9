#include "engine/mix/LaneLimiter.h"

#include "engine/dsp/Dsp.h"
#include "engine/dsp/SampleRate.h"

#include <algorithm>
#include <cmath>

namespace aytumbo
{

void LaneLimiter::prepare(double sampleRate) noexcept
{
    const double sr = validRate(sampleRate);
    ceiling = 1.0f;
    release = float(std::exp(-1.0 / (sr * 0.08)));
    gain = 1.0f;
}

namespace
{
// The gain of K limiters followed sample by sample, side by side: each one's steps are exactly
// those it takes alone.
template <int K>
void followGains(LaneLimiter* const* limiters, float* const* leftIn, float* const* rightIn, int n) noexcept
{
    float* left[K];
    float* right[K];
    float ceil[K], rel[K], g[K];
    for (int k = 0; k < K; ++k)
    {
        left[k] = leftIn[k];
        right[k] = rightIn[k];
        ceil[k] = limiters[k]->ceiling;
        rel[k] = limiters[k]->release;
        g[k] = limiters[k]->gain;
    }
    for (int i = 0; i < n; ++i)
    {
        for (int k = 0; k < K; ++k)
        {
            float peak = std::fabs(left[k][i]);
            if (right[k] != nullptr) peak = std::max(peak, std::fabs(right[k][i]));
            const float target = peak > ceil[k] ? ceil[k] / peak : 1.0f;
            if (target < g[k])
                g[k] = target;
            else
                g[k] = target - (target - g[k]) * rel[k];
            left[k][i] *= g[k];
            if (right[k] != nullptr) right[k][i] *= g[k];
        }
    }
    for (int k = 0; k < K; ++k) limiters[k]->gain = g[k];
}
} // namespace

bool LaneLimiter::processResting(float* left, float* right, int n) noexcept
{
    const float ceil = ceiling, rel = release;
    const float g = gain;
    // The release step toward 1 leaves g where it is: at rest (1) or just below it, where
    // 1 - (1 - g) rel rounds back to g, as it does after every limiting once the gain has
    // recovered. With everything below the ceiling every sample then asks for 1, the gain stays
    // and each sample is only multiplied by it (by 1: nothing to do).
    if (!(g <= 1.0f && 1.0f - (1.0f - g) * rel == g && !anyNotBelow(left, n, ceil) &&
          (right == nullptr || !anyNotBelow(right, n, ceil))))
        return false;
    if (g == 1.0f) return true;
    for (int i = 0; i < n; ++i) left[i] *= g;
    if (right != nullptr)
        for (int i = 0; i < n; ++i) right[i] *= g;
    return true;
}

void LaneLimiter::process(float* left, float* right, int n) noexcept
{
    LaneLimiter* self = this;
    processLanes(&self, &left, &right, 1, n);
}

void LaneLimiter::processLanes(LaneLimiter* const* limiters, float* const* left, float* const* right,
                               int count, int n) noexcept
{
    LaneLimiter* following[kMaxLanes];
    float* followLeft[kMaxLanes];
    float* followRight[kMaxLanes];
    int m = 0;
    for (int k = 0; k < std::min(count, kMaxLanes); ++k)
    {
        if (left[k] == nullptr || limiters[k]->processResting(left[k], right[k], n)) continue;
        following[m] = limiters[k];
        followLeft[m] = left[k];
        followRight[m] = right[k];
        ++m;
    }
    switch (m)
    {
    case 1:
        followGains<1>(following, followLeft, followRight, n);
        break;
    case 2:
        followGains<2>(following, followLeft, followRight, n);
        break;
    case 3:
        followGains<3>(following, followLeft, followRight, n);
        break;
    case 4:
        followGains<4>(following, followLeft, followRight, n);
        break;
    case 5:
        followGains<5>(following, followLeft, followRight, n);
        break;
    default:
        break;
    }
}

} // namespace aytumbo
