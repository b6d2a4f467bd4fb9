#include "library/analysis/SpectralPeaks.h"

#include "engine/dsp/Finite.h"

#include <algorithm>
#include <cmath>

namespace aytumbo
{

namespace
{
struct BinRange
{
    int first = 0, last = -1;
};

// floor(x) as a bin index; a value that is not a number lies below every bin.
int floorBin(double x) noexcept
{
    if (std::isnan(x)) return -1;
    return int(std::clamp(std::floor(x), -1.0, double(kAnalysisFftSize)));
}

// Bins 2..2046 at most, so that the three bins of the interpolation always exist.
BinRange binRange(double binHz, float minHz, float maxHz) noexcept
{
    return {std::max(2, floorBin(double(minHz) / binHz)), std::min(floorBin(double(maxHz) / binHz), 2046)};
}

// True when a bin within two of b is greater. Bins past the end of the spectrum (bin 2048 for
// the last bin of the range) do not exist and so are not greater.
bool neighbourGreater(const std::vector<float>& s, int b) noexcept
{
    for (int d : {-2, -1, 1, 2})
    {
        const int i = b + d;
        if (i >= 0 && i < int(s.size()) && s[size_t(i)] > s[size_t(b)]) return true;
    }
    return false;
}

// Offset of the true peak from bin b, -0.5..0.5 bin: the vertex of the parabola through the
// natural-log magnitudes of bins b - 1, b, b + 1.
double peakOffset(const std::vector<float>& s, int b) noexcept
{
    const double a = std::log(double(s[size_t(b - 1)]) + 1e-12);
    const double c = std::log(double(s[size_t(b)]) + 1e-12);
    const double g = std::log(double(s[size_t(b + 1)]) + 1e-12);
    const double delta = 0.5 * (a - g) / (a - 2.0 * c + g);
    return finiteOr(delta, 0.0);
}

// Below this share of the loudest bin of the whole spectrum a bin holds only window leakage and
// rounding noise (-100 dB): a sound whose energy lies outside the band has no partial in it.
constexpr double kNoiseFloor = 1e-5;

std::vector<SpectralPeak> localPeaks(const std::vector<float>& s, double binHz, BinRange range)
{
    float top = 0.0f;
    for (int b = range.first; b <= range.last; ++b) top = std::max(top, s[size_t(b)]);
    const float loudest = *std::max_element(s.begin(), s.end());
    std::vector<SpectralPeak> peaks;
    // Silence: every bin would pass a threshold of 0 and count as a peak.
    if (!(top > 0.0f)) return peaks;
    const double threshold = std::max(0.003 * double(top), kNoiseFloor * double(loudest));
    for (int b = range.first; b <= range.last; ++b)
        if (double(s[size_t(b)]) >= threshold && !neighbourGreater(s, b))
            peaks.push_back({float((double(b) + peakOffset(s, b)) * binHz), s[size_t(b)], b});
    return peaks;
}

bool nearAny(const std::vector<SpectralPeak>& kept, float hz) noexcept
{
    for (const SpectralPeak& k : kept)
        if (std::fabs(std::log(double(hz) / double(k.hz))) < 0.03) return true;
    return false;
}
} // namespace

std::vector<SpectralPeak> strongestDistinctPeaks(const std::vector<float>& spectrum, double sampleRate,
                                                 float minHz, float maxHz, int maxCount)
{
    const double binHz = sampleRate / double(kAnalysisFftSize);
    BinRange range = binRange(binHz, minHz, maxHz);
    range.last = std::min(range.last, int(spectrum.size()) - 2);
    std::vector<SpectralPeak> peaks = localPeaks(spectrum, binHz, range);
    std::stable_sort(peaks.begin(), peaks.end(),
                     [](const SpectralPeak& a, const SpectralPeak& b) { return a.magnitude > b.magnitude; });
    std::vector<SpectralPeak> kept;
    for (const SpectralPeak& p : peaks)
    {
        if (int(kept.size()) >= maxCount) break;
        if (!nearAny(kept, p.hz)) kept.push_back(p);
    }
    return kept;
}

} // namespace aytumbo
