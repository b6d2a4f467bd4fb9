#pragma once

// Measurements on rendered audio, used by the DSP tests instead of comparing with stored output.

#include <cstddef>
#include <vector>

namespace testsig
{

double rms(const float* x, size_t n);
double rms(const std::vector<float>& x, size_t from, size_t to);
double peak(const float* x, size_t n);
double peak(const std::vector<float>& x, size_t from = 0, size_t to = size_t(-1));
double toDb(double gain);

// First index whose magnitude exceeds threshold, or -1.
long onset(const std::vector<float>& x, double threshold = 0.0);

// True when every sample is finite.
bool allFinite(const std::vector<float>& x);

// Frequency from the mean spacing of rising zero crossings within [from, to).
double zeroCrossingFrequency(const std::vector<float>& x, size_t from, size_t to, double sampleRate);

// Frequency (Hz) of the largest magnitude bin of a Hann-windowed FFT of x[from, from + 2^k),
// refined by parabolic interpolation. fftSize must be a power of two.
double spectralPeak(const std::vector<float>& x, size_t from, size_t fftSize, double sampleRate,
                    double minHz = 0.0, double maxHz = 1e12);

// Magnitude spectrum (fftSize / 2 + 1 bins) of a Hann-windowed slice.
std::vector<double> magnitudeSpectrum(const std::vector<float>& x, size_t from, size_t fftSize);

// Energy of x between loHz and hiHz: the sum of squares over the sample rate (level^2 x seconds),
// so that renders of the same sound at different rates compare directly. From the FFT of the whole
// signal, zero-padded to a power of two (Parseval, no window: the band edges are sharp).
double bandEnergy(const std::vector<float>& x, double sampleRate, double loHz, double hiHz);

// Decay slope in dB per second: a least-squares line through the RMS (in dB) of consecutive
// windows of windowSize samples between from and to.
double decaySlopeDbPerSecond(const std::vector<float>& x, size_t from, size_t to, size_t windowSize,
                             double sampleRate);

// One cycle of a sine as a 128-sample single-cycle frame (the voices' Wave source format).
std::vector<float> sineFrame();

} // namespace testsig
