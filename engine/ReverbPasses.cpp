#include "engine/ReverbPasses.h"

#include <cmath>
#include <cstring>

namespace aytumbo
{

namespace
{
constexpr float kAllpassGain = 0.7f;

inline float finiteOrZero(float x) noexcept
{
    return std::isfinite(x) ? x : 0.0f;
}

// Linear interpolation `delay` samples behind `index` in a circular buffer of `size`.
inline float readBehind(const float* buf, int size, int index, float delay) noexcept
{
    float pos = float(index) - delay;
    if (pos < 0.0f) pos += float(size);
    int i0 = int(pos);
    if (i0 >= size) i0 -= size; // pos just below size can round up to it
    const float frac = pos - float(i0);
    const int i1 = i0 + 1 == size ? 0 : i0 + 1;
    return buf[i0] + (buf[i1] - buf[i0]) * frac;
}

// readBehind for the four lines of one quad at once (lane j: line j of the quad, its own delay).
// The neighbour after the last slot is the quad's guard slot, which repeats slot 0.
inline Float4 readBehind4(const float* quad, int size, int index, Float4 delay) noexcept
{
    const Float4 sizeF = Float4{} + float(size);
    const Int4 sizeI = Int4{} + size;
    Float4 pos = float(index) - delay;
    pos = pos < 0.0f ? pos + sizeF : pos;
    Int4 i0 = __builtin_convertvector(pos, Int4);
    i0 = i0 >= sizeI ? i0 - sizeI : i0;
    const Float4 frac = pos - __builtin_convertvector(i0, Float4);
    // The loads go through a small array: moving lanes into scalar registers one by one costs
    // more than a store and reload.
    const Int4 where = i0 * 4 + Int4{0, 1, 2, 3};
    alignas(16) int32_t at[4];
    std::memcpy(at, &where, sizeof at);
    const Float4 a = {quad[at[0]], quad[at[1]], quad[at[2]], quad[at[3]]};
    const Float4 b = {quad[at[0] + 4], quad[at[1] + 4], quad[at[2] + 4], quad[at[3] + 4]};
    return a + (b - a) * frac;
}

// x with the sign bits in `mask` flipped: the chosen lanes negated, exactly.
inline Float4 flipSigns(Float4 x, Int4 mask) noexcept
{
    Int4 bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits ^= mask;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// 8-point fast Hadamard transform of lines 0..3 (in[0]) and 4..7 (in[1]): butterflies of span 1
// and 2 inside each vector, then of span 4 across the two. A difference is computed as a sum with
// the sign flipped, which rounds the same.
inline void hadamard8(const Float4 (&in)[2], Float4 (&out)[2]) noexcept
{
    const Int4 signOdd = {0, int32_t(0x80000000u), 0, int32_t(0x80000000u)};
    const Int4 signHigh = {0, 0, int32_t(0x80000000u), int32_t(0x80000000u)};
    Float4 b[2];
    for (int q = 0; q < 2; ++q)
    {
        // (x0 + x1, x0 - x1, x2 + x3, x2 - x3)
        const Float4 a = __builtin_shuffle(in[q], Int4{0, 0, 2, 2}) +
                         flipSigns(__builtin_shuffle(in[q], Int4{1, 1, 3, 3}), signOdd);
        // (a0 + a2, a1 + a3, a0 - a2, a1 - a3)
        b[q] = __builtin_shuffle(a, Int4{0, 1, 0, 1}) +
               flipSigns(__builtin_shuffle(a, Int4{2, 3, 2, 3}), signHigh);
    }
    out[0] = b[0] + b[1];
    out[1] = b[0] - b[1];
}

// The predelay over m samples of x, in place.
void predelayPass(ReverbDiffuser& d, float* x, int m) noexcept
{
    float* const buf = d.pre;
    const int size = d.preSize, delay = d.preDelay;
    int idx = d.preIndex;
    int i = 0;
    while (i < m)
    {
        int r = idx - delay;
        if (r < 0) r += size;
        // Four samples at once where neither the writes nor the reads wrap. With the delay at
        // least 4 and at most size - 4 none of the four reads a slot another of them writes
        // before it, and reads taken first see what one by one they would.
        if (delay >= 4 && delay <= size - 4 && m - i >= 4 && idx <= size - 4 && r <= size - 4)
        {
            Float4 in, out;
            std::memcpy(&out, buf + r, sizeof out);
            std::memcpy(&in, x + i, sizeof in);
            std::memcpy(buf + idx, &in, sizeof in);
            std::memcpy(x + i, &out, sizeof out);
            i += 4;
            idx += 4;
            if (idx == size) idx = 0;
            continue;
        }
        buf[idx] = x[i];
        x[i] = buf[r];
        if (++idx == size) idx = 0;
        ++i;
    }
    d.preIndex = idx;
}

// One allpass stage over m samples of x, in place.
void allpassPass(float* buf, int size, int len, int& index, float* x, int m) noexcept
{
    int idx = index;
    int i = 0;
    while (i < m)
    {
        int ri = idx - len;
        if (ri < 0) ri += size;
        // Four samples at once where neither the writes nor the reads wrap. Each sample reads len
        // (at least 4, less than size) slots behind its write, so none of the four reads a slot an
        // earlier one of them writes; reads taken first see what one by one they would.
        if (len >= 4 && len < size && m - i >= 4 && idx <= size - 4 && ri <= size - 4)
        {
            Float4 dv, xv;
            std::memcpy(&dv, buf + ri, sizeof dv);
            std::memcpy(&xv, x + i, sizeof xv);
            const Float4 w = xv + kAllpassGain * dv;
            std::memcpy(buf + idx, &w, sizeof w);
            const Float4 y = dv - kAllpassGain * w;
            std::memcpy(x + i, &y, sizeof y);
            i += 4;
            idx += 4;
            if (idx == size) idx = 0;
            continue;
        }
        const float dv = buf[ri];
        const float w = x[i] + kAllpassGain * dv;
        buf[idx] = w;
        x[i] = dv - kAllpassGain * w;
        if (++idx == size) idx = 0;
        ++i;
    }
    index = idx;
}

template <bool kRamp>
void network(ReverbNetwork& net, const float* diffused, const float* xl, const float* xr, float* outL,
             float* outR, int from, int m) noexcept
{
    const int size = net.lineSize;
    float* const quad[2] = {net.store, net.store + (size + 1) * 4};
    const float dc = net.dampCoeff, invN = net.invN, feedShimmer = net.feedShimmer;
    const float wetFrom = net.wetFrom, wetStep = net.wetStep, dryFrom = net.dryFrom, dryStep = net.dryStep;
    // Without a glide, lenFrom + lenStep t is lenFrom exactly (lenStep is 0), and so for the gains.
    Float4 delay[2], gain[2];
    for (int q = 0; q < 2; ++q)
    {
        delay[q] = net.lenFrom[q] + net.mod[q];
        gain[q] = net.gainFrom[q];
    }
    Float4 damp[2] = {net.damp[0], net.damp[1]};
    int w = net.writeIndex;

    float* const shBuf = net.shBuf;
    const int shSize = net.shSize;
    int shIndex = net.shIndex;
    float shPhase = net.shPhase, shOut = net.shOut, shLp = net.shLp;
    const float window = net.window, invWindow = net.invWindow, shCoeff = net.shCoeff;

    for (int i = 0; i < m; ++i)
    {
        const float t = float(from + i + 1) * invN;
        Float4 tap[2];
        for (int q = 0; q < 2; ++q)
        {
            if (kRamp)
            {
                const Float4 len = net.lenFrom[q] + net.lenStep[q] * t;
                delay[q] = len + net.mod[q];
                gain[q] = net.gainFrom[q] + net.gainStep[q] * t;
            }
            const Float4 v = readBehind4(quad[q], size, w, delay[q]);
            damp[q] += (v - damp[q]) * dc;
            tap[q] = damp[q] * gain[q];
        }

        // 8-point Hadamard transform, scaled to stay orthonormal.
        Float4 h[2];
        hadamard8(tap, h);
        const float feed = 0.35f * diffused[i] + feedShimmer * shOut;
        for (int q = 0; q < 2; ++q)
        {
            const Float4 write = h[q] * 0.35355338f + feed;
            std::memcpy(quad[q] + w * 4, &write, sizeof write);
            if (w == 0) std::memcpy(quad[q] + size * 4, &write, sizeof write); // the guard slot
        }
        if (++w == size) w = 0;

        // 0.6 (tap0 - tap2 + tap4 - tap6) and 0.6 (tap1 - tap3 + tap5 - tap7) in lanes 0 and 1.
        const Float4 sides = 0.6f * (tap[0] - __builtin_shuffle(tap[0], Int4{2, 3, 2, 3}) + tap[1] -
                                     __builtin_shuffle(tap[1], Int4{2, 3, 2, 3}));
        const float wetL = sides[0];
        const float wetR = sides[1];

        if (feedShimmer > 0.0f)
        {
            // Two taps sweep toward the write position at one sample per sample (twice the speed
            // of the signal: an octave up), each faded by sin^2 over its window; they sit half a
            // window apart so the fades sum to one.
            shBuf[shIndex] = (wetL + wetR) * 0.5f;
            const float p = shPhase;
            float q = p + 0.5f;
            if (q >= 1.0f) q -= 1.0f;
            const float tapP = readBehind(shBuf, shSize, shIndex, (1.0f - p) * window + 1.0f);
            const float tapQ = readBehind(shBuf, shSize, shIndex, (1.0f - q) * window + 1.0f);
            const float sp = fastSin(0.5f * p), sq = fastSin(0.5f * q); // sin(pi p), sin(pi q)
            const float y = std::tanh(tapQ * sq * sq + tapP * sp * sp);
            shLp += (y - shLp) * shCoeff;
            shOut = shLp;
            if (++shIndex == shSize) shIndex = 0;
            shPhase += invWindow;
            if (shPhase >= 1.0f) shPhase -= 1.0f;
        }

        const float wet = wetFrom + wetStep * t;
        const float dry = dryFrom + dryStep * t;
        outL[i] = wet * wetL + dry * xl[i];
        if (outR != nullptr) outR[i] = dry * xr[i] + wet * wetR;
    }

    net.damp[0] = damp[0];
    net.damp[1] = damp[1];
    net.writeIndex = w;
    net.shIndex = shIndex;
    net.shPhase = shPhase;
    net.shOut = shOut;
    net.shLp = shLp;
}
} // namespace

void reverbDiffuse(ReverbDiffuser& d, const float* inL, const float* inR, float* xl, float* xr, float* out,
                   int m) noexcept
{
    // A bad sample must poison neither the network nor the dry path (0 x NaN is NaN).
    for (int i = 0; i < m; ++i)
    {
        xl[i] = finiteOrZero(inL[i]);
        xr[i] = inR != nullptr ? finiteOrZero(inR[i]) : xl[i];
        out[i] = inR != nullptr ? (xl[i] + xr[i]) * 0.5f : xl[i];
    }
    predelayPass(d, out, m);
    for (int a = 0; a < ReverbDiffuser::kStages; ++a)
        allpassPass(d.stage[a], d.stageSize[a], d.stageLen[a], d.stageIndex[a], out, m);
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
