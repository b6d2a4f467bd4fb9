#include "engine/reverb/ReverbPasses.h"
#include "engine/dsp/Finite.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace aytumbo
{

namespace
{
constexpr float kAllpassGain = 0.7f;

// Linear interpolation `delay` samples behind `index` in a circular buffer of `size`.
inline float readBehind(const float* buf, int size, int index, float delay) noexcept
{
    float pos = float(index) - delay;
    if (pos < 0.0f) pos += float(size);
    int i0 = int(pos);
    // The fraction before the wrap: pos just below size can round up to it, and then reads slot
    // 0 with fraction 0 (after the wrap it would be the whole line length, a click).
    const float frac = pos - float(i0);
    if (i0 >= size) i0 -= size;
    const int i1 = i0 + 1 == size ? 0 : i0 + 1;
    return buf[i0] + (buf[i1] - buf[i0]) * frac;
}

// The predelay and the allpass stages over m samples of x, in place. A stage reads only its own
// buffer and the value the stage before it hands on, so each group of samples can go through all
// of them before the next group: every buffer sees its reads and writes in the same order as
// running the stages one after another over all m samples.
void diffusePass(ReverbDiffuser& d, float* x, int m) noexcept
{
    constexpr int kStages = ReverbDiffuser::kStages;
    float* const pre = d.pre;
    const int preSize = d.preSize, delay = d.preDelay;
    int pIdx = d.preIndex;
    float* buf[kStages];
    int size[kStages], len[kStages], idx[kStages];
    // Four samples at once need a predelay of at least 4 and at most its size - 4, and allpass
    // delays of at least 4 (less than their sizes): then none of the four reads a slot another of
    // them writes before it, and reads taken first see what one by one they would.
    bool fourAtOnce = delay >= 4 && delay <= preSize - 4;
    for (int a = 0; a < kStages; ++a)
    {
        buf[a] = d.stage[a];
        size[a] = d.stageSize[a];
        len[a] = d.stageLen[a];
        idx[a] = d.stageIndex[a];
        fourAtOnce = fourAtOnce && len[a] >= 4 && len[a] < size[a];
    }
    int i = 0;
    while (i < m)
    {
        // The samples until a read or a write of any buffer wraps.
        int pr = pIdx - delay;
        if (pr < 0) pr += preSize;
        int run = std::min({m - i, preSize - pIdx, preSize - pr});
        int ri[kStages];
        for (int a = 0; a < kStages; ++a)
        {
            ri[a] = idx[a] - len[a];
            if (ri[a] < 0) ri[a] += size[a];
            run = std::min({run, size[a] - idx[a], size[a] - ri[a]});
        }
        if (fourAtOnce && run >= 4)
        {
            for (const int end = i + (run & ~3); i < end; i += 4)
            {
                Float4 v = load4(x + i);
                const Float4 delayed = load4(pre + pr);
                store4(pre + pIdx, v);
                v = delayed;
                pr += 4;
                pIdx += 4;
                for (int a = 0; a < kStages; ++a)
                {
                    const Float4 dv = load4(buf[a] + ri[a]);
                    const Float4 w = v + kAllpassGain * dv;
                    store4(buf[a] + idx[a], w);
                    v = dv - kAllpassGain * w;
                    ri[a] += 4;
                    idx[a] += 4;
                }
                store4(x + i, v);
            }
            if (pIdx == preSize) pIdx = 0;
            for (int a = 0; a < kStages; ++a)
                if (idx[a] == size[a]) idx[a] = 0;
            continue;
        }
        // One sample through all of them.
        pre[pIdx] = x[i];
        float v = pre[pr];
        if (++pIdx == preSize) pIdx = 0;
        for (int a = 0; a < kStages; ++a)
        {
            const float dv = buf[a][ri[a]];
            const float w = v + kAllpassGain * dv;
            buf[a][idx[a]] = w;
            v = dv - kAllpassGain * w;
            if (++idx[a] == size[a]) idx[a] = 0;
        }
        x[i] = v;
        ++i;
    }
    d.preIndex = pIdx;
    for (int a = 0; a < kStages; ++a) d.stageIndex[a] = idx[a];
}

// The network over a stretch of m samples that is shorter than every line's delay: no sample of
// the stretch then reads a slot that the stretch writes, so the work runs in passes. First the
// taps of every line for the whole stretch, four samples of a line at a time (their slots are
// usually next to each other: two vector loads); then, four samples at a time, the damping, the
// one step that depends on the sample before, sample by sample with the eight lines in two
// vectors, followed by the Hadamard mix, the feed, the writes into the lines and the output with
// each vector holding one line (or output) over the four samples. Each value is computed as the
// sample-by-sample network computes it.

// The stretch's constants and running state, copied out of the network once: the line writes go
// through float pointers, which could otherwise alias these fields and force reloads.
struct StretchRun
{
    int size, stride, w0;
    float invN, dc;
    Float4 damp[2], gain[2];
    float feedShimmer, wetFrom, wetStep, dryFrom, dryStep;
    float* shBuf;
    int shSize, shIndex;
    float shPhase, shOut, shLp, window, invWindow, shCoeff;
};

// One group of four samples: where it starts, how many of them are in the stretch and their
// glide positions.
struct StretchGroup
{
    int s, count;
    Float4 t;
};

inline StretchRun loadStretch(const ReverbNetwork& net) noexcept
{
    StretchRun r;
    r.size = net.lineSize;
    r.stride = r.size + 1;
    r.w0 = net.writeIndex;
    r.invN = net.invN;
    r.dc = net.dampCoeff;
    r.damp[0] = net.damp[0];
    r.damp[1] = net.damp[1];
    r.gain[0] = net.gainFrom[0];
    r.gain[1] = net.gainFrom[1];
    r.feedShimmer = net.feedShimmer;
    r.wetFrom = net.wetFrom;
    r.wetStep = net.wetStep;
    r.dryFrom = net.dryFrom;
    r.dryStep = net.dryStep;
    r.shBuf = net.shBuf;
    r.shSize = net.shSize;
    r.shIndex = net.shIndex;
    r.shPhase = net.shPhase;
    r.shOut = net.shOut;
    r.shLp = net.shLp;
    r.window = net.window;
    r.invWindow = net.invWindow;
    r.shCoeff = net.shCoeff;
    return r;
}

inline void storeStretch(ReverbNetwork& net, const StretchRun& r) noexcept
{
    net.damp[0] = r.damp[0];
    net.damp[1] = r.damp[1];
    net.shIndex = r.shIndex;
    net.shPhase = r.shPhase;
    net.shOut = r.shOut;
    net.shLp = r.shLp;
}

// Pass 1: the taps. Without a glide, lenFrom + lenStep t is lenFrom exactly (lenStep is 0).
template <bool kRamp>
inline void tapPass(const ReverbNetwork& net, const StretchRun& r, float (*taps)[8], int from, int m) noexcept
{
    const int size = r.size, stride = r.stride;
    const int w0 = r.w0;
    const float invN = r.invN;
    const Float4 sizeF{float(size)};
    const Int4 sizeI(size);
    for (int q = 0; q < 2; ++q)
    {
        // Without a glide the delays stay put; when the first read of the stretch already lies at
        // or after slot 0 and the writes do not wrap, no read position is below 0 or reaches the
        // size (reads move with the writes and rounding keeps their order), and the two
        // corrections below are left out: they would change nothing.
        bool inside = !kRamp && w0 + m + 3 < size;
        for (int j = 0; j < 4; ++j)
        {
            const float delay = net.lenFrom[q][j] + net.mod[q][j];
            inside = inside && delay > 0.0f && float(w0) - delay >= 0.0f;
        }
        for (int s = 0; s < m; s += 4)
        {
            Int4 wi = w0 + s + Int4{0, 1, 2, 3};
            wi = select(wi >= sizeI, wi - sizeI, wi);
            const Float4 wf = toFloat(wi);
            const Float4 t = toFloat(from + s + 1 + Int4{0, 1, 2, 3}) * invN;
            Float4 v[4];
            for (int j = 0; j < 4; ++j)
            {
                const float* line = net.store + size_t(4 * q + j) * size_t(stride);
                const Float4 delay = kRamp ? (net.lenFrom[q][j] + net.lenStep[q][j] * t) + net.mod[q][j]
                                           : Float4{} + (net.lenFrom[q][j] + net.mod[q][j]);
                Float4 pos = wf - delay;
                if (!inside) pos = select(pos < 0.0f, pos + sizeF, pos);
                Int4 i0 = truncToInt(pos);
                const Float4 frac = pos - toFloat(i0); // before the wrap, as in readBehind
                if (!inside) i0 = select(i0 >= sizeI, i0 - sizeI, i0);
                Float4 a, b;
                // Line positions i0, i0 + 1, i0 + 2, i0 + 3 in the four vector slots?
                if (consecutive(i0) && i0[0] <= size - 4)
                {
                    // The neighbour after the last slot is the guard, a copy of slot 0.
                    a = load4(line + i0[0]);
                    b = load4(line + i0[0] + 1);
                }
                else
                {
                    a = gather4(line, i0);
                    b = gather4(line + 1, i0);
                }
                v[j] = a + (b - a) * frac;
            }
            transpose4(v[0], v[1], v[2], v[3]);
            for (int t4 = 0; t4 < 4; ++t4) store4(&taps[s + t4][4 * q], v[t4]);
        }
    }
}

// The damping and the gains of one group, sample by sample (a vector per sample), turned into
// tp[k]: line k over the four samples.
template <bool kRamp>
inline void dampPass(const ReverbNetwork& net, StretchRun& r, const float (*taps)[8], const StretchGroup& g,
                     Float4 tp[8]) noexcept
{
    for (int t4 = 0; t4 < 4; ++t4)
    {
        if (t4 >= g.count)
        {
            tp[t4] = tp[4 + t4] = Float4{}; // past the stretch: computed below, then dropped
            continue;
        }
        for (int q = 0; q < 2; ++q)
        {
            if (kRamp) r.gain[q] = net.gainFrom[q] + net.gainStep[q] * g.t[t4];
            const Float4 v = load4(&taps[g.s + t4][4 * q]);
            r.damp[q] += (v - r.damp[q]) * r.dc;
            tp[4 * q + t4] = r.damp[q] * r.gain[q];
        }
    }
    transpose4(tp[0], tp[1], tp[2], tp[3]);
    transpose4(tp[4], tp[5], tp[6], tp[7]);
}

// The group's diffused input and dry samples; slots past the stretch stay 0.
inline void inputPass(const float* diffused, const float* xl, const float* xr, const StretchGroup& g,
                      Float4& in, Float4& l, Float4& r) noexcept
{
    const int s = g.s;
    if (g.count == 4)
    {
        in = load4(diffused + s);
        l = load4(xl + s);
        r = load4(xr + s);
    }
    else
        for (int t4 = 0; t4 < g.count; ++t4)
        {
            in.set(t4, diffused[s + t4]);
            l.set(t4, xl[s + t4]);
            r.set(t4, xr[s + t4]);
        }
}

// The feed of the group's four samples, with the shimmer when there is one.
inline Float4 feedPass(StretchRun& r, Float4 in, Float4 wetL, Float4 wetR, int count) noexcept
{
    if (!(r.feedShimmer > 0.0f)) return 0.35f * in + r.feedShimmer * r.shOut;
    // Two taps sweep toward the write position at one sample per sample (twice the speed of the
    // signal: an octave up), each faded by sin^2 over its window; they sit half a window apart so
    // the fades sum to one. Each sample's feed takes the shimmer output of the sample before.
    alignas(16) float feeds[4];
    for (int t4 = 0; t4 < 4; ++t4)
    {
        feeds[t4] = 0.35f * in[t4] + r.feedShimmer * r.shOut;
        if (t4 >= count) continue;
        r.shBuf[r.shIndex] = (wetL[t4] + wetR[t4]) * 0.5f;
        const float p = r.shPhase;
        float qp = p + 0.5f;
        if (qp >= 1.0f) qp -= 1.0f;
        const float tapP = readBehind(r.shBuf, r.shSize, r.shIndex, (1.0f - p) * r.window + 1.0f);
        const float tapQ = readBehind(r.shBuf, r.shSize, r.shIndex, (1.0f - qp) * r.window + 1.0f);
        const float sp = fastSin(0.5f * p), sq = fastSin(0.5f * qp); // sin(pi p), sin(pi q)
        const float y = std::tanh(tapQ * sq * sq + tapP * sp * sp);
        r.shLp += (y - r.shLp) * r.shCoeff;
        r.shOut = r.shLp;
        if (++r.shIndex == r.shSize) r.shIndex = 0;
        r.shPhase += r.invWindow;
        if (r.shPhase >= 1.0f) r.shPhase -= 1.0f;
    }
    return load4(feeds);
}

// The Hadamard mix of the group's lines plus the feed, written straight into the lines: every
// tap of the stretch has been read.
inline void writePass(float* store, const StretchRun& r, const Float4 tp[8], Float4 feed,
                      const StretchGroup& g) noexcept
{
    const int size = r.size, stride = r.stride, count = g.count;
    // 8-point fast Hadamard transform, scaled to stay orthonormal: butterflies of span 1 and
    // 2 within each group of four lines, then of span 4 across the groups.
    Float4 b[8];
    for (int h = 0; h < 8; h += 4)
    {
        const Float4 a0 = tp[h] + tp[h + 1], a1 = tp[h] - tp[h + 1];
        const Float4 a2 = tp[h + 2] + tp[h + 3], a3 = tp[h + 2] - tp[h + 3];
        b[h] = a0 + a2;
        b[h + 1] = a1 + a3;
        b[h + 2] = a0 - a2;
        b[h + 3] = a1 - a3;
    }
    int at = r.w0 + g.s;
    if (at >= size) at -= size;
    const bool whole = count == 4 && at <= size - 4;
    for (int k = 0; k < 4; ++k)
    {
        const Float4 hi = b[k] + b[k + 4], lo = b[k] - b[k + 4];
        const Float4 wHi = hi * 0.35355338f + feed, wLo = lo * 0.35355338f + feed;
        float* const lineHi = store + size_t(k) * size_t(stride);
        float* const lineLo = store + size_t(k + 4) * size_t(stride);
        if (whole)
        {
            store4(lineHi + at, wHi);
            store4(lineLo + at, wLo);
        }
        else
            for (int t4 = 0, a = at; t4 < count; ++t4, a = a + 1 == size ? 0 : a + 1)
            {
                lineHi[a] = wHi[t4];
                lineLo[a] = wLo[t4];
            }
    }
}

// The wet and dry mix of the group into outL (and outR unless it is null).
inline void outputPass(const StretchRun& r, const StretchGroup& g, Float4 wetL, Float4 wetR, Float4 l,
                       Float4 rr, float* outL, float* outR) noexcept
{
    const int s = g.s;
    const Float4 wet = r.wetFrom + r.wetStep * g.t;
    const Float4 dry = r.dryFrom + r.dryStep * g.t;
    const Float4 oL = wet * wetL + dry * l;
    const Float4 oR = dry * rr + wet * wetR;
    if (g.count == 4)
    {
        store4(outL + s, oL);
        if (outR != nullptr) store4(outR + s, oR);
    }
    else
        for (int t4 = 0; t4 < g.count; ++t4)
        {
            outL[s + t4] = oL[t4];
            if (outR != nullptr) outR[s + t4] = oR[t4];
        }
}

template <bool kRamp>
void stretch(ReverbNetwork& net, const float* diffused, const float* xl, const float* xr, float* outL,
             float* outR, int from, int m) noexcept
{
    StretchRun run = loadStretch(net);
    alignas(16) float taps[kReverbPass + 4][8]; // [sample][line], the damping's input
    tapPass<kRamp>(net, run, taps, from, m);

    // Pass 2: four samples at a time: the damping and the gains, then, a vector per line, the
    // Hadamard mix, the feed, the writes and the output. The damping of one group overlaps the
    // independent work of the one before.
    for (int s = 0; s < m; s += 4)
    {
        const StretchGroup g{s, std::min(4, m - s), toFloat(from + s + 1 + Int4{0, 1, 2, 3}) * run.invN};
        Float4 tp[8];
        dampPass<kRamp>(net, run, taps, g, tp);
        // 0.6 (tap0 - tap2 + tap4 - tap6) and 0.6 (tap1 - tap3 + tap5 - tap7).
        const Float4 wetL = 0.6f * (((tp[0] - tp[2]) + tp[4]) - tp[6]);
        const Float4 wetR = 0.6f * (((tp[1] - tp[3]) + tp[5]) - tp[7]);
        Float4 in = {}, l = {}, r = {};
        inputPass(diffused, xl, xr, g, in, l, r);
        const Float4 feed = feedPass(run, in, wetL, wetR, g.count);
        writePass(net.store, run, tp, feed, g);
        outputPass(run, g, wetL, wetR, l, r, outL, outR);
    }
    storeStretch(net, run);

    const int size = run.size, stride = run.stride, w0 = run.w0;
    if (w0 + m >= size || w0 == 0) // slot 0 was written: its guard copy follows
        for (int k = 0; k < 8; ++k)
            net.store[size_t(k) * size_t(stride) + size_t(size)] = net.store[size_t(k) * size_t(stride)];
    net.writeIndex = (w0 + m) % size;
}

template <bool kRamp>
void network(ReverbNetwork& net, const float* diffused, const float* xl, const float* xr, float* outL,
             float* outR, int from, int m) noexcept
{
    // Stretches shorter than the shortest delay over the block, with room to spare for rounding.
    float shortest = 1.0e30f;
    for (int q = 0; q < 2; ++q)
        for (int j = 0; j < 4; ++j)
        {
            const float len = kRamp ? std::min(net.lenFrom[q][j], net.lenFrom[q][j] + net.lenStep[q][j])
                                    : net.lenFrom[q][j];
            shortest = std::min(shortest, len - std::fabs(net.mod[q][j]));
        }
    const int most = std::max(1, std::min(m, int(shortest) - 4));
    for (int done = 0; done < m;)
    {
        const int len = std::min(most, m - done);
        stretch<kRamp>(net, diffused + done, xl + done, xr + done, outL + done,
                       outR != nullptr ? outR + done : nullptr, from + done, len);
        done += len;
    }
}
} // namespace

void reverbDiffuse(ReverbDiffuser& d, const float* inL, const float* inR, float* xl, float* xr, float* out,
                   int m) noexcept
{
    // A bad sample must poison neither the network nor the dry path (0 x NaN is NaN). Four
    // samples at a time where there is a right channel: each slot as finiteOrZero has it.
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    int i = 0;
    if (inR != nullptr)
        for (; i + 4 <= m; i += 4)
        {
            Float4 l = load4(inL + i);
            Float4 r = load4(inR + i);
            l = select(abs4(l) < kInfinity, l, Float4{}); // NaN fails the comparison
            r = select(abs4(r) < kInfinity, r, Float4{});
            const Float4 mono = (l + r) * 0.5f;
            store4(xl + i, l);
            store4(xr + i, r);
            store4(out + i, mono);
        }
    for (; i < m; ++i)
    {
        xl[i] = finiteOrZero(inL[i]);
        xr[i] = inR != nullptr ? finiteOrZero(inR[i]) : xl[i];
        out[i] = inR != nullptr ? (xl[i] + xr[i]) * 0.5f : xl[i];
    }
    diffusePass(d, out, m);
}

void reverbNetwork(ReverbNetwork& net, const float* diffused, const float* xl, const float* xr, float* outL,
                   float* outR, int from, int m) noexcept
{
    if (net.ramp)
        network<true>(net, diffused, xl, xr, outL, outR, from, m);
    else
        network<false>(net, diffused, xl, xr, outL, outR, from, m);
}

} // namespace aytumbo
