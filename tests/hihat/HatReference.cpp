#include "hihat/HatReference.h"

#include <algorithm>
#include <cmath>

namespace hattest
{

using namespace aytumbo;

double HatReference::step() noexcept
{
    const HatHit& h = v.hit;
    const double sr = v.sampleRate;
    const double metal = std::clamp(double(h.metal), 0.0, 1.0);
    const double sizzle = std::clamp(double(h.sizzle), 0.0, 1.0);

    // 1. Six squares (or frame readers) at the fixed inharmonic frequencies.
    double squares = 0.0;
    for (int k = 0; k < 6; ++k)
    {
        v.phase[k] = wrapPhase(v.phase[k] + v.increment[k]);
        squares +=
            h.wave != nullptr ? double(frameRead(h.wave, v.phase[k])) : (v.phase[k] < 0.5 ? 1.0 : -1.0);
    }

    // 2, 3. White noise against the oscillators by the metal amount, the noise at its level for the
    // rate.
    const double x = noiseBipolar(xorshift32(v.noiseState)) * ((1.0 - metal) * noiseRateGain(sr)) +
                     squares * (metal / 6.0);

    // 4. Band-pass; its second state keeps the low-pass output itself.
    double& s1 = v.bandState[0];
    double& s2 = v.bandState[1];
    const double bandV = (x - (v.bandG + v.bandK) * s1 - s2) * v.bandGA;
    const double bp = s1 + bandV;
    s1 = bp + bandV;
    s2 = s2 + v.bandG * bp;

    // 5. High-pass of 2.2 times the band, the same form.
    double& t1 = v.highState[0];
    double& t2 = v.highState[1];
    const double u = v.bandOutGain * bp; // 2.2, held at its 48 kHz level at other rates
    const double highV = (u - (v.highG + v.highK) * t1 - t2) * v.highGA;
    const double bp2 = t1 + highV;
    t1 = bp2 + highV;
    t2 = t2 + v.highG * bp2;
    const double hp = u - v.highK * bp2 - t2;

    // 6. The 0.3 ms attack.
    if (v.attack < 1.0) v.attack = std::min(v.attack + 1.0 / (0.0003 * sr), 1.0);

    // 7. Flutter: a second noise, rectified, smoothed at 45 Hz.
    v.sizzleLevel +=
        (std::fabs(noiseBipolar(xorshift32(v.noiseState))) - v.sizzleLevel) * (kTwoPi * 45.0 / sr);

    // 8, 9. Decay and choke, then the shaped sample.
    v.env *= v.decayCoeff;
    v.chokeEnv *= v.chokeCoeff;
    double y = (1.0 - 0.8 * sizzle * v.sizzleLevel) * v.attack * v.env * v.chokeEnv * hp;

    // 10. Drive, normalised by the square root of its factor.
    if (double(h.drive) > 0.0) y = tanhPade(y * v.driveFactor) * v.driveNorm;

    // 12. The voice ends at -80 dB (this sample still sounds).
    if (v.chokeEnv * v.env < 0.0001) v.active = false;
    return y;
}

void HatReference::render(float* out, int n) noexcept
{
    const float gain = float(double(v.hit.level) * 0.9 * double(v.velocity));
    for (int i = 0; i < n && v.active; ++i) out[i] += float(step()) * gain;
}

void triggerHat(HatReferenceLane& lane, double rate, const HatHit& hit, float velocity, float choke) noexcept
{
    if (choke < 0.999f)
    {
        const double ms = std::pow(300.0, std::clamp(double(choke), 0.0, 1.0));
        for (HatReference& r : lane.voices)
            if (r.v.active) r.v.chokeCoeff = t60Coeff(std::max(ms / 1000.0, 0.0005), rate);
    }
    HatVoice started;
    started.prepare(rate);
    started.start(hit, velocity);
    lane.take() = HatReference(started);
}

} // namespace hattest
