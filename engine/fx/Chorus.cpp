#include "engine/fx/Chorus.h"

#include "engine/dsp/Dsp.h"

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
    d = std::min(std::max(d, 0.0f), float(Chorus::kBufferSize - 4));
    const int k = int(d);
    const float f = d - float(k);
    const uint16_t j = uint16_t(w - k);
    return -(0.5f * (1.0f - f) * (1.0f - f) * buf[j] + (0.5f + f - f * f) * buf[uint16_t(j - 1)] +
             0.5f * f * f * buf[uint16_t(j - 2)]);
}
// The delay factor 4^(sine x depth), read from `table` (the depth table) by linear interpolation.
inline float depthFactor(const float* table, float depth, float sine) noexcept
{
    const float x = std::min(std::max(sine * depth * 4095.0f + 4095.0f, 0.0f), kTable - 1.0f);
    const int i = std::min(int(x), Chorus::kTableSize - 2);
    return table[i] + (table[i + 1] - table[i]) * (x - float(i));
}
} // namespace

Chorus::Chorus()
    : buffer(size_t(kBufferSize), 0.0f), sineTable(size_t(kTableSize) + 1), depthTable(size_t(kTableSize))
{
    for (int i = 0; i < kTableSize; ++i) sineTable[size_t(i)] = float(std::sin(kTwoPi * i / kTableSize));
    sineTable[size_t(kTableSize)] = sineTable[0];
    for (int i = 0; i < kTableSize; ++i) depthTable[size_t(i)] = float(std::pow(4.0, i / 4095.0 - 1.0));
    reset(48000.0);
}

void Chorus::reset(double rate) noexcept
{
    const double sr = std::isfinite(rate) && rate >= 1000.0 ? rate : 48000.0;
    sampleRate = float(sr);
    samplesPerMs = float(sr * 0.001);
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
    snapNext = true;
}

void Chorus::setParams(float rate, float depthKnob, float mix, float typeValue) noexcept
{
    mix = clampUnit(mix);
    wetTarget = mix;
    dryTarget = 1.0f - mix;
    if (!std::isfinite(typeValue)) typeValue = 0.0f;
    type = typeValue < 0.23333335f ? 0 : (typeValue < 0.56666666f ? 1 : 2);
    baseMsTarget = kBaseMs;
    depthTarget = std::min(tableAt(kDepthTable, depthKnob), 1.0f);

    const float r = tableAt(kRateTable, rate);
    lfo[0].rateHz = std::max(r, 1e-6f);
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
        driftLeftMs = j * (1.0f + lfo[3].value);
        driftRightMs = j * (1.0f - lfo[3].value);
        snapNext = false;
    }
}

void Chorus::process(float* left, float* right, int n) noexcept
{
    if (buffer.empty() || left == nullptr || right == nullptr || n <= 0) return;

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
    for (int l = 0; l < 4; ++l) lfoStep[l] = lfo[l].increment * kTable * lfo[l].rateHz;
    const float drift = driftDepth * kDriftScaleMs;

    float wt = wet, dr = dry, base = baseMs, g2 = voice2Gain, g3 = voice3Gain;
    float dl = driftLeftMs, drr = driftRightMs;
    uint16_t w = writeIndex;
    // The LFO phases and values and the delay factors in locals: kept in the members, every
    // step would store them and load them back, which no write into the buffer may pass.
    const float* const depthT = depthTable.data();
    float dep = depth;
    float ph0 = lfo[0].phase, ph1 = lfo[1].phase, ph2 = lfo[2].phase, ph3 = lfo[3].phase;
    float lv0 = lfo[0].value, lv1 = lfo[1].value, lv2 = lfo[2].value, lv3 = lfo[3].value;
    float m0 = mod[0], m1 = mod[1], m2 = mod[2];

    // Settled (nothing smoothing, the voice gains on their targets): in stretches whose reads all
    // lie further back than the stretch is long and do not come round to it, the delays and LFOs
    // are worked out first, then the stretch is written, then read and mixed. The LFO phases step
    // one after another; everything else runs four samples at a time, a sample per vector slot.
    // Every value is the sample-by-sample one; a stretch that fails the check runs sample by
    // sample after all.
    if (!smoothing && g2 == gain2Target && g3 == gain3Target)
    {
        constexpr int kStretch = 64;
        constexpr int kPad = kStretch + 4; // room for the slots past a stretch's end
        const int voices = g3 > 0.0f ? 3 : (g2 > 0.0f ? 2 : 1);
        alignas(16) float phases[4][kPad];     // [LFO][sample]: the phase after the sample's step
        alignas(16) float values[4][kPad];     // the sine there
        alignas(16) float mods[3][kPad + 4];   // [voice][1 + sample]: the delay factor after it
        alignas(16) float drifts[2][kPad + 4]; // [left, right][1 + sample]: the drift after it, ms
        alignas(16) float delays[2][3][kPad];  // [left, right][voice][sample], samples
        const Float4 maxDelay(float(kBufferSize - 4));
        const Float4 maxX(kTable - 1.0f);
        const Int4 maxI(kTableSize - 2);
        float ph[4] = {ph0, ph1, ph2, ph3};
        int done = 0;
        while (done < n)
        {
            const int m = std::min(kStretch, n - done);
            const int rounded = (m + 3) & ~3;
            // The phases, one step after another as `advance` takes them (the slots past the end
            // step on and are dropped).
            for (int l = 0; l < 4; ++l)
            {
                if (l < 3 && l >= voices) continue;
                float p = ph[l];
                const float st = lfoStep[l];
                for (int k = 0; k < rounded; ++k)
                {
                    p += st;
                    while (p > kTable - 1.0f) p -= kTable;
                    phases[l][k] = p;
                }
            }
            // Then four samples at a time: the sine read, the delay factor, the drift.
            mods[0][0] = m0;
            mods[1][0] = m1;
            mods[2][0] = m2;
            drifts[0][0] = dl;
            drifts[1][0] = drr;
            for (int k = 0; k < rounded; k += 4)
            {
                for (int l = 0; l < 4; ++l)
                {
                    if (l < 3 && l >= voices) continue;
                    const Float4 p = load4(&phases[l][k]);
                    const Int4 i = truncToInt(p);
                    const Float4 s0 = gather4(sine, i), s1 = gather4(sine + 1, i);
                    const Float4 v = s0 + (s1 - s0) * (p - toFloat(i));
                    store4(&values[l][k], v);
                    if (l == 3)
                    {
                        const Float4 jl = drift * (1.0f + v), jr = drift * (1.0f - v);
                        store4(&drifts[0][k + 1], jl);
                        store4(&drifts[1][k + 1], jr);
                        continue;
                    }
                    // depthFactor, slot by slot.
                    const Float4 x = clampSlots(v * dep * 4095.0f + 4095.0f, Float4{}, maxX);
                    Int4 xi = truncToInt(x);
                    xi = select(maxI < xi, maxI, xi);
                    const Float4 t0 = gather4(depthT, xi), t1 = gather4(depthT + 1, xi);
                    const Float4 md = t0 + (t1 - t0) * (x - toFloat(xi));
                    store4(&mods[l][k + 1], md);
                }
            }
            // The delays each sample reads with: the factor and drift from before its step.
            Float4 nearV{float(kBufferSize)}, farV{};
            for (int k = 0; k < rounded; k += 4)
            {
                const Int4 inside = k + Int4{0, 1, 2, 3} < m;
                const Float4 jl = load4(&drifts[0][k]);
                const Float4 jr = load4(&drifts[1][k]);
                for (int v = 0; v < voices; ++v)
                {
                    const Float4 md = load4(&mods[v][k]);
                    const Float4 d = md * base;
                    const Float4 dL = clampSlots((d + jl) * spm, Float4{}, maxDelay);
                    const Float4 dR = clampSlots((d + jr) * spm, Float4{}, maxDelay);
                    store4(&delays[0][v][k], dL);
                    store4(&delays[1][v][k], dR);
                    nearV = select(inside, minOf(dL, nearV), nearV);
                    nearV = select(inside, minOf(dR, nearV), nearV);
                    farV = select(inside, maxOf(dL, farV), farV);
                    farV = select(inside, maxOf(dR, farV), farV);
                }
            }
            const float nearest = std::min(std::min(nearV[0], nearV[1]), std::min(nearV[2], nearV[3]));
            const float furthest = std::max(std::max(farV[0], farV[1]), std::max(farV[2], farV[3]));
            if (!(nearest >= float(m) + 1.0f && furthest <= float(kBufferSize - m - 4)))
                break; // the stretch runs sample by sample from where it began

            float* const outL = left + done;
            float* const outR = right + done;
            for (int k = 0; k < m; ++k) buf[uint16_t(w + k)] = (outL[k] + outR[k]) * 0.5f;
            // Four samples at a time, each voice's read (readVoice: its delays are in range
            // already) added in voice order.
            for (int k = 0; k < rounded; k += 4)
            {
                const Int4 at = int(w) + k + Int4{0, 1, 2, 3};
                Float4 wetSum[2];
                for (int side = 0; side < 2; ++side)
                    for (int v = 0; v < voices; ++v)
                    {
                        const Float4 d = load4(&delays[side][v][k]);
                        const Int4 ki = truncToInt(d);
                        const Float4 f = d - toFloat(ki);
                        const Int4 j0 = (at - ki) & 0xFFFF;
                        Float4 b0, b1, b2;
                        // The delay mostly keeps its whole part over four samples: then the slots
                        // follow each other and three vector loads fetch them (unless they wrap).
                        if (consecutive(j0) && j0[0] >= 2)
                        {
                            b0 = load4(buf + j0[0]);
                            b1 = load4(buf + j0[0] - 1);
                            b2 = load4(buf + j0[0] - 2);
                        }
                        else
                        {
                            const Int4 j1 = (j0 - 1) & 0xFFFF, j2 = (j0 - 2) & 0xFFFF;
                            b0 = gather4(buf, j0);
                            b1 = gather4(buf, j1);
                            b2 = gather4(buf, j2);
                        }
                        const Float4 r = -(0.5f * (1.0f - f) * (1.0f - f) * b0 + (0.5f + f - f * f) * b1 +
                                           0.5f * f * f * b2);
                        if (v == 0)
                            wetSum[side] = r;
                        else
                            wetSum[side] += (v == 1 ? g2 : g3) * r;
                    }
                Float4 inL, inR;
                if (k + 4 <= m)
                {
                    inL = load4(outL + k);
                    inR = load4(outR + k);
                    const Float4 oL = wetSum[0] * wt + inL * dr, oR = wetSum[1] * wt + inR * dr;
                    store4(outL + k, oL);
                    store4(outR + k, oR);
                }
                else
                    for (int t = 0; k + t < m; ++t)
                    {
                        outL[k + t] = wetSum[0][t] * wt + outL[k + t] * dr;
                        outR[k + t] = wetSum[1][t] * wt + outR[k + t] * dr;
                    }
            }
            for (int l = 0; l < 4; ++l)
                if (l == 3 || l < voices) ph[l] = phases[l][m - 1];
            ph0 = ph[0];
            ph1 = ph[1];
            ph2 = ph[2];
            ph3 = ph[3];
            lv0 = values[0][m - 1];
            if (voices > 1) lv1 = values[1][m - 1];
            if (voices > 2) lv2 = values[2][m - 1];
            lv3 = values[3][m - 1];
            m0 = mods[0][m];
            if (voices > 1) m1 = mods[1][m];
            if (voices > 2) m2 = mods[2][m];
            dl = drifts[0][m];
            drr = drifts[1][m];
            w = uint16_t(w + m);
            done += m;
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
            dep += (depthTarget - dep) * c;
            base += (baseMsTarget - base) * c;
        }
        const float inL = left[k], inR = right[k];
        buf[w] = (inL + inR) * 0.5f;

        float d = m0 * base;
        float wetL = readVoice(buf, w, (d + dl) * spm);
        float wetR = readVoice(buf, w, (d + drr) * spm);

        g2 = g2 < gain2Target ? std::min(g2 + step, gain2Target) : std::max(g2 - step, gain2Target);
        g3 = g3 < gain3Target ? std::min(g3 + step, gain3Target) : std::max(g3 - step, gain3Target);
        if (g2 > 0.0f)
        {
            d = m1 * base;
            wetL += g2 * readVoice(buf, w, (d + dl) * spm);
            wetR += g2 * readVoice(buf, w, (d + drr) * spm);
        }
        if (g3 > 0.0f)
        {
            d = m2 * base;
            wetL += g3 * readVoice(buf, w, (d + dl) * spm);
            wetR += g3 * readVoice(buf, w, (d + drr) * spm);
        }

        if (g3 > 0.0f)
        {
            lv2 = advance(ph2, lfoStep[2], sine);
            m2 = depthFactor(depthT, dep, lv2);
        }
        if (g2 > 0.0f)
        {
            lv1 = advance(ph1, lfoStep[1], sine);
            m1 = depthFactor(depthT, dep, lv1);
        }
        lv0 = advance(ph0, lfoStep[0], sine);
        m0 = depthFactor(depthT, dep, lv0);

        left[k] = wetL * wt + inL * dr;
        right[k] = wetR * wt + inR * dr;

        const float s = advance(ph3, lfoStep[3], sine);
        lv3 = s;
        ++w;
        dl = drift * (1.0f + s);
        drr = drift * (1.0f - s);
    }
    wet = wt;
    dry = dr;
    depth = dep;
    baseMs = base;
    lfo[0].phase = ph0;
    lfo[1].phase = ph1;
    lfo[2].phase = ph2;
    lfo[3].phase = ph3;
    lfo[0].value = lv0;
    lfo[1].value = lv1;
    lfo[2].value = lv2;
    lfo[3].value = lv3;
    mod[0] = m0;
    mod[1] = m1;
    mod[2] = m2;
    voice2Gain = g2;
    voice3Gain = g3;
    driftLeftMs = dl;
    driftRightMs = drr;
    writeIndex = w;
}

} // namespace aytumbo
