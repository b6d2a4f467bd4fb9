/*
 * A stereo chorus built on one mono delay line. Each sample, the mid of left and right is written,
 * and up to three voices read it at LFO-modulated delays; a slow drift LFO pushes the left and
 * right reads apart in opposite directions, and the wet sum is mixed with the dry input. reset
 * sets the rate-dependent coefficients and clears the state, and the next setParams snaps to its
 * targets instead of gliding. process glides sample by sample while values move; once settled, it
 * works in checked stretches of 64 samples.
 */
#include "engine/Chorus.h"

#include "engine/Dsp.h"

#include <algorithm>
#include <cmath>

namespace aytumbo
{

namespace
{
// LFO 1 rate (Hz) and modulation depth against the 0..1 knob, at tenths, interpolated between.
constexpr float kRateTable[11] = {0.0001f, 0.01f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 1.0f};
constexpr float kDepthTable[11] = {0.0001f, 0.001f, 0.01f, 0.02f, 0.05f, 0.07f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
constexpr float kBaseMs = 20.0f;
constexpr float kDriftHz = 0.02f;
constexpr float kDriftDepth = 0.05f;
constexpr float kDriftScaleMs = 50.0f;
constexpr float kTable = float(Chorus::kTableSize);

// Knob 0..1 read through an 11-entry table at knob x 10, with the table's ends outside 0..1.
float tableAt(const float (&table)[11], float x) noexcept
{
    if (!(x >= 0.0f)) return table[0]; // NaN too
    if (x >= 1.0f) return table[10];
    // Knob 0.35 gives pos 3.5 and i 3, so the rate is 0.2 + 0.1 x 0.5 = 0.25 Hz and the depth is
    // 0.02 + 0.03 x 0.5 = 0.035.
    const float pos = x * 10.0f;
    const int i = std::min(int(pos), 9);
    return table[i] + (table[i + 1] - table[i]) * (pos - float(i));
}

// One LFO step: phase in table units, wrapped into (-1, 8191]; the sine read by linear
// interpolation at the truncated index (just below 0 extrapolates from entries 0 and 1).
inline float advance(float& phase, float step, const float* sine) noexcept
{
    phase += step;
    while (phase > kTable - 1.0f) phase -= kTable;
    const int i = int(phase);
    return sine[i] + (sine[i + 1] - sine[i]) * (phase - float(i));
}

// A read D samples behind `w`: a quadratic B-spline over three slots, polarity inverted. Its
// centre of weight lies D + 0.5 samples back.
inline float readVoice(const float* buf, uint16_t w, float d) noexcept
{
    // The clamp keeps the slots j, j - 1 and j - 2 within the buffer's length back; the indices
    // wrap through uint16_t.
    d = std::min(std::max(d, 0.0f), float(Chorus::kBufferSize - 4));
    const int k = int(d);
    const float f = d - float(k);
    const uint16_t j = uint16_t(w - k);
    // The weights 0.5(1-f)², 0.5+f-f² and 0.5f² add up to 1. At f = 0 the read averages slots k
    // and k+1 back; at f = 0.5 it weighs three slots 1/8, 3/4, 1/8.
    return -(0.5f * (1.0f - f) * (1.0f - f) * buf[j] + (0.5f + f - f * f) * buf[uint16_t(j - 1)] +
             0.5f * f * f * buf[uint16_t(j - 2)]);
}
} // namespace

Chorus::Chorus()
    : buffer(size_t(kBufferSize), 0.0f), sineTable(size_t(kTableSize) + 1), depthTable(size_t(kTableSize))
{
    for (int i = 0; i < kTableSize; ++i) sineTable[size_t(i)] = float(std::sin(kTwoPi * i / kTableSize));
    sineTable[size_t(kTableSize)] = sineTable[0];
    // Entry i holds 4^(i/4095 - 1), which is 0.25 at 0, 1 at 4095 and 4 at 8190.
    for (int i = 0; i < kTableSize; ++i) depthTable[size_t(i)] = float(std::pow(4.0, i / 4095.0 - 1.0));
    reset(48000.0);
}

float Chorus::depthFactor(float sine) const noexcept
{
    // The factor is 4^(sine x depth). Sine 0 reads entry 4095 and gives 1; depth 0.5 at sine 1
    // reads 6142.5 and gives 2, doubling the delay. The index is held to kTableSize - 2 at most,
    // so t[i + 1] stays in range.
    const float x = std::min(std::max(sine * depth * 4095.0f + 4095.0f, 0.0f), kTable - 1.0f);
    const int i = std::min(int(x), kTableSize - 2);
    const float* t = depthTable.data();
    return t[i] + (t[i + 1] - t[i]) * (x - float(i));
}

void Chorus::reset(double rate) noexcept
{
    const double sr = std::isfinite(rate) && rate >= 1000.0 ? rate : 48000.0;
    sampleRate = float(sr);
    samplesPerMs = float(sr * 0.001);
    // Mix, depth and base delay glide one-pole with a 40 ms time constant. The voice gains ramp
    // linearly and cross 0..1 in 10 ms, which is 480 samples at 48 kHz.
    smoothCoef = float(1.0 - std::exp(-1.0 / (0.04 * sr)));
    gainStep = float(1.0 / (0.01 * sr));
    wetTarget = dryTarget = wet = dry = 0.5f;
    std::fill(buffer.begin(), buffer.end(), 0.0f);
    writeIndex = 0;
    baseMs = 5.0f;
    for (auto& l : lfo)
    {
        l.increment = float(1.0 / sr);
        l.phase = l.value = 0.0f;
        l.rateHz = 0.015f;
    }
    depth = 0.5f;
    for (auto& m : mod) m = 0.0f;
    driftDepth = 0.1f;
    driftLeftMs = driftRightMs = 0.0f;
    // The first setParams after a reset jumps straight to its targets instead of gliding from
    // these values.
    snapNext = true;
}

void Chorus::setParams(float rate, float depthKnob, float mix, float typeValue) noexcept
{
    mix = clampUnit(mix);
    wetTarget = mix;
    dryTarget = 1.0f - mix;
    if (!std::isfinite(typeValue)) typeValue = 0.0f;
    // Type 0 plays voice 1 only, type 1 adds voice 2, and type 2 adds voice 3; NaN counts as type
    // 0.
    type = typeValue < 0.23333335f ? 0 : (typeValue < 0.56666666f ? 1 : 2);
    baseMsTarget = kBaseMs;
    depthTarget = std::min(tableAt(kDepthTable, depthKnob), 1.0f);

    const float r = tableAt(kRateTable, rate);
    lfo[0].rateHz = std::max(r, 1e-6f);
    // Voices 2 and 3 run at fixed fractions of voice 1's rate.
    lfo[1].rateHz = std::max(0.707106f * r, 1e-6f);
    lfo[2].rateHz = std::max(0.353553f * r, 1e-6f);
    lfo[3].rateHz = kDriftHz;
    driftDepth = kDriftDepth;

    if (snapNext)
    {
        wet = wetTarget;
        dry = dryTarget;
        depth = depthTarget;
        baseMs = kBaseMs;
        voice2Gain = type >= 1 ? 1.0f : 0.0f;
        voice3Gain = type == 2 ? 1.0f : 0.0f;
        // The drift starts where its LFO stands: left at 0 ms the first sample would read the
        // sample just written, a click of the dry input.
        const float j = driftDepth * kDriftScaleMs;
        // Here j is 0.05 x 50 = 2.5 ms, and the pair always sums to 5 ms, so whatever one
        // channel's delay gains, the other loses.
        driftLeftMs = j * (1.0f + lfo[3].value);
        driftRightMs = j * (1.0f - lfo[3].value);
        snapNext = false;
    }
}

void Chorus::process(float* left, float* right, int n) noexcept
{
    if (buffer.empty() || left == nullptr || right == nullptr || n <= 0) return;

    // Decided once per block: if any value still glides, the whole block runs sample by sample;
    // otherwise everything snaps to its target.
    const bool smoothing = std::fabs(wet - wetTarget) > 1e-4f || std::fabs(depth - depthTarget) > 1e-4f ||
                           std::fabs(baseMs - baseMsTarget) > 0.01f;
    if (!smoothing)
    {
        wet = wetTarget;
        dry = dryTarget;
        depth = depthTarget;
        baseMs = baseMsTarget;
    }

    float* const buf = buffer.data();
    const float* const sine = sineTable.data();
    const float spm = samplesPerMs, c = smoothCoef, step = gainStep;
    const float gain2Target = type >= 1 ? 1.0f : 0.0f, gain3Target = type == 2 ? 1.0f : 0.0f;
    float lfoStep[4];
    // In table units per sample: 0.25 Hz at 48 kHz steps 8192 x 0.25 / 48000, about 0.043.
    for (int l = 0; l < 4; ++l) lfoStep[l] = lfo[l].increment * kTable * lfo[l].rateHz;
    const float drift = driftDepth * kDriftScaleMs;

    float wt = wet, dr = dry, base = baseMs, g2 = voice2Gain, g3 = voice3Gain;
    float dl = driftLeftMs, drr = driftRightMs;
    uint16_t w = writeIndex;

    // Settled (nothing smoothing, the voice gains on their targets): in stretches whose reads all
    // lie further back than the stretch is long and do not come round to it, the delays and LFOs
    // are worked out first, then the stretch is written, then read and mixed. Every value is the
    // sample-by-sample one; a stretch that fails the check runs sample by sample after all.
    if (!smoothing && g2 == gain2Target && g3 == gain3Target)
    {
        constexpr int kStretch = 64;
        float delays[kStretch][6];
        int done = 0;
        while (done < n)
        {
            const int m = std::min(kStretch, n - done);
            // The LFO and drift state are saved so that a stretch failing the check below can
            // rerun sample by sample from the same point.
            const Lfo saved[4] = {lfo[0], lfo[1], lfo[2], lfo[3]};
            const float savedMod[3] = {mod[0], mod[1], mod[2]};
            const float savedDl = dl, savedDrr = drr;
            float nearest = float(kBufferSize), furthest = 0.0f;
            auto note = [&](float d)
            {
                d = std::min(std::max(d, 0.0f), float(kBufferSize - 4));
                nearest = std::min(nearest, d);
                furthest = std::max(furthest, d);
                return d;
            };
            for (int k = 0; k < m; ++k)
            {
                // The delays come from the state before this sample's LFO step, as in the sample
                // loop. The LFOs of voices 2 and 3 only move while their gains are above 0.
                float d = mod[0] * base;
                delays[k][0] = note((d + dl) * spm);
                delays[k][1] = note((d + drr) * spm);
                if (g2 > 0.0f)
                {
                    d = mod[1] * base;
                    delays[k][2] = note((d + dl) * spm);
                    delays[k][3] = note((d + drr) * spm);
                }
                if (g3 > 0.0f)
                {
                    d = mod[2] * base;
                    delays[k][4] = note((d + dl) * spm);
                    delays[k][5] = note((d + drr) * spm);
                }
                if (g3 > 0.0f)
                {
                    lfo[2].value = advance(lfo[2].phase, lfoStep[2], sine);
                    mod[2] = depthFactor(lfo[2].value);
                }
                if (g2 > 0.0f)
                {
                    lfo[1].value = advance(lfo[1].phase, lfoStep[1], sine);
                    mod[1] = depthFactor(lfo[1].value);
                }
                lfo[0].value = advance(lfo[0].phase, lfoStep[0], sine);
                mod[0] = depthFactor(lfo[0].value);
                const float sv = advance(lfo[3].phase, lfoStep[3], sine);
                lfo[3].value = sv;
                dl = drift * (1.0f + sv);
                drr = drift * (1.0f - sv);
            }
            // A read at w + k with a delay of at least m + 1 reaches only slots before w, written
            // before this stretch. Its deepest slot also stays more than m slots short of the
            // buffer length, so writing all m samples first leaves every read unchanged.
            if (nearest >= float(m) + 1.0f && furthest <= float(kBufferSize - m - 4))
            {
                float* const outL = left + done;
                float* const outR = right + done;
                for (int k = 0; k < m; ++k) buf[uint16_t(w + k)] = (outL[k] + outR[k]) * 0.5f;
                for (int k = 0; k < m; ++k)
                {
                    const uint16_t at = uint16_t(w + k);
                    float wetL = readVoice(buf, at, delays[k][0]);
                    float wetR = readVoice(buf, at, delays[k][1]);
                    if (g2 > 0.0f)
                    {
                        wetL += g2 * readVoice(buf, at, delays[k][2]);
                        wetR += g2 * readVoice(buf, at, delays[k][3]);
                    }
                    if (g3 > 0.0f)
                    {
                        wetL += g3 * readVoice(buf, at, delays[k][4]);
                        wetR += g3 * readVoice(buf, at, delays[k][5]);
                    }
                    outL[k] = wetL * wt + outL[k] * dr;
                    outR[k] = wetR * wt + outR[k] * dr;
                }
                w = uint16_t(w + m);
                done += m;
                continue;
            }
            // Back to where the stretch began, then sample by sample.
            for (int l = 0; l < 4; ++l) lfo[l] = saved[l];
            for (int v = 0; v < 3; ++v) mod[v] = savedMod[v];
            dl = savedDl;
            drr = savedDrr;
            // After one failed stretch, the rest of the block runs sample by sample, even if later
            // stretches would pass.
            break;
        }
        if (done > 0)
        {
            left += done;
            right += done;
            n -= done;
        }
    }

    for (int k = 0; k < n; ++k)
    {
        if (smoothing)
        {
            wt += (wetTarget - wt) * c;
            dr += (dryTarget - dr) * c;
            depth += (depthTarget - depth) * c;
            base += (baseMsTarget - base) * c;
        }
        const float inL = left[k], inR = right[k];
        // Written before the reads, so a delay under one sample reaches the sample just written;
        // this is the click the drift start-up in setParams avoids.
        buf[w] = (inL + inR) * 0.5f;

        float d = mod[0] * base;
        float wetL = readVoice(buf, w, (d + dl) * spm);
        float wetR = readVoice(buf, w, (d + drr) * spm);

        // The gains step toward 0 or 1 before voices 2 and 3 are read, so a voice being switched
        // on sounds from its first step.
        g2 = g2 < gain2Target ? std::min(g2 + step, gain2Target) : std::max(g2 - step, gain2Target);
        g3 = g3 < gain3Target ? std::min(g3 + step, gain3Target) : std::max(g3 - step, gain3Target);
        if (g2 > 0.0f)
        {
            d = mod[1] * base;
            wetL += g2 * readVoice(buf, w, (d + dl) * spm);
            wetR += g2 * readVoice(buf, w, (d + drr) * spm);
        }
        if (g3 > 0.0f)
        {
            d = mod[2] * base;
            wetL += g3 * readVoice(buf, w, (d + dl) * spm);
            wetR += g3 * readVoice(buf, w, (d + drr) * spm);
        }

        // The LFOs step after the reads, so the next sample uses this sample's modulation.
        if (g3 > 0.0f)
        {
            lfo[2].value = advance(lfo[2].phase, lfoStep[2], sine);
            mod[2] = depthFactor(lfo[2].value);
        }
        if (g2 > 0.0f)
        {
            lfo[1].value = advance(lfo[1].phase, lfoStep[1], sine);
            mod[1] = depthFactor(lfo[1].value);
        }
        lfo[0].value = advance(lfo[0].phase, lfoStep[0], sine);
        mod[0] = depthFactor(lfo[0].value);

        left[k] = wetL * wt + inL * dr;
        right[k] = wetR * wt + inR * dr;

        // The drift LFO advances every sample whatever the type; its new value sets the next
        // sample's left and right drift.
        const float s = advance(lfo[3].phase, lfoStep[3], sine);
        lfo[3].value = s;
        ++w;
        dl = drift * (1.0f + s);
        drr = drift * (1.0f - s);
    }
    // The working copies go back to the members so the next block carries on where this one
    // stopped; depth was already updated in place.
    wet = wt;
    dry = dr;
    baseMs = base;
    voice2Gain = g2;
    voice3Gain = g3;
    driftLeftMs = dl;
    driftRightMs = drr;
    writeIndex = w;
}

} // namespace aytumbo
