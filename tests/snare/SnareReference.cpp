#include "snare/SnareReference.h"

#include <cmath>

namespace snaretest
{

using namespace aytumbo;

namespace
{
constexpr double kRatio[3] = {1.0, 1.59, 2.14}; // the membrane's three lowest modes
constexpr double kLevel[3] = {1.0, 0.55, 0.3};
constexpr int kPitchGrid = 16;           // samples between pitch-drop updates, from the start
constexpr double kPunchSeconds = 0.025;  // time constant of the drop
constexpr double kClickSeconds = 0.0006; // the 0.25 step at the start of the snap
constexpr double kStopLevel = 0.0001;
constexpr double kMinRunSeconds = 0.05;
} // namespace

double SnareReference::step() noexcept
{
    const SnareHit& h = v.hit;
    const double invSr = 1.0 / v.sampleRate;

    // 1. Pitch drop, on a grid counted from the voice's start (so block splits change nothing).
    if (v.samplesPlayed % kPitchGrid == 0)
        v.pitch = std::exp2(double(h.punch) * std::exp(-v.time / kPunchSeconds));

    // 2. Partials: sines, or the wave frame, at hz x ratio x pitch.
    double partial[3];
    for (int j = 0; j < 3; ++j)
    {
        v.phase[j] = wrapPhase(v.phase[j] + double(h.hz) * invSr * kRatio[j] * v.pitch);
        partial[j] = h.wave != nullptr ? double(frameRead(h.wave, v.phase[j])) : fastSin(v.phase[j]);
    }

    // 3. Their sum C with the envelopes before this sample's decay.
    double c = 0.0;
    for (int j = 0; j < 3; ++j)
    {
        c += kLevel[j] * v.partEnv[j] * partial[j];
        v.partEnv[j] *= v.partCoeff[j];
    }

    // 4. Noise, at the rate's noise level: the wires through a high-pass and two low-passes.
    const double noiseGain = noiseRateGain(v.sampleRate);
    const double na = noiseBipolar(xorshift32(v.noiseState)) * noiseGain;
    const double nb = noiseBipolar(xorshift32(v.noiseState)) * noiseGain;
    const double wiresNoise =
        v.lp2.process(v.lp1.process(v.noiseHp.process(na, v.hpCoeff), v.lpCoeff), v.lpCoeff);

    // 5. The wires' envelope: short and long decays mixed.
    const double wiresEnv = 0.55 * v.snapEnv + 0.45 * v.wireEnv;
    v.snapEnv *= v.snapCoeff;
    v.wireEnv *= v.wireCoeff;

    // 6. Snap: the second noise under the click envelope through the 3500 Hz band-pass.
    const double snapBand = v.snapFilter.tick(nb * v.clickEnv).bp;
    v.clickEnv *= v.clickCoeff;

    // 7. The mix: wires coupled to the partials by buzz, the partials, the snap and its click.
    const double buzz = double(h.buzz);
    const double wiresLevel = double(h.wires) * 3.2 / (0.6 * buzz + 1.0);
    const double click = v.time < kClickSeconds ? 0.25 : 0.0;
    double y = 0.42 * (wiresLevel * (std::fabs(c) * 3.0 * buzz + 1.0) * wiresEnv * wiresNoise +
                       double(h.body) * 0.9 * c + (1.1 * snapBand + click) * double(h.snap));

    // 8. Drive, normalised so that full scale stays full scale (driveNorm: 1 / tanh(max(P / 2, 1))).
    if (double(h.drive) > 0.0) y = std::tanh(y * v.driveFactor) * v.driveNorm;

    // 9. Time moves on; the voice stops once the partials and wires are 80 dB down after 50 ms.
    v.time += invSr;
    ++v.samplesPlayed;
    if (v.time > kMinRunSeconds && v.wireEnv < kStopLevel && v.partEnv[0] < kStopLevel) v.active = false;
    return y * (double(h.level) * double(v.velocity));
}

void SnareReference::render(float* out, int n) noexcept
{
    for (int i = 0; i < n && v.active; ++i) out[i] += float(step());
}

SnareReference startedSnare(const SnareHit& hit, float velocity, double rate) noexcept
{
    SnareVoice started;
    started.sampleRate = rate;
    started.start(hit, velocity);
    return SnareReference(started);
}

} // namespace snaretest
