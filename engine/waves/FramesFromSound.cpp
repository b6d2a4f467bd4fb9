#include "engine/waves/FramesFromSound.h"

#include "engine/dsp/Dsp.h"
#include "engine/dsp/Finite.h"
#include "engine/waves/MaterialWaves.h"

#include <algorithm>
#include <cmath>

namespace aytumbo
{

namespace
{

constexpr double kHighestHz = 1500.0;   // shortest period looked for
constexpr double kLowestHz = 40.0;      // longest period looked for
constexpr double kWindowSeconds = 0.04; // difference window, at most kMaxWindow samples
constexpr size_t kMaxWindow = 2048;
constexpr double kDipThreshold = 0.2; // a normalised difference below this is a period
constexpr double kNoPitchHz = 110.0;  // frame length when no pitch is found
constexpr double kTrimLevel = 0.02;   // start and end of the sound, relative to its peak
constexpr double kSilentFrame = 1e-4; // a frame below this share of the peak is a silent stretch
constexpr int kSeamSamples = 16;      // samples bent toward a seamless wrap

double sampleAt(const std::vector<float>& x, size_t i) noexcept
{
    const float v = x[i];
    return finiteOr(v, 0.0);
}

// Peak magnitude and the trimmed range [a, b) of samples at least kTrimLevel x peak.
struct Extent
{
    double peak = 0.0;
    size_t a = 0, b = 0;
};

Extent soundExtent(const std::vector<float>& x)
{
    Extent e;
    for (size_t i = 0; i < x.size(); ++i) e.peak = std::max(e.peak, std::abs(sampleAt(x, i)));
    const double level = kTrimLevel * e.peak;
    size_t i = 0;
    while (i < x.size() && std::abs(sampleAt(x, i)) < level) ++i;
    e.a = i;
    size_t j = x.size();
    while (j > e.a && std::abs(sampleAt(x, j - 1)) < level) --j;
    e.b = j;
    return e;
}

// The first rising zero crossing within floor(period) samples of pos that leaves room for a
// frame before `limit`, or pos when there is none.
size_t risingCrossing(const std::vector<float>& x, size_t pos, double period, size_t limit)
{
    const size_t span = size_t(std::floor(period));
    for (size_t j = 0; j < span && pos + j + 1 < limit; ++j)
        if (sampleAt(x, pos + j) <= 0.0 && 0.0 < sampleAt(x, pos + j + 1)) return pos + j;
    return pos;
}

// One period from pos, linearly interpolated into 128 samples, its last 16 samples bent so that
// the frame continues into its first sample.
void cutFrame(const std::vector<float>& x, size_t pos, double period, float* frame)
{
    for (int s = 0; s < kFrameSize; ++s)
    {
        const double t = double(pos) + double(s) * period / double(kFrameSize);
        const size_t i = size_t(t);
        const double x0 = sampleAt(x, i);
        frame[s] = float(x0 + (sampleAt(x, i + 1) - x0) * (t - double(i)));
    }
    const double continued = 2.0 * frame[kFrameSize - 1] - frame[kFrameSize - 2];
    const double step = frame[0] - continued;
    for (int m = 0; m < kSeamSamples; ++m)
        frame[kFrameSize - kSeamSamples + m] += float(step * double(m + 1) / kSeamSamples);
}

double framePeak(const float* frame)
{
    double p = 0.0;
    for (int s = 0; s < kFrameSize; ++s) p = std::max(p, double(std::abs(frame[s])));
    return p;
}

} // namespace

double detectPeriod(const std::vector<float>& x, size_t start, double sr)
{
    if (!std::isfinite(sr) || sr <= 0.0) return 0.0;
    const size_t maxLag = size_t(sr / kLowestHz);
    const size_t window = std::min(size_t(kWindowSeconds * sr), kMaxWindow);
    const size_t minLag = std::max(size_t(2), size_t(sr / kHighestHz));
    if (minLag > maxLag || start > x.size() || x.size() - start < maxLag + window + 2) return 0.0;

    // dn[tau] = tau x d(tau) / (d(1) + .. + d(tau)), for tau = 1..maxLag + 1.
    std::vector<double> dn(maxLag + 2, 1.0);
    double running = 0.0;
    for (size_t tau = 1; tau <= maxLag + 1; ++tau)
    {
        double d = 0.0;
        for (size_t j = 0; j < window; ++j)
        {
            const double diff = sampleAt(x, start + j) - sampleAt(x, start + j + tau);
            d += diff * diff;
        }
        running += d;
        dn[tau] = double(tau) * d / std::max(running, 1e-12);
    }
    // A window that never changes (silence) would read as a dip at every lag: no period.
    if (running <= 1e-12) return 0.0;

    for (size_t tau = minLag; tau <= maxLag; ++tau)
    {
        if (!(dn[tau] < kDipThreshold && dn[tau] <= dn[tau - 1] && dn[tau] <= dn[tau + 1])) continue;
        const double g = dn[tau - 1] - 2.0 * dn[tau] + dn[tau + 1];
        if (std::abs(g) <= 1e-12) return double(tau);
        return double(tau) + 0.5 * (dn[tau - 1] - dn[tau + 1]) / g;
    }
    return 0.0;
}

int framesFromSound(const std::vector<float>& x, double sr, std::vector<float>& frames, int maxFrames,
                    double* baseHz)
{
    frames.clear();
    if (baseHz != nullptr) *baseHz = 0.0;
    const int n = std::clamp(maxFrames, 1, kMaxSoundFrames);
    if (x.empty() || !std::isfinite(sr) || sr <= 0.0) return 0;

    const Extent e = soundExtent(x);
    if (e.peak < 1e-5) return 0;
    const size_t length = e.b - e.a;
    if (length < size_t(0.01 * sr)) return 0;

    double period = detectPeriod(x, e.a + length / 10, sr);
    if (period <= 0.0) period = detectPeriod(x, e.a, sr);
    if (baseHz != nullptr) *baseHz = period > 0.0 ? sr / period : 0.0;
    if (period <= 0.0) period = sr / kNoPitchHz;

    const size_t c = size_t(std::ceil(period));
    if (length < 2 * c + 4) return 0;

    frames.assign(size_t(n) * kFrameSize, 0.0f);
    const size_t spread = length - (2 * c + 4);
    const size_t limit = e.b - (c + 2);
    int k = 0;
    for (int l = 0; l < n; ++l)
    {
        const size_t start = e.a + spread * size_t(l) / size_t(std::max(n - 1, 1));
        float* frame = frames.data() + size_t(k) * kFrameSize;
        cutFrame(x, risingCrossing(x, start, period, limit), period, frame);
        if (framePeak(frame) < kSilentFrame * e.peak)
        {
            if (k == 0) continue;
            std::copy_n(frame - kFrameSize, kFrameSize, frame);
        }
        normaliseFrame(frame, kFrameTargetRms);
        ++k;
    }
    frames.resize(size_t(k) * kFrameSize);
    return k;
}

} // namespace aytumbo
