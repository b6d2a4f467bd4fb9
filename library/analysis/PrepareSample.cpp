#include "library/analysis/PrepareSample.h"

#include "engine/dsp/Finite.h"
#include "library/analysis/SoundAnalysis.h"
#include "library/analysis/SoundSamples.h"

#include <algorithm>
#include <cmath>

namespace aytumbo
{

namespace
{
// Samples from the onset at the target rate, bounded by maxSeconds and kMaxPreparedSamples.
size_t preparedLength(size_t afterOnset, double step, double targetRate, double maxSeconds) noexcept
{
    const double count = std::floor(std::min(double(afterOnset) / step, maxSeconds * targetRate));
    if (!(count > 0.0)) return 0;
    return size_t(std::min(count, double(kMaxPreparedSamples)));
}

// The source at position pos by linear interpolation; the sample after the last reads as the last.
double interpolate(const std::vector<float>& source, double pos) noexcept
{
    const size_t last = source.size() - 1;
    const size_t i = std::min(size_t(pos), last);
    const double frac = finiteOr(pos - double(i), 0.0);
    const double a = finiteSample(source[i]);
    const double b = finiteSample(source[std::min(i + 1, last)]);
    return a + (b - a) * frac;
}

// Linear fade over the last 20 ms: the last sample becomes 0.
void fadeOut(std::vector<float>& out, double targetRate) noexcept
{
    const size_t m = size_t(std::min(std::floor(0.02 * targetRate), double(out.size())));
    for (size_t j = 0; j < m; ++j) out[out.size() - 1 - j] *= float(double(j) / double(m));
}
} // namespace

std::vector<float> prepareSample(const std::vector<float>& source, double sourceRate, double targetRate,
                                 float maxSeconds)
{
    std::vector<float> out;
    if (source.empty() || !isPositiveFinite(sourceRate) || !isPositiveFinite(targetRate) ||
        !isPositiveFinite(maxSeconds))
        return out;

    const size_t onset = onsetIndex(source);
    const double step = sourceRate / targetRate;
    out.resize(preparedLength(source.size() - onset, step, targetRate, double(maxSeconds)));
    for (size_t i = 0; i < out.size(); ++i) out[i] = float(interpolate(source, double(onset) + double(i) * step));
    fadeOut(out, targetRate);

    const double peak = std::max(1e-9, largestMagnitude(out.data(), out.size()));
    for (float& x : out) x = float(double(x) / peak);
    return out;
}

} // namespace aytumbo
