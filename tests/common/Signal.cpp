/*
 * Measures rendered audio: levels, onsets, pitch from zero crossings, and FFT-based spectra, band
 * energy and spectral peaks, all built on aytumbo::fft over complex vectors. Ranges are clamped to
 * the vector's size, and an empty range gives 0 rather than failing.
 */
#include "common/Signal.h"

#include "engine/dsp/Fft.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace testsig
{

double rms(const float* x, size_t n)
{
    // An empty range returns 0 instead of dividing by zero.
    if (n == 0) return 0.0;
    double s = 0.0;
    for (size_t i = 0; i < n; ++i) s += double(x[i]) * double(x[i]);
    return std::sqrt(s / double(n));
}

double rms(const std::vector<float>& x, size_t from, size_t to)
{
    // The end is clamped to the size, and a start at or past it gives 0.
    to = std::min(to, x.size());
    return from < to ? rms(x.data() + from, to - from) : 0.0;
}

double peak(const float* x, size_t n)
{
    double p = 0.0;
    for (size_t i = 0; i < n; ++i) p = std::max(p, std::fabs(double(x[i])));
    return p;
}

double peak(const std::vector<float>& x, size_t from, size_t to)
{
    to = std::min(to, x.size());
    return from < to ? peak(x.data() + from, to - from) : 0.0;
}

double toDb(double gain)
{
    // The 1e-30 floor makes silence read as -600 dB instead of minus infinity.
    return 20.0 * std::log10(std::max(gain, 1e-30));
}

long onset(const std::vector<float>& x, double threshold)
{
    for (size_t i = 0; i < x.size(); ++i)
        if (std::fabs(double(x[i])) > threshold) return long(i);
    return -1;
}

bool allFinite(const std::vector<float>& x)
{
    return std::all_of(x.begin(), x.end(), [](float v) { return std::isfinite(v); });
}

double zeroCrossingFrequency(const std::vector<float>& x, size_t from, size_t to, double sampleRate)
{
    to = std::min(to, x.size());
    double first = -1.0, last = -1.0;
    int count = 0;
    // Starts at index 1 at least, because each step looks back one sample.
    for (size_t i = std::max<size_t>(from, 1); i < to; ++i)
    {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            // Places the crossing between the two samples by linear interpolation. For example,
            // -0.2 then 0.6 give frac = 0.2 / 0.8 = 0.25.
            const double frac = double(-x[i - 1]) / double(x[i] - x[i - 1]);
            const double t = double(i - 1) + frac;
            // The first crossing only starts the clock, so count holds the number of whole
            // periods. Crossings at 10, 110 and 210 give 2 periods over 200 samples, which is 480
            // Hz at 48000.
            if (first < 0.0)
                first = t;
            else
                ++count;
            last = t;
        }
    }
    return count > 0 ? sampleRate * count / (last - first) : 0.0;
}

std::vector<double> magnitudeSpectrum(const std::vector<float>& x, size_t from, size_t fftSize)
{
    std::vector<std::complex<double>> a(fftSize);
    for (size_t i = 0; i < fftSize; ++i)
    {
        // Hann window; samples past the end of x read as zero.
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(fftSize));
        const double v = from + i < x.size() ? double(x[from + i]) : 0.0;
        a[i] = w * v;
    }
    aytumbo::fft(a);
    // Keeps only the bins up to Nyquist, since the input is real.
    std::vector<double> mag(fftSize / 2 + 1);
    for (size_t i = 0; i < mag.size(); ++i) mag[i] = std::abs(a[i]);
    return mag;
}

double bandEnergy(const std::vector<float>& x, double sampleRate, double loHz, double hiHz)
{
    // Zero-pads to the next power of two, at least 2. For example, 3000 samples become 4096.
    size_t size = 2;
    while (size < x.size()) size *= 2;
    std::vector<std::complex<double>> a(size);
    for (size_t i = 0; i < x.size(); ++i) a[i] = double(x[i]);
    aytumbo::fft(a);
    const double binHz = sampleRate / double(size);
    double sum = 0.0;
    for (size_t k = 0; k <= size / 2; ++k)
    {
        const double hz = double(k) * binHz;
        if (hz < loHz || hz >= hiHz) continue;
        // Bins 0 and size / 2 stand alone; every other one stands for its mirror too.
        const double weight = k == 0 || k == size / 2 ? 1.0 : 2.0;
        sum += weight * std::norm(a[k]);
    }
    // Dividing by size turns the spectrum's energy back into the sum of squares (Parseval);
    // dividing by the rate turns that into level² × seconds.
    return sum / double(size) / sampleRate;
}

double spectralPeak(const std::vector<float>& x, size_t from, size_t fftSize, double sampleRate, double minHz,
                    double maxHz)
{
    const auto mag = magnitudeSpectrum(x, from, fftSize);
    const double binHz = sampleRate / double(fftSize);
    // Bin 0 and the last bin are skipped, so best - 1 and best + 1 always exist for the
    // interpolation.
    size_t best = 1;
    double bestMag = -1.0;
    for (size_t i = 1; i + 1 < mag.size(); ++i)
    {
        const double f = double(i) * binHz;
        if (f < minHz || f > maxHz) continue;
        if (mag[i] > bestMag)
        {
            bestMag = mag[i];
            best = i;
        }
    }
    // The parabola is fitted to log magnitudes. delta is in bins, and equal neighbours (a == c)
    // leave it at 0.
    const double a = std::log(std::max(mag[best - 1], 1e-30));
    const double b = std::log(std::max(mag[best], 1e-30));
    const double c = std::log(std::max(mag[best + 1], 1e-30));
    const double denom = a - 2.0 * b + c;
    const double delta = denom != 0.0 ? 0.5 * (a - c) / denom : 0.0;
    return (double(best) + delta) * binHz;
}

double decaySlopeDbPerSecond(const std::vector<float>& x, size_t from, size_t to, size_t windowSize,
                             double sampleRate)
{
    to = std::min(to, x.size());
    std::vector<double> ts, ds;
    for (size_t i = from; i + windowSize <= to; i += windowSize)
    {
        // Each window's time is taken at its centre.
        ts.push_back((double(i) + 0.5 * double(windowSize)) / sampleRate);
        ds.push_back(toDb(rms(x.data() + i, windowSize)));
    }
    const double n = double(ts.size());
    // With fewer than two windows there is no line to fit.
    if (n < 2) return 0.0;
    double st = 0, sd = 0, stt = 0, std_ = 0;
    for (size_t i = 0; i < ts.size(); ++i)
    {
        st += ts[i];
        sd += ds[i];
        stt += ts[i] * ts[i];
        std_ += ts[i] * ds[i];
    }
    // The ordinary least-squares slope of dB against seconds.
    return (n * std_ - st * sd) / (n * stt - st * st);
}

std::vector<float> sineFrame()
{
    std::vector<float> frame(128);
    // One whole cycle over 128 samples, starting at 0 and rising.
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = float(std::sin(2.0 * M_PI * double(i) / 128.0));
    return frame;
}

} // namespace testsig
