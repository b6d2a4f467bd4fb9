#include "engine/fx/Chorus.h"

#include "engine/dsp/Dsp.h"
#include "engine/dsp/Finite.h"
#include "engine/dsp/SampleRate.h"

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
    prepare(48000.0);
}

void Chorus::prepare(double rate) noexcept
{
    const double sr = validRate(rate);
    sampleRate = float(sr);
    samplesPerMs = float(sr * 0.001);
    smoothCoef = float(1.0 - std::exp(-1.0 / (0.04 * sr)));
    gainStep = float(1.0 / (0.01 * sr));
    for (auto& l : lfo) l.increment = float(1.0 / sr);
    reset();
}

void Chorus::reset() noexcept
{
    wetTarget = dryTarget = wet = dry = 0.5f;
    std::fill(buffer.begin(), buffer.end(), 0.0f);
    writeIndex = 0;
    baseMs = 5.0f;
    for (auto& l : lfo)
    {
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
    typeValue = finiteOr(typeValue, 0.0f);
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

namespace
{
// The running state of one process call in locals: kept in the members, every step would store
// them and load them back, which no write into the buffer may pass.
struct Run
{
    float wt, dr, dep, base, g2, g3;
    float dl, drr; // drift of the left and right reads, ms
    uint16_t w;
    float ph[4], lv[4], m[3]; // LFO phases and values, delay factors of voices 1..3
};

// What stays fixed over the call.
struct Fixed
{
    float* buf;
    const float* sine;
    const float* depthT;
    float spm, c, step, gain2Target, gain3Target, drift;
    float lfoStep[4];
};

constexpr int kStretch = 64;
constexpr int kPad = kStretch + 4; // room for the slots past a stretch's end

// A settled stretch's working rows, for V voices: the voice count is a constant of each pass, so
// every loop over the voices unrolls and the one-voice chorus runs without the others' checks.
template <int V>
struct Stretch
{
    int m, rounded;
    alignas(16) float phases[4][kPad];     // [LFO][sample]: the phase after the sample's step
    alignas(16) float values[4][kPad];     // the sine there
    alignas(16) float mods[V][kPad + 4];   // [voice][1 + sample]: the delay factor after it
    alignas(16) float drifts[2][kPad + 4]; // [left, right][1 + sample]: the drift after it, ms
    alignas(16) float delays[2][V][kPad];  // [left, right][voice][sample], samples
};

// LFO l runs for V voices: the drift LFO (3) always, voice LFOs 0..2 for the voices that sound.
template <int V>
constexpr bool lfoRuns(int l) noexcept
{
    return l == 3 || l < V;
}

// The phases, one step after another as `advance` takes them (the slots past the end step on and
// are dropped).
template <int V>
inline void phasePass(const Run& r, const Fixed& f, Stretch<V>& s) noexcept
{
    for (int l = 0; l < 4; ++l)
    {
        if (!lfoRuns<V>(l)) continue;
        float p = r.ph[l];
        const float st = f.lfoStep[l];
        for (int k = 0; k < s.rounded; ++k)
        {
            p += st;
            while (p > kTable - 1.0f) p -= kTable;
            s.phases[l][k] = p;
        }
    }
}

// The sine of one LFO at four phases.
inline Float4 sine4(const float* sine, Float4 p) noexcept
{
    const Int4 i = truncToInt(p);
    const Float4 s0 = gather4(sine, i), s1 = gather4(sine + 1, i);
    return s0 + (s1 - s0) * (p - toFloat(i));
}

// depthFactor, slot by slot.
inline Float4 depthFactor4(const float* table, float depth, Float4 v) noexcept
{
    const Float4 x = clampSlots(v * depth * 4095.0f + 4095.0f, Float4{}, Float4(kTable - 1.0f));
    Int4 xi = truncToInt(x);
    const Int4 maxI(Chorus::kTableSize - 2);
    xi = select(maxI < xi, maxI, xi);
    const Float4 t0 = gather4(table, xi), t1 = gather4(table + 1, xi);
    return t0 + (t1 - t0) * (x - toFloat(xi));
}

// Then four samples at a time: the sine read, the delay factor, the drift.
template <int V>
inline void lfoPass(const Run& r, const Fixed& f, Stretch<V>& s) noexcept
{
    for (int v = 0; v < V; ++v) s.mods[v][0] = r.m[v];
    s.drifts[0][0] = r.dl;
    s.drifts[1][0] = r.drr;
    for (int k = 0; k < s.rounded; k += 4)
        for (int l = 0; l < 4; ++l)
        {
            if (!lfoRuns<V>(l)) continue;
            const Float4 v = sine4(f.sine, load4(&s.phases[l][k]));
            store4(&s.values[l][k], v);
            if (l < V)
                store4(&s.mods[l][k + 1], depthFactor4(f.depthT, r.dep, v));
            else
            {
                store4(&s.drifts[0][k + 1], f.drift * (1.0f + v));
                store4(&s.drifts[1][k + 1], f.drift * (1.0f - v));
            }
        }
}

// The delays each sample reads with: the factor and drift from before its step. True when every
// read lies further back than the stretch is long and does not come round to it.
template <int V>
inline bool delayPass(const Run& r, const Fixed& f, Stretch<V>& s) noexcept
{
    const Float4 maxDelay(float(Chorus::kBufferSize - 4));
    Float4 nearV{float(Chorus::kBufferSize)}, farV{};
    for (int k = 0; k < s.rounded; k += 4)
    {
        const Int4 inside = k + Int4{0, 1, 2, 3} < s.m;
        const Float4 jl = load4(&s.drifts[0][k]);
        const Float4 jr = load4(&s.drifts[1][k]);
        for (int v = 0; v < V; ++v)
        {
            const Float4 d = load4(&s.mods[v][k]) * r.base;
            const Float4 dL = clampSlots((d + jl) * f.spm, Float4{}, maxDelay);
            const Float4 dR = clampSlots((d + jr) * f.spm, Float4{}, maxDelay);
            store4(&s.delays[0][v][k], dL);
            store4(&s.delays[1][v][k], dR);
            nearV = select(inside, minOf(dL, nearV), nearV);
            nearV = select(inside, minOf(dR, nearV), nearV);
            farV = select(inside, maxOf(dL, farV), farV);
            farV = select(inside, maxOf(dR, farV), farV);
        }
    }
    const float nearest = std::min(std::min(nearV[0], nearV[1]), std::min(nearV[2], nearV[3]));
    const float furthest = std::max(std::max(farV[0], farV[1]), std::max(farV[2], farV[3]));
    return nearest >= float(s.m) + 1.0f && furthest <= float(Chorus::kBufferSize - s.m - 4);
}

// readVoice at four delays (in range already) behind the write positions `at`.
inline Float4 readVoice4(const float* buf, Int4 at, Float4 d) noexcept
{
    const Int4 ki = truncToInt(d);
    const Float4 f = d - toFloat(ki);
    const Int4 j0 = (at - ki) & 0xFFFF;
    Float4 b0, b1, b2;
    // The delay mostly keeps its whole part over four samples: then the slots follow each other
    // and three vector loads fetch them (unless they wrap).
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
    return -(0.5f * (1.0f - f) * (1.0f - f) * b0 + (0.5f + f - f * f) * b1 + 0.5f * f * f * b2);
}

// Four samples at a time, each voice's read added in voice order, then mixed with the input.
template <int V>
inline void mixPass(const Run& r, const Fixed& fx, const Stretch<V>& s, float* outL, float* outR) noexcept
{
    const int m = s.m;
    const float wt = r.wt, dr = r.dr, gain[3] = {1.0f, r.g2, r.g3};
    for (int k = 0; k < s.rounded; k += 4)
    {
        const Int4 at = int(r.w) + k + Int4{0, 1, 2, 3};
        Float4 wetSum[2];
        for (int side = 0; side < 2; ++side)
        {
            wetSum[side] = readVoice4(fx.buf, at, load4(&s.delays[side][0][k]));
            for (int v = 1; v < V; ++v)
                wetSum[side] += gain[v] * readVoice4(fx.buf, at, load4(&s.delays[side][v][k]));
        }
        if (k + 4 <= m)
        {
            store4(outL + k, wetSum[0] * wt + load4(outL + k) * dr);
            store4(outR + k, wetSum[1] * wt + load4(outR + k) * dr);
        }
        else
            for (int t = 0; k + t < m; ++t)
            {
                outL[k + t] = wetSum[0][t] * wt + outL[k + t] * dr;
                outR[k + t] = wetSum[1][t] * wt + outR[k + t] * dr;
            }
    }
}

// The state after a stretch's last sample.
template <int V>
inline void endStretch(Run& r, const Stretch<V>& s) noexcept
{
    const int m = s.m;
    for (int l = 0; l < 4; ++l)
        if (lfoRuns<V>(l))
        {
            r.ph[l] = s.phases[l][m - 1];
            r.lv[l] = s.values[l][m - 1];
        }
    for (int v = 0; v < V; ++v) r.m[v] = s.mods[v][m];
    r.dl = s.drifts[0][m];
    r.drr = s.drifts[1][m];
    r.w = uint16_t(r.w + m);
}

// Settled stretches of V voices, as many as pass the check; returns the samples done. In stretches
// whose reads all lie further back than the stretch is long and do not come round to it, the
// delays and LFOs are worked out first, then the stretch is written, then read and mixed. The LFO
// phases step one after another; everything else runs four samples at a time, a sample per vector
// slot. Every value is the sample-by-sample one; a stretch that fails the check runs sample by
// sample after all.
template <int V>
inline int settledStretches(Run& r, const Fixed& f, float* left, float* right, int n) noexcept
{
    Stretch<V> s;
    int done = 0;
    while (done < n)
    {
        s.m = std::min(kStretch, n - done);
        s.rounded = (s.m + 3) & ~3;
        phasePass(r, f, s);
        lfoPass(r, f, s);
        if (!delayPass(r, f, s)) break; // the stretch runs sample by sample from where it began

        float* const outL = left + done;
        float* const outR = right + done;
        for (int k = 0; k < s.m; ++k) f.buf[uint16_t(r.w + k)] = (outL[k] + outR[k]) * 0.5f;
        mixPass(r, f, s, outL, outR);
        endStretch(r, s);
        done += s.m;
    }
    return done;
}

// Where the smoothed values glide to.
struct Targets
{
    float wet, dry, depth, baseMs;
};

// The smoothed values one step toward their targets.
inline void glide(Run& r, const Fixed& f, const Targets& t) noexcept
{
    r.wt += (t.wet - r.wt) * f.c;
    r.dr += (t.dry - r.dr) * f.c;
    r.dep += (t.depth - r.dep) * f.c;
    r.base += (t.baseMs - r.base) * f.c;
}

// The gains of voices 2 and 3 one step toward on or off. Voices past V are off and stay so.
template <int V>
inline void rampGains(Run& r, const Fixed& f) noexcept
{
    if (V >= 2)
        r.g2 = r.g2 < f.gain2Target ? std::min(r.g2 + f.step, f.gain2Target)
                                    : std::max(r.g2 - f.step, f.gain2Target);
    if (V >= 3)
        r.g3 = r.g3 < f.gain3Target ? std::min(r.g3 + f.step, f.gain3Target)
                                    : std::max(r.g3 - f.step, f.gain3Target);
}

// The wet sums of both sides: voice 1, then voices 2 and 3 by their gains where they sound.
template <int V>
inline void readVoices(const Run& r, const Fixed& f, float& wetL, float& wetR) noexcept
{
    float d = r.m[0] * r.base;
    wetL = readVoice(f.buf, r.w, (d + r.dl) * f.spm);
    wetR = readVoice(f.buf, r.w, (d + r.drr) * f.spm);
    if (V >= 2 && r.g2 > 0.0f)
    {
        d = r.m[1] * r.base;
        wetL += r.g2 * readVoice(f.buf, r.w, (d + r.dl) * f.spm);
        wetR += r.g2 * readVoice(f.buf, r.w, (d + r.drr) * f.spm);
    }
    if (V >= 3 && r.g3 > 0.0f)
    {
        d = r.m[2] * r.base;
        wetL += r.g3 * readVoice(f.buf, r.w, (d + r.dl) * f.spm);
        wetR += r.g3 * readVoice(f.buf, r.w, (d + r.drr) * f.spm);
    }
}

// The LFOs one step on: the delay factors of the voices that sound, then the drift.
template <int V>
inline void stepLfos(Run& r, const Fixed& f) noexcept
{
    if (V >= 3 && r.g3 > 0.0f)
    {
        r.lv[2] = advance(r.ph[2], f.lfoStep[2], f.sine);
        r.m[2] = depthFactor(f.depthT, r.dep, r.lv[2]);
    }
    if (V >= 2 && r.g2 > 0.0f)
    {
        r.lv[1] = advance(r.ph[1], f.lfoStep[1], f.sine);
        r.m[1] = depthFactor(f.depthT, r.dep, r.lv[1]);
    }
    r.lv[0] = advance(r.ph[0], f.lfoStep[0], f.sine);
    r.m[0] = depthFactor(f.depthT, r.dep, r.lv[0]);
    const float s = advance(r.ph[3], f.lfoStep[3], f.sine);
    r.lv[3] = s;
    r.dl = f.drift * (1.0f + s);
    r.drr = f.drift * (1.0f - s);
}

// One sample, in place, with up to V voices sounding.
template <int V>
inline void stepSample(Run& r, const Fixed& f, const Targets& t, bool smoothing, float& left,
                       float& right) noexcept
{
    if (smoothing) glide(r, f, t);
    const float inL = left, inR = right;
    f.buf[r.w] = (inL + inR) * 0.5f;
    rampGains<V>(r, f);
    float wetL, wetR;
    readVoices<V>(r, f, wetL, wetR);
    stepLfos<V>(r, f);
    left = wetL * r.wt + inL * r.dr;
    right = wetR * r.wt + inR * r.dr;
    ++r.w;
}

// Samples one by one: while smoothing or ramping a voice, and where a settled stretch fails its
// check.
template <int V>
inline void sampleBySample(Run& run, const Fixed& fixed, const Targets& targets, bool smoothing, float* left,
                           float* right, int n) noexcept
{
    // Copies the stretches never see: no write into the buffer can touch them, so they stay in
    // registers over the loop.
    Run r = run;
    const Fixed f = fixed;
    const Targets t = targets;
    for (int k = 0; k < n; ++k) stepSample<V>(r, f, t, smoothing, left[k], right[k]);
    run = r;
}

// The call's samples with up to V voices sounding. Settled (nothing smoothing, the voice gains on
// their targets), they run in stretches (see settledStretches); the rest, sample by sample.
template <int V>
inline void runVoices(Run& r, const Fixed& f, const Targets& t, bool smoothing, float* left, float* right,
                      int n) noexcept
{
    if (!smoothing && r.g2 == f.gain2Target && r.g3 == f.gain3Target)
    {
        const int done = settledStretches<V>(r, f, left, right, n);
        left += done;
        right += done;
        n -= done;
    }
    sampleBySample<V>(r, f, t, smoothing, left, right, n);
}

// The running state from the members.
inline Run loadRun(const Chorus& ch) noexcept
{
    const auto& l = ch.lfo;
    return {ch.wet,
            ch.dry,
            ch.depth,
            ch.baseMs,
            ch.voice2Gain,
            ch.voice3Gain,
            ch.driftLeftMs,
            ch.driftRightMs,
            ch.writeIndex,
            {l[0].phase, l[1].phase, l[2].phase, l[3].phase},
            {l[0].value, l[1].value, l[2].value, l[3].value},
            {ch.mod[0], ch.mod[1], ch.mod[2]}};
}

// What the call keeps fixed, from the members.
inline Fixed fixedOf(Chorus& ch) noexcept
{
    Fixed f{ch.buffer.data(),
            ch.sineTable.data(),
            ch.depthTable.data(),
            ch.samplesPerMs,
            ch.smoothCoef,
            ch.gainStep,
            ch.type >= 1 ? 1.0f : 0.0f,
            ch.type == 2 ? 1.0f : 0.0f,
            ch.driftDepth * kDriftScaleMs,
            {}};
    for (int l = 0; l < 4; ++l) f.lfoStep[l] = ch.lfo[l].increment * kTable * ch.lfo[l].rateHz;
    return f;
}

// The running state back into the members.
inline void storeRun(Chorus& ch, const Run& r) noexcept
{
    ch.wet = r.wt;
    ch.dry = r.dr;
    ch.depth = r.dep;
    ch.baseMs = r.base;
    for (int l = 0; l < 4; ++l)
    {
        ch.lfo[l].phase = r.ph[l];
        ch.lfo[l].value = r.lv[l];
    }
    for (int v = 0; v < 3; ++v) ch.mod[v] = r.m[v];
    ch.voice2Gain = r.g2;
    ch.voice3Gain = r.g3;
    ch.driftLeftMs = r.dl;
    ch.driftRightMs = r.drr;
    ch.writeIndex = r.w;
}
} // namespace

// The voice count is a constant of each run: a voice that is off and stays off over the call
// (gain and target 0) costs nothing, and the one-voice chorus keeps loops of its own.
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

    const Fixed f = fixedOf(*this);
    const Targets t{wetTarget, dryTarget, depthTarget, baseMsTarget};
    Run r = loadRun(*this);
    if (r.g3 > 0.0f || f.gain3Target > 0.0f)
        runVoices<3>(r, f, t, smoothing, left, right, n);
    else if (r.g2 > 0.0f || f.gain2Target > 0.0f)
        runVoices<2>(r, f, t, smoothing, left, right, n);
    else
        runVoices<1>(r, f, t, smoothing, left, right, n);
    storeRun(*this, r);
}

} // namespace aytumbo
