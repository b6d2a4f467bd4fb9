/*
 * Plays one sample note. start cleans up the hit and turns its length and tone into per-sample
 * coefficients. render reads the sample by linear interpolation, filters and drives it, and adds
 * it into the output under a decay envelope and a choke envelope. The voice switches itself off at
 * the sample's end, when its gain drops below 0.0001, or at its lifetime limit.
 */
#include "engine/sample/SampleVoice.h"

#include "engine/dsp/Dsp.h"
#include "engine/dsp/Finite.h"
#include "engine/dsp/SampleRate.h"

#include <algorithm>
#include <cmath>

namespace aytumbo
{

void SampleVoice::prepare(double rate) noexcept
{
    sampleRate = validRate(rate);
}

void SampleVoice::reset() noexcept
{
    // The rate is kept across the reset, because assigning a default voice would drop it.
    const double rate = sampleRate;
    *this = SampleVoice{};
    sampleRate = rate;
}

void SampleVoice::start(const SampleHit& h, float velocityGain) noexcept
{
    hit = h;
    hit.pitch = positiveOr(h.pitch, 1.0f);
    hit.length = std::isnan(h.length) ? 100.0f : h.length;
    hit.tone = float(std::clamp(finiteOr(h.tone, 0.5), 0.0, 1.0));
    hit.drive = float(std::clamp(finiteOr(h.drive, 0.0), 0.0, 1.0));
    hit.level = float(finiteOr(h.level, 0.0));
    position = 0.0;
    velocity = float(finiteOr(velocityGain, 0.0));
    env = 1.0;
    choke = 1.0;
    chokeCoeff = 1.0;
    lowState = highOut = highIn = 0.0;
    age = 0;
    const LaneSample* s = h.sample;
    active = s != nullptr && !s->samples.empty() && std::isfinite(s->sampleRate) && s->sampleRate > 0.0;

    // Lengths of 10 s or more never decay. Shorter lengths are floored at 5 ms before they become
    // a per-sample factor.
    decayCoeff = hit.length >= 10.0f ? 1.0 : t60Coeff(std::max(double(hit.length), 0.005), sampleRate);

    const double t = hit.tone;
    // Below 0.5 the low-pass corner runs from 300 Hz at tone 0 toward 300 * 60 = 18 kHz. Above 0.5
    // the high-pass corner runs from 20 Hz up to 2 kHz at tone 1.
    lowCoeff = t < 0.5 ? 1.0 - std::exp(-kTwoPi * 300.0 * std::pow(60.0, 2.0 * t) / sampleRate) : 1.0;
    highCoeff = t > 0.5 ? std::exp(-kTwoPi * 20.0 * std::pow(100.0, 2.0 * (t - 0.5)) / sampleRate) : 1.0;
}

void SampleVoice::chokeIn(double seconds) noexcept
{
    chokeCoeff = t60Coeff(std::max(seconds, 0.001), sampleRate);
}

void SampleVoice::render(float* out, int n) noexcept
{
    if (!active) return;
    const std::vector<float>& s = hit.sample->samples;
    const double count = double(s.size());
    // The step is the source rate over the output rate, times the pitch: a 44.1 kHz sample at
    // pitch 1 on a 48 kHz voice advances about 0.919 source samples per output sample.
    const double step = hit.sample->sampleRate / sampleRate * double(hit.pitch);
    const int64_t lifeEnd = int64_t(kMaxLifeSeconds * sampleRate);
    const int64_t fadeStart = lifeEnd - int64_t(kLifeFadeSeconds * sampleRate);
    const double drive = 9.0 * double(hit.drive) + 1.0;
    const double driveGain = 1.0 / std::sqrt(drive);

    for (int i = 0; i < n; ++i)
    {
        // Two neighbours are always needed: stop one sample before the end.
        if (position + 1.0 >= count || choke * env < 0.0001 || age >= lifeEnd)
        {
            active = false;
            return;
        }
        // Near the lifetime limit, the choke falls 60 dB in at most half the fade time.
        if (age >= fadeStart) chokeCoeff = std::min(chokeCoeff, t60Coeff(kLifeFadeSeconds * 0.5, sampleRate));

        const auto k = size_t(position);
        const float s0 = s[k], s1 = s[k + 1];
        const float frac = float(position - double(k));
        double y = double(s0 + (s1 - s0) * frac);
        position += step;

        if (lowCoeff < 1.0)
        {
            lowState += (y - lowState) * lowCoeff;
            y = lowState;
        }
        if (highCoeff < 1.0)
        {
            const double h = (y + highOut - highIn) * highCoeff;
            highIn = y;
            highOut = h;
            y = h;
        }
        if (hit.drive > 0.0f) y = tanhPade(y * drive) * driveGain;

        out[i] += float(double(hit.level) * double(velocity) * env * choke * y);
        env *= decayCoeff;
        choke *= chokeCoeff;
        ++age;
    }
}

} // namespace aytumbo
