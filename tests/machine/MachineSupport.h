#pragma once

// Fixtures and measurements shared by the MACHINE tests.

#include "common/Signal.h"
#include "engine/machine/MachineLane.h"
#include "engine/waves/MaterialWaves.h"
#include "engine/waves/WaveBank.h"

#include <cmath>
#include <initializer_list>
#include <memory>
#include <vector>

namespace machinetest
{

using namespace aytumbo;

constexpr double kRate = 48000.0;

// The 95 normalised bank waves, built once per test program.
inline const float* bankWaves()
{
    static const NormalisedWaves waves = []
    {
        auto bank = std::make_unique<WaveBank>();
        buildWaveBank(*bank);
        return buildNormalisedWaves(*bank);
    }();
    return waves.data();
}

// One 128-sample frame per entry: a pure sine at that harmonic of the frame.
inline std::vector<float> harmonicFrames(std::initializer_list<int> harmonics)
{
    std::vector<float> frames;
    for (int h : harmonics)
        for (int l = 0; l < kFrameSize; ++l)
            frames.push_back(float(std::sin(kTwoPi * h * l / double(kFrameSize))));
    return frames;
}

// A hit playing only the "From file" sequence `frames` at hz: the wave part's filter far above
// the tone, a decay long enough to count as steady unless the test says otherwise.
inline MachineHit fileHit(const std::vector<float>& frames, double hz, double decay = 60.0)
{
    MachineHit h;
    for (auto& m : h.mat) m = kMachineFromFile;
    h.fileFrames = frames.data();
    h.fileFrameCount = int(frames.size() / kFrameSize);
    h.hz = float(hz);
    h.tone = 1.0f;
    h.decay = float(decay);
    h.level = 1.0f;
    return h;
}

// Every corner on one material.
inline MachineKnobs knobsAll(int material)
{
    MachineKnobs k;
    k.m_mat_a = k.m_mat_b = k.m_mat_c = k.m_mat_d = float(material);
    return k;
}

// n samples of one voice started with `hit`.
inline std::vector<float> renderVoice(const MachineHit& hit, size_t n, float velocity = 1.0f)
{
    MachineVoice v;
    v.prepare(kRate);
    v.start(hit, velocity);
    std::vector<float> out(n, 0.0f);
    v.render(out.data(), int(n));
    return out;
}

struct Stereo
{
    std::vector<float> left, right;
};

struct Trigger
{
    size_t at;
    MachineHit hit;
    float velocity;
};

// Renders n samples of `lane`, starting each trigger on its sample: the lane is rendered up to the
// trigger, then triggered, as the processor does. Blocks are at most `block` samples.
inline Stereo renderLane(MachineLane& lane, size_t n, size_t block, const std::vector<Trigger>& triggers)
{
    Stereo s{std::vector<float>(n, 0.0f), std::vector<float>(n, 0.0f)};
    size_t t = 0;
    for (size_t pos = 0; pos < n;)
    {
        while (t < triggers.size() && triggers[t].at <= pos)
        {
            lane.trigger(triggers[t].hit, triggers[t].velocity);
            ++t;
        }
        size_t end = std::min(n, pos + block);
        if (t < triggers.size()) end = std::min(end, triggers[t].at);
        lane.render(s.left.data() + pos, s.right.data() + pos, int(end - pos));
        pos = end;
    }
    return s;
}

// Magnitude at harmonic h of hz in a Hann-windowed slice: the largest bin within one bin of it.
inline double harmonicMagnitude(const std::vector<float>& x, size_t from, size_t fftSize, double hz, int h)
{
    const auto mag = testsig::magnitudeSpectrum(x, from, fftSize);
    const double bin = h * hz * fftSize / kRate;
    const size_t lo = size_t(std::max(1.0, std::floor(bin) - 1.0));
    const size_t hi = std::min(mag.size() - 1, size_t(std::ceil(bin) + 1.0));
    double best = 0.0;
    for (size_t i = lo; i <= hi; ++i) best = std::max(best, mag[i]);
    return best;
}

// Magnitude of harmonic h of one 128-sample frame (DFT bin h).
inline double frameHarmonic(const float* frame, int h)
{
    double re = 0.0, im = 0.0;
    for (int l = 0; l < kFrameSize; ++l)
    {
        re += frame[l] * std::cos(kTwoPi * h * l / kFrameSize);
        im -= frame[l] * std::sin(kTwoPi * h * l / kFrameSize);
    }
    return std::hypot(re, im);
}

// Frequency of the largest bin (refined by a parabola) of the power spectrum averaged over consecutive slices
// (a steadier estimate than one slice for noise through a filter), between minHz and maxHz.
inline double averagedSpectralPeak(const std::vector<float>& x, size_t from, size_t to, size_t fftSize,
                                   double minHz, double maxHz)
{
    std::vector<double> sum(fftSize / 2 + 1, 0.0);
    for (size_t i = from; i + fftSize <= to; i += fftSize / 2)
    {
        const auto mag = testsig::magnitudeSpectrum(x, i, fftSize);
        for (size_t b = 0; b < sum.size(); ++b) sum[b] += mag[b] * mag[b];
    }
    const double binHz = kRate / double(fftSize);
    size_t best = 0;
    for (size_t b = 1; b < sum.size(); ++b)
    {
        const double f = double(b) * binHz;
        if (f >= minHz && f <= maxHz && (best == 0 || sum[b] > sum[best])) best = b;
    }
    if (best == 0 || best + 1 >= sum.size()) return double(best) * binHz;
    // Parabola through the log power of the peak bin and its neighbours.
    const double a = std::log(std::max(sum[best - 1], 1e-300)), b = std::log(std::max(sum[best], 1e-300)),
                 c = std::log(std::max(sum[best + 1], 1e-300));
    const double denom = a - 2.0 * b + c;
    return (double(best) + (denom != 0.0 ? 0.5 * (a - c) / denom : 0.0)) * binHz;
}

} // namespace machinetest
