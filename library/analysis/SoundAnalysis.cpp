#include "library/analysis/SoundAnalysis.h"

#include "library/analysis/SoundSamples.h"
#include "library/analysis/SpectralPeaks.h"

#include "engine/dsp/Dsp.h"
#include "engine/dsp/Fft.h"
#include "engine/dsp/Finite.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>

namespace aytumbo
{

namespace
{
// Sounds louder than this (full scale is 1) are read scaled to a peak of 1, so their spectra
// stay finite in float. The analysis compares levels, so only its 1e-12 floors notice the scale.
constexpr double kLoudestReadAsIs = 1.0e6;

// Reads the sound from its onset: 0 past the end, non-finite samples 0.
struct SoundReader
{
    const std::vector<float>& samples;
    size_t start = 0;
    double gain = 1.0;

    double at(size_t i) const noexcept
    {
        const size_t k = start + i;
        return k < samples.size() ? finiteSample(samples[k]) * gain : 0.0;
    }
};

// Magnitude spectra of the analysis frames: frame k starts kAnalysisHop * k samples after the
// onset, Hann-windowed over kAnalysisFftSize samples.
class FrameSpectra
{
public:
    explicit FrameSpectra(const SoundReader& r) : reader(r), window(kAnalysisFftSize), buffer(kAnalysisFftSize)
    {
        for (int i = 0; i < kAnalysisFftSize; ++i)
            window[size_t(i)] = 0.5 - 0.5 * std::cos(kTwoPi * double(i) / double(kAnalysisFftSize - 1));
    }

    // |X[b]| for b = 0..2047, kept in float.
    void frame(int k, std::vector<float>& magnitudes)
    {
        const size_t start = size_t(k) * size_t(kAnalysisHop);
        for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = {reader.at(start + i) * window[i], 0.0};
        fft(buffer);
        magnitudes.resize(kAnalysisBins);
        // sqrt(re^2 + im^2) rather than std::abs's hypot: the read-out scaling keeps the squares
        // finite, and hypot's care costs more than the transform.
        for (size_t b = 0; b < magnitudes.size(); ++b)
            magnitudes[b] = float(std::sqrt(std::norm(buffer[b])));
    }

private:
    SoundReader reader;
    std::vector<double> window;
    std::vector<std::complex<double>> buffer;
};

// Frames covering min(maxSeconds, what follows the onset): a partial last frame is not counted,
// and there is always at least one.
int frameCount(size_t afterOnset, double sampleRate, double maxSeconds)
{
    const double length = std::min(std::floor(maxSeconds * sampleRate), double(afterOnset));
    const int64_t frames = (int64_t(length) - kAnalysisFftSize) / kAnalysisHop + 1;
    return int(std::max<int64_t>(frames, 1));
}

// Sum of the spectra of the frames starting within the first 0.15 s.
std::vector<float> sumSpectrum(FrameSpectra& spectra, double sampleRate, int frames)
{
    const double starting = 1.0 + std::floor(0.15 * sampleRate / kAnalysisHop);
    const int n = int(std::clamp(starting, 1.0, double(frames)));
    std::vector<float> sum(kAnalysisBins, 0.0f), magnitudes;
    for (int k = 0; k < n; ++k)
    {
        spectra.frame(k, magnitudes);
        for (size_t b = 0; b < sum.size(); ++b) sum[b] += magnitudes[b];
    }
    return sum;
}

// Least-squares line through (t, d) points.
struct LineFit
{
    double n = 0.0, sumT = 0.0, sumD = 0.0, sumTT = 0.0, sumTD = 0.0;

    void add(double t, double d) noexcept
    {
        n += 1.0;
        sumT += t;
        sumD += d;
        sumTT += t * t;
        sumTD += t * d;
    }
    double slope() const noexcept
    {
        return (n * sumTD - sumT * sumD) / std::max(n * sumTT - sumT * sumT, 1e-12);
    }
};

// Decay time (s, 60 dB) of one partial's track: a line through its level in dB from the loudest
// of the first 8 frames down to 60 dB below it.
double decaySeconds(const std::vector<float>& track, double sampleRate, double maxSeconds)
{
    const size_t frames = track.size();
    size_t p = 0;
    for (size_t k = 1; k < std::min<size_t>(frames, 8); ++k)
        if (track[k] > track[p]) p = k;
    const double best = track[p];
    LineFit fit;
    for (size_t k = p; k < frames && double(track[k]) >= 0.001 * best; ++k)
        fit.add(double(k) * kAnalysisHop / sampleRate, 20.0 * std::log10(double(track[k]) + 1e-12));
    if (fit.n < 3.0) return 0.08;
    const double slope = fit.slope(); // dB per second
    if (slope > -1.0) return 2.0 * maxSeconds; // hardly decays
    return std::clamp(-60.0 / slope, 0.02, 12.0);
}

// Decay time of every peak: each track is the loudest of the three bins around the peak's bin,
// frame by frame.
std::vector<double> partialDecays(FrameSpectra& spectra, const std::vector<SpectralPeak>& peaks, int frames,
                                  double sampleRate, double maxSeconds)
{
    std::vector<std::vector<float>> tracks(peaks.size(), std::vector<float>(size_t(frames)));
    std::vector<float> m;
    for (int k = 0; k < frames; ++k)
    {
        spectra.frame(k, m);
        for (size_t j = 0; j < peaks.size(); ++j)
        {
            const size_t b = size_t(peaks[j].bin);
            tracks[j][size_t(k)] = std::max({m[b - 1], m[b], m[b + 1]});
        }
    }
    std::vector<double> decays;
    for (const auto& track : tracks) decays.push_back(decaySeconds(track, sampleRate, maxSeconds));
    return decays;
}

// The modes from the partials (sorted by frequency); unused slots continue at x1.07, decay 0.1,
// amplitude 0.
MetalMaterial materialOf(const std::vector<SpectralPeak>& peaks, const std::vector<double>& decays)
{
    MetalMaterial m;
    const double maxT = *std::max_element(decays.begin(), decays.end());
    float maxMag = 0.0f;
    for (const SpectralPeak& p : peaks) maxMag = std::max(maxMag, p.magnitude);
    for (size_t j = 0; j < size_t(kMetalModes); ++j)
    {
        if (j < peaks.size())
        {
            m.ratio[j] = float(double(peaks[j].hz) / double(peaks[0].hz));
            m.decayMul[j] = float(decays[j] / maxT);
            m.amp[j] = float(std::sqrt(double(peaks[j].magnitude) / double(maxMag)));
        }
        else
        {
            m.ratio[j] = m.ratio[j - 1] * 1.07f;
            m.decayMul[j] = 0.1f;
            m.amp[j] = 0.0f;
        }
    }
    m.baseHz = peaks[0].hz;
    m.baseDecay = float(maxT);
    return sanitiseMaterial(m);
}
} // namespace

size_t onsetIndex(const std::vector<float>& samples)
{
    const double threshold = 0.05 * largestMagnitude(samples.data(), samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        if (std::fabs(finiteSample(samples[i])) > threshold) return i;
    return 0;
}

MaterialAnalysis materialFromSound(const std::vector<float>& samples, double sampleRate, float minHz,
                                   float maxHz, float maxSeconds)
{
    MaterialAnalysis result;
    result.material = makeMaterial(kMaterialBar, 1);
    if (samples.size() < size_t(kAnalysisFftSize) || !isPositiveFinite(sampleRate)) return result;

    const size_t onset = onsetIndex(samples);
    result.onsetSeconds = float(double(onset) / sampleRate);
    const double seconds = std::max(finiteOr(maxSeconds, 0.0), 0.0);
    const int frames = frameCount(samples.size() - onset, sampleRate, seconds);

    const double loudest = largestMagnitude(samples.data(), samples.size());
    FrameSpectra spectra(SoundReader{samples, onset, loudest > kLoudestReadAsIs ? 1.0 / loudest : 1.0});
    const std::vector<float> sum = sumSpectrum(spectra, sampleRate, frames);
    std::vector<SpectralPeak> peaks = strongestDistinctPeaks(sum, sampleRate, minHz, maxHz, kMetalModes);
    if (peaks.empty()) return result;

    std::sort(peaks.begin(), peaks.end(),
              [](const SpectralPeak& a, const SpectralPeak& b) { return a.hz < b.hz; });
    result.material = materialOf(peaks, partialDecays(spectra, peaks, frames, sampleRate, seconds));
    result.partialCount = int32_t(peaks.size());
    return result;
}

} // namespace aytumbo
