/*
 * Steps a started MetalVoice one sample at a time, in place. Each step first retunes while a drop
 * glides, then builds the excitation (strike, noise, loaded sound, rattle), runs the resonators,
 * and shapes the result with ring modulation, level and fold drive. The strike, noise and rattle
 * all share the voice's single noiseState, so their order within a sample decides the random
 * stream. render accumulates into the caller's buffer and retires the voice once every excitation
 * is over and it has stayed quiet.
 */
#include "metal/MetalReference.h"

#include "engine/dsp/Dsp.h"

#include <algorithm>
#include <cmath>

namespace metaltest
{

using namespace aytumbo;

namespace
{
constexpr int kRetuneInterval = 32; // samples between retunes while the drop glides

// 2..5. The excitation of one sample, and the loaded sound's dry part.
struct Excitation
{
    // e feeds the modes, while dry bypasses them and goes straight to shape.
    float e = 0.0f, dry = 0.0f;
};

Excitation excite(MetalVoice& v) noexcept
{
    const MetalHit& h = v.hit;
    const int si = v.sampleIndex;
    Excitation x;
    if (v.strikeCount < v.strikeLen) // half a sine
    {
        // The argument runs from 0 up to just under 0.5 across strikeLen samples.
        x.e += fastSin(float(v.strikeCount) / float(2 * v.strikeLen)) * v.strikeAmp;
        ++v.strikeCount;
    }
    if (v.noiseCount > 0) // the noise burst
    {
        // One draw per sample while the burst lasts, and its amplitude shrinks geometrically by
        // noiseCoeff each sample.
        x.e += float(lcgBipolar(lcgNext(v.noiseState))) * v.noiseAmp;
        v.noiseAmp *= v.noiseCoeff;
        --v.noiseCount;
    }
    if (h.through != nullptr && si < h.throughLength) // the loaded sound
    {
        // A non-finite sample is read as 0. Only 0.15·throughLevel of it reaches the modes, while
        // the dry part is kept apart.
        const float s = std::isfinite(h.through[si]) ? h.through[si] : 0.0f;
        x.e += s * h.throughLevel * 0.15f;
        x.dry = s * h.dry;
    }
    if (v.rattleNext >= 0 && v.rattleNext <= si && si < v.rattleEnd) // a rattle re-strike
    {
        // Two draws are taken from the same noiseState after the burst's draw. Drawing in this
        // order is what keeps the stream the same as the voice's.
        const float u1 = float(std::fabs(lcgBipolar(lcgNext(v.noiseState))));
        const float u2 = float(std::fabs(lcgBipolar(lcgNext(v.noiseState))));
        v.strikeCount = 0;
        v.strikeAmp = (0.5f + 0.5f * u1) * v.rattleAmp;
        v.rattleAmp *= 0.86f;
        // The gap is in samples, with a floor of 8. For rattle 1, u2 = 0.5 and 48 kHz: 0.85 ×
        // 0.006 × 48000 ≈ 244 samples.
        const double gap = (0.4 + 0.9 * u2) * ((1.0 - h.rattle) * 0.05 + 0.006) * v.sampleRate;
        v.rattleNext = si + std::max(int(gap), 8);
    }
    return x;
}

// 6. The played modes, each y = a1 y1 + a2 y2 + e inGain, summed in mode order.
float resonate(MetalVoice& v, float e) noexcept
{
    MetalVoice::Resonators& r = v.resonators;
    float sum = 0.0f;
    // modeCount is clamped into [0, kMetalModes], and modes are summed in index order so that
    // float rounding comes out the same.
    for (int k = 0; k < std::clamp(v.modeCount, 0, kMetalModes); ++k)
    {
        float y = r.a1[k] * r.y1[k] + r.a2[k] * r.y2[k];
        if (e != 0.0f) y += e * r.inGain[k];
        r.y2[k] = r.y1[k];
        r.y1[k] = y;
        sum += y;
    }
    return sum;
}

// 7..9. Ring modulation, level, fold drive.
float shape(MetalVoice& v, float m, float dry) noexcept
{
    const MetalHit& h = v.hit;
    if (h.ring > 0.0f)
    {
        v.ringPhase = wrapPhase(v.ringPhase + h.ring_hz / v.sampleRate);
        // A ring of 1 gives pure sin·m, and a ring of 0.5 gives m·(0.5 + 0.5·sin).
        m += (float(fastSin(v.ringPhase)) * m - m) * h.ring;
    }
    // Velocity 0 still leaves a gain of 0.25, and velocity 1 gives 1.
    const float vg = 0.75f * v.velocity + 0.25f;
    float out = dry * (0.5f * h.level * vg) + vg * 0.35f * h.level * m;
    if (h.drive > 0.0f)
    {
        const float d = h.drive, offset = 0.25f * d;
        // Subtracting tanhPade(offset) makes a zero input give zero before the fold.
        const float t = tanhPade((14.0f * d + 1.0f) * out + offset) - tanhPade(offset);
        out = fastSin(t * ((1.5f * d + 1.0f) / 4.0f)) * (0.2f * (1.0f - d) + 0.55f);
    }
    return 0.15f * out;
}
} // namespace

float MetalReference::step() noexcept
{
    // 1. The drop glides back, retuning the modes every 32 samples.
    if (v.drop > 0.01f && v.sampleIndex % kRetuneInterval == 0)
    {
        // Applies 32 samples' worth of glide at once. The ratio is 2^(drop/12), so a drop of 12
        // plays an octave up. At sample 0 this runs before the first excitation.
        v.drop *= std::pow(v.dropCoeff, float(kRetuneInterval));
        v.tune(std::exp2(v.drop / 12.0f));
    }
    const Excitation x = excite(v);
    const float y = shape(v, resonate(v, x.e), x.dry);
    // 10. A run of samples below -100 dB counts towards the end.
    v.silentSamples = std::fabs(y) < 0.00001f ? v.silentSamples + 1.0f : 0.0f;
    ++v.sampleIndex;
    return y;
}

void MetalReference::render(float* out, int n) noexcept
{
    if (!v.active) return;
    for (int i = 0; i < n; ++i) out[i] += step();
    // Checked once per call. The strike must be finished, the burst spent, the rattle absent or
    // past its end, and the loaded sound absent or played through.
    const bool excitationOver = v.strikeCount >= v.strikeLen && v.noiseCount <= 0 &&
                                (v.rattleNext < 0 || v.sampleIndex >= v.rattleEnd) &&
                                (v.hit.through == nullptr || v.sampleIndex >= v.hit.throughLength);
    // The voice must also have stayed silent for more than 0.05 s, which is 2400 samples at 48
    // kHz.
    if (excitationOver && v.silentSamples > 0.05 * v.sampleRate) v.active = false;
}

MetalReference startedMetal(const MetalHit& hit, float velocity, double rate) noexcept
{
    // prepare must come before start, and the started voice is then copied into the reference.
    MetalVoice started;
    started.prepare(rate);
    started.start(hit, velocity);
    return MetalReference(started);
}

} // namespace metaltest
