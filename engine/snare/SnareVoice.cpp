/*
 * Starts and resets one snare voice. start copies the hit, makes its fields finite and in range,
 * zeroes the phases and sets each envelope's per-sample factor from its 60 dB time.
 * computeConstants derives the rate-dependent filter and drive values. renderSnareVoices does the
 * per-sample work, and render hands it this voice alone.
 */
#include "engine/snare/SnareVoice.h"

#include "engine/snare/SnareVoices.h"
#include "engine/dsp/Finite.h"

#include <algorithm>
#include <cmath>

namespace aytumbo
{

namespace
{
constexpr double kMinSeconds = 0.003; // shortest decay: avoids a zero time in t60Coeff
constexpr double kSnapHz = 3500.0;
constexpr double kSnapQ = 1.8; // k = 1/Q = 0.5555...

} // namespace

void SnareVoice::reset() noexcept
{
    const double rate = sampleRate;
    *this = SnareVoice{};
    sampleRate = rate;
}

void SnareVoice::start(const SnareHit& h, float vel) noexcept
{
    const SnareHit d;
    hit = h;
    // plainVoice relies on this 100000 Hz bound to keep the phase sums far below 2^52.
    hit.hz = std::clamp(finiteOr(h.hz, d.hz), 1.0f, 100000.0f);
    hit.body = clampUnit(h.body);
    // The time values are only made finite here; start floors them at kMinSeconds when it sets the
    // coefficients.
    hit.bodyDecay = finiteOr(h.bodyDecay, d.bodyDecay);
    hit.punch = clampUnit(h.punch);
    hit.snap = clampUnit(h.snap);
    hit.wires = clampUnit(h.wires);
    hit.length = finiteOr(h.length, d.length);
    hit.tone = clampUnit(h.tone);
    hit.buzz = clampUnit(h.buzz);
    hit.drive = clampUnit(h.drive);
    hit.level = clampUnit(h.level);

    active = true;
    velocity = clampUnit(vel);
    time = 0.0;
    samplesPlayed = 0;
    pitch = 1.0;
    const double sr = sampleRate;
    const double bodyDecay = double(hit.bodyDecay), length = double(hit.length);
    // For a bodyDecay of 0.2 s, the partials decay in 0.2, 0.14 and 0.09 s.
    const double partSeconds[3] = {bodyDecay, 0.7 * bodyDecay, 0.45 * bodyDecay};
    for (int j = 0; j < 3; ++j)
    {
        phase[j] = 0.0;
        partEnv[j] = 1.0;
        partCoeff[j] = t60Coeff(std::max(partSeconds[j], kMinSeconds), sr);
    }
    wireEnv = snapEnv = clickEnv = 1.0;
    wireCoeff = t60Coeff(std::max(length, kMinSeconds), sr);
    // The snap decays in a quarter of the length, capped at 0.12 s. A 0.6 s length gives 0.12 s,
    // and a 0.2 s length gives 0.05 s.
    snapCoeff = t60Coeff(std::max(std::min(0.25 * length, 0.12), kMinSeconds), sr);
    clickCoeff = t60Coeff(0.012, sr);
    noiseHp.reset();
    lp1.reset();
    lp2.reset();
    snapFilter.reset();
    noiseState = snareNoiseState(hit.seed);
    // Also records constantsRate, so the renderer recomputes these values after a rate change.
    computeConstants();
}

void SnareVoice::computeConstants() noexcept
{
    const double sr = sampleRate;
    const double tone = double(hit.tone), drive = double(hit.drive);
    // Tone 0 puts the high-pass at 400 Hz and tone 1 puts it at 3000 Hz; the low-pass moves from
    // 3000 Hz to 15900 Hz.
    hpCoeff = std::exp(-kTwoPi * 400.0 * std::pow(7.5, tone) / sr);
    lpCoeff = onePoleCoeff(3000.0 * std::pow(5.3, tone), sr);
    snapFilter.setUp(kSnapHz, kSnapQ, sr, 20.0);
    // The wires and the snap filter their noise in bands set in Hz: the noise follows the rate so
    // that they sound as loud at every rate.
    noiseGain = noiseRateGain(sr);
    // Drive 1 gives a factor of 10 and a norm of 1/tanh(5). Drive 0 gives 1 and 1, which leaves
    // the signal unscaled.
    driveFactor = 9.0 * drive * drive + 1.0;
    driveNorm = drive > 0.0 ? 1.0 / std::tanh(std::max(0.5 * driveFactor, 1.0)) : 1.0;
    constantsRate = sr;
}

void SnareVoice::render(float* out, int n) noexcept
{
    SnareVoice* self = this;
    renderSnareVoices(&self, 1, out, n);
}

} // namespace aytumbo
