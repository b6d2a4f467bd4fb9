#include "engine/Reverb.h"

#include "engine/Dsp.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace aytumbo
{

namespace
{
// Base line lengths (ms): mutually prime-ish spacings so the echoes of the lines do not pile up.
constexpr float kBaseMs[Reverb::kLines] = {47.3f, 53.9f, 61.1f, 67.7f, 73.9f, 81.2f, 89.6f, 97.3f};
// Line modulation rates (Hz): slow and unrelated, to smear the modes without audible vibrato.
constexpr float kRateHz[Reverb::kLines] = {0.11f, 0.17f, 0.23f, 0.29f, 0.31f, 0.37f, 0.41f, 0.47f};
// Allpass delays in seconds.
constexpr double kAllpassSeconds[Reverb::kAllpasses] = {0.00477, 0.00359, 0.01273, 0.00931};

// Line buffer: the longest line (1.4 x 97.3 ms) plus 0.6 ms of modulation fits in 138.22 ms.
constexpr double kLineSeconds = 0.13822;
constexpr double kPredelaySeconds = 0.2;
constexpr double kShimmerSeconds = 0.12;
constexpr float kShimmerWindowSeconds = 0.06f; // crossfade window of the octave shifter
constexpr float kModDepthSeconds = 0.0006f;
constexpr float kAllpassGain = 0.7f;
constexpr float kBypassMix = 0.0005f;
constexpr float kSmoothSeconds = 0.012f;
constexpr float kSnapDistance = 0.000001f;
constexpr float kTwoPiF = 6.2831853f;

float unitOr(float v, float fallback) noexcept
{
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : fallback;
}

ReverbParams sanitised(const ReverbParams& p) noexcept
{
    const ReverbParams d;
    return {unitOr(p.mix, 0.0f),    unitOr(p.size, d.size),         unitOr(p.decay, d.decay),
            unitOr(p.tone, d.tone), unitOr(p.predelay, d.predelay), unitOr(p.shimmer, 0.0f)};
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
// True when the n samples of a circular buffer from `start` on (wrapping) are all zero.
bool regionZero(const float* buf, int size, int start, int n) noexcept
{
    if (n >= size) return allZero(buf, size);
    const int first = std::min(n, size - start);
    return allZero(buf + start, first) && allZero(buf, n - first);
}

// readBehind for four lines of one size at once, each `delay` lane from its own buffer.
inline Float4 readBehind4(float* const* bufs, int size, int index, Float4 delay) noexcept
{
    const Float4 sizeF = Float4{} + float(size);
    const Int4 sizeI = Int4{} + size;
    Float4 pos = float(index) - delay;
    pos = pos < 0.0f ? pos + sizeF : pos;
    Int4 i0 = __builtin_convertvector(pos, Int4);
    i0 = i0 >= sizeI ? i0 - sizeI : i0;
    const Float4 frac = pos - __builtin_convertvector(i0, Float4);
    const Int4 next = i0 + 1;
    const Int4 i1 = next == sizeI ? Int4{} : next;
    // The loads go through small arrays: moving lanes between vector and scalar registers one
    // by one costs more than a store and reload.
    alignas(16) int32_t at[4], next1[4];
    std::memcpy(at, &i0, sizeof at);
    std::memcpy(next1, &i1, sizeof next1);
    alignas(16) float fa[4], fb[4];
    for (int j = 0; j < 4; ++j)
    {
        fa[j] = bufs[j][at[j]];
        fb[j] = bufs[j][next1[j]];
    }
    Float4 a, b;
    std::memcpy(&a, fa, sizeof a);
    std::memcpy(&b, fb, sizeof b);
    return a + (b - a) * frac;
}

// 8-point fast Hadamard transform of `in` into `out`: butterflies of span 1, 2 and 4, written
// out because the compiler leaves the nested loops rolled in the per-sample path.
inline void hadamard8(const float* in, float* out) noexcept
{
    const float a0 = in[0] + in[1], a1 = in[0] - in[1], a2 = in[2] + in[3], a3 = in[2] - in[3];
    const float a4 = in[4] + in[5], a5 = in[4] - in[5], a6 = in[6] + in[7], a7 = in[6] - in[7];
    const float b0 = a0 + a2, b2 = a0 - a2, b1 = a1 + a3, b3 = a1 - a3;
    const float b4 = a4 + a6, b6 = a4 - a6, b5 = a5 + a7, b7 = a5 - a7;
    out[0] = b0 + b4;
    out[4] = b0 - b4;
    out[1] = b1 + b5;
    out[5] = b1 - b5;
    out[2] = b2 + b6;
    out[6] = b2 - b6;
    out[3] = b3 + b7;
    out[7] = b3 - b7;
}
} // namespace

float reverbTime(float x) noexcept
{
    return 0.3f * std::pow(66.666664f, clampUnit(x));
}

Reverb::Reverb()
{
    for (int k = 0; k < kLines; ++k) lfoPhase[k] = float(k) / float(kLines);
}

void Reverb::prepare(double rate)
{
    sampleRate = std::isfinite(rate) && rate >= 1000.0 ? rate : 48000.0;
    const double sr = sampleRate;

    const size_t lineSize = size_t(std::ceil(kLineSeconds * sr)) + 4;
    for (auto& line : lines) line.buf.assign(lineSize, 0.0f);
    for (int a = 0; a < kAllpasses; ++a)
    {
        apLen[a] = std::max<int32_t>(1, int32_t(kAllpassSeconds[a] * sr));
        allpass[a].buf.assign(size_t(apLen[a]) + 1, 0.0f);
    }
    predelayBuf.assign(size_t(int64_t(kPredelaySeconds * sr)) + 4, 0.0f);
    shimmerBuf.assign(size_t(int64_t(kShimmerSeconds * sr)) + 4, 0.0f);
    shimmerLpCoeff = float(1.0 - std::exp(-kTwoPi * 3500.0 / sr));

    current = sanitised(target);
    for (int k = 0; k < kLines; ++k) lfoPhase[k] = float(k) / float(kLines);
    clear();
    active = false;
    computeCoefficients();
    std::copy(std::begin(lineLen), std::end(lineLen), prevLen);
    std::copy(std::begin(lineGain), std::end(lineGain), prevGain);
    wetGain = std::sqrt(current.mix);
    dryGain = std::sqrt(1.0f - current.mix);
}

void Reverb::snap() noexcept
{
    current = sanitised(target);
    computeCoefficients();
    wetGain = std::sqrt(current.mix);
    dryGain = std::sqrt(1.0f - current.mix);
}

void Reverb::clearShimmer() noexcept
{
    std::fill(shimmerBuf.begin(), shimmerBuf.end(), 0.0f);
    shimmerIndex = 0;
    shimmerPhase = 0.0f;
    shimmerOut = 0.0f;
    shimmerLp = 0.0f;
}

void Reverb::clear() noexcept
{
    for (auto& line : lines)
    {
        std::fill(line.buf.begin(), line.buf.end(), 0.0f);
        line.writeIndex = 0;
        line.damp = 0.0f;
    }
    for (auto& ap : allpass)
    {
        std::fill(ap.buf.begin(), ap.buf.end(), 0.0f);
        ap.index = 0;
    }
    std::fill(predelayBuf.begin(), predelayBuf.end(), 0.0f);
    predelayIndex = 0;
    clearShimmer();
    shimmerRunning = false;
    stateZero = true;
    zeroRun = int64_t(1) << 40; // every buffer was just zeroed
}

void Reverb::computeCoefficients() noexcept
{
    const float sr = float(sampleRate);
    const float seconds = reverbTime(current.decay);
    const float scale = 1.05f * current.size + 0.35f;
    const float shimmerTrim = 1.0f - 0.03f * current.shimmer; // room for the shimmer's extra energy
    float maxGain = 0.0f;
    for (int k = 0; k < kLines; ++k)
    {
        lineLen[k] = scale * kBaseMs[k] * 0.001f * sr;
        // -60 dB after `seconds`: each pass through a line of length L loses 60 L / (sr T) dB.
        lineGain[k] = std::pow(10.0f, -3.0f * lineLen[k] / (sr * seconds)) * shimmerTrim;
        maxGain = std::max(maxGain, lineGain[k]);
    }
    // Long decays leave little headroom for the shimmer loop: cut its feed as the gains near 1.
    shimmerGain = std::min(1.0f, 4.0f * (1.0f - maxGain));
    const float dampHz = std::min(1500.0f * std::pow(12.0f, current.tone), 0.45f * sr);
    dampCoeff = 1.0f - std::exp(-kTwoPiF * dampHz / sr);
}

void Reverb::process(float* left, float* right, int n) noexcept
{
    if (left == nullptr || n <= 0) return;
    if (lines[0].buf.empty()) return; // not prepared: pass the signal through
    if (right == left) right = nullptr;

    const ReverbParams tgt = sanitised(target);
    if (tgt.mix <= kBypassMix && current.mix <= kBypassMix)
    {
        active = false;
        return;
    }
    if (!active)
    {
        clear(); // stale content from before the bypass must not sound
        active = true;
        wetGain = std::sqrt(current.mix);
        dryGain = std::sqrt(1.0f - current.mix);
    }

    // Smoothing toward the target, once per block (12 ms time constant).
    const float sr = float(sampleRate);
    const float c = 1.0f - std::exp(-float(n) / (kSmoothSeconds * sr));
    auto smooth = [c](float& cur, float t)
    {
        cur += (t - cur) * c;
        if (std::fabs(t - cur) < kSnapDistance) cur = t;
    };
    smooth(current.mix, tgt.mix);
    smooth(current.size, tgt.size);
    smooth(current.decay, tgt.decay);
    smooth(current.tone, tgt.tone);
    smooth(current.predelay, tgt.predelay);
    smooth(current.shimmer, tgt.shimmer);

    std::copy(std::begin(lineLen), std::end(lineLen), prevLen);
    std::copy(std::begin(lineGain), std::end(lineGain), prevGain);
    computeCoefficients();
    bool rampLines = false;
    for (int k = 0; k < kLines; ++k)
        if (lineLen[k] != prevLen[k] || lineGain[k] != prevGain[k]) rampLines = true;
    const float oldWet = wetGain, oldDry = dryGain;
    const float newWet = std::sqrt(current.mix), newDry = std::sqrt(1.0f - current.mix);
    const bool rampGains = newWet != oldWet || newDry != oldDry;
    wetGain = newWet;
    dryGain = newDry;

    const float feedShimmer = current.shimmer * 0.35f * shimmerGain;
    if (feedShimmer > 0.0f)
    {
        if (!shimmerRunning) clearShimmer();
        shimmerRunning = true;
    }
    else
    {
        shimmerRunning = false;
        shimmerOut = 0.0f;
    }

    // Block constants and state in locals.
    const float invN = 1.0f / float(n);
    const int lineSize = int(lines[0].buf.size());
    // The eight lines run side by side, four to a vector (k = 4 q + j).
    constexpr int kQuads = kLines / 4;
    float* lineBuf[kLines];
    Float4 damp[kQuads], mod[kQuads], lenFrom[kQuads], lenStep[kQuads], gainFrom[kQuads], gainStep[kQuads];
    const float modDepth = kModDepthSeconds * sr;
    for (int k = 0; k < kLines; ++k)
    {
        const int q = k / 4, j = k % 4;
        lineBuf[k] = lines[k].buf.data();
        damp[q][j] = lines[k].damp;
        mod[q][j] = modDepth * fastSin(lfoPhase[k]);
        lenFrom[q][j] = rampLines ? prevLen[k] : lineLen[k];
        lenStep[q][j] = rampLines ? lineLen[k] - prevLen[k] : 0.0f;
        gainFrom[q][j] = rampLines ? prevGain[k] : lineGain[k];
        gainStep[q][j] = rampLines ? lineGain[k] - prevGain[k] : 0.0f;
    }
    int writeIndex = lines[0].writeIndex; // every line advances together

    float* apBuf[kAllpasses];
    int apIndex[kAllpasses], apSize[kAllpasses];
    for (int a = 0; a < kAllpasses; ++a)
    {
        apBuf[a] = allpass[a].buf.data();
        apIndex[a] = allpass[a].index;
        apSize[a] = int(allpass[a].buf.size());
    }

    float* pre = predelayBuf.data();
    const int preSize = int(predelayBuf.size());
    int preIndex = predelayIndex;
    const int preDelay = std::min(int(current.predelay * 0.2f * sr), preSize - 1);

    float* shBuf = shimmerBuf.data();
    const int shSize = int(shimmerBuf.size());
    int shIndex = shimmerIndex;
    float shPhase = shimmerPhase, shOut = shimmerOut, shLp = shimmerLp;
    const float window = kShimmerWindowSeconds * sr;
    const float invWindow = 1.0f / window;
    const float dc = dampCoeff, shCoeff = shimmerLpCoeff;
    const float wetStep = rampGains ? newWet - oldWet : 0.0f;
    const float dryStep = rampGains ? newDry - oldDry : 0.0f;
    const float wetFrom = rampGains ? oldWet : newWet, dryFrom = rampGains ? oldDry : newDry;

    // Silence in and nothing left inside: every tap, write and output below would be zero, so
    // only the positions move (buffers that hold zeros stay as they are).
    const bool inputSilent = allZero(left, n) && (right == nullptr || allZero(right, n));
    const bool quiet = inputSilent && stateZero;
    if (quiet)
    {
        std::fill_n(left, n, 0.0f);
        if (right != nullptr) std::fill_n(right, n, 0.0f);
        preIndex = int((int64_t(preIndex) + n) % preSize);
        for (int a = 0; a < kAllpasses; ++a) apIndex[a] = int((int64_t(apIndex[a]) + n) % apSize[a]);
        writeIndex = int((int64_t(writeIndex) + n) % lineSize);
        if (feedShimmer > 0.0f)
        {
            shIndex = int((int64_t(shIndex) + n) % shSize);
            for (int i = 0; i < n; ++i)
            {
                shPhase += invWindow;
                if (shPhase >= 1.0f) shPhase -= 1.0f;
            }
            shLp = shOut = 0.0f;
        }
        damp[0] = damp[1] = Float4{};
    }
    const int preStart = preIndex, lineStart = writeIndex, shStart = shIndex;
    int apStart[kAllpasses];
    std::copy(apIndex, apIndex + kAllpasses, apStart);

    for (int i = 0; i < (quiet ? 0 : n); ++i)
    {
        // A bad sample must poison neither the network nor the dry path (0 x NaN is NaN).
        const float xl = std::isfinite(left[i]) ? left[i] : 0.0f;
        const float xr = right != nullptr ? (std::isfinite(right[i]) ? right[i] : 0.0f) : xl;
        const float x = right != nullptr ? (xl + xr) * 0.5f : xl;

        pre[preIndex] = x;
        int r = preIndex - preDelay;
        if (r < 0) r += preSize;
        float u = pre[r];
        if (++preIndex == preSize) preIndex = 0;

        for (int a = 0; a < kAllpasses; ++a)
        {
            int ri = apIndex[a] - apLen[a];
            if (ri < 0) ri += apSize[a];
            const float d = apBuf[a][ri];
            const float w = u + kAllpassGain * d;
            apBuf[a][apIndex[a]] = w;
            u = d - kAllpassGain * w;
            if (++apIndex[a] == apSize[a]) apIndex[a] = 0;
        }
        const float diffused = u;

        const float t = float(i + 1) * invN;
        float tap[kLines];
        for (int q = 0; q < kQuads; ++q)
        {
            const Float4 len = lenFrom[q] + lenStep[q] * t;
            const Float4 v = readBehind4(lineBuf + 4 * q, lineSize, writeIndex, len + mod[q]);
            damp[q] += (v - damp[q]) * dc;
            const Float4 out = damp[q] * (gainFrom[q] + gainStep[q] * t);
            for (int j = 0; j < 4; ++j) tap[4 * q + j] = out[j];
        }

        // 8-point Hadamard transform, scaled to stay orthonormal.
        float h[kLines];
        hadamard8(tap, h);
        const float feed = 0.35f * diffused + feedShimmer * shOut;
        for (int k = 0; k < kLines; ++k) lineBuf[k][writeIndex] = h[k] * 0.35355338f + feed;
        if (++writeIndex == lineSize) writeIndex = 0;

        const float outL = 0.6f * (tap[0] - tap[2] + tap[4] - tap[6]);
        const float outR = 0.6f * (tap[1] - tap[3] + tap[5] - tap[7]);

        if (feedShimmer > 0.0f)
        {
            // Two taps sweep toward the write position at one sample per sample (twice the speed
            // of the signal: an octave up), each faded by sin^2 over its window; they sit half a
            // window apart so the fades sum to one.
            shBuf[shIndex] = (outL + outR) * 0.5f;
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
        left[i] = wet * outL + dry * xl;
        if (right != nullptr) right[i] = dry * xr + wet * outR;
    }

    // After a silent input block, did the network write nothing but zeros? Once every slot of
    // every buffer has been overwritten so (and the filters sit at 0), the state is all zero.
    if (!inputSilent)
        zeroRun = 0;
    else if (!quiet)
    {
        bool zeros = regionZero(pre, preSize, preStart, n);
        for (int a = 0; a < kAllpasses && zeros; ++a) zeros = regionZero(apBuf[a], apSize[a], apStart[a], n);
        for (int k = 0; k < kLines && zeros; ++k) zeros = regionZero(lineBuf[k], lineSize, lineStart, n);
        if (zeros && feedShimmer > 0.0f) zeros = regionZero(shBuf, shSize, shStart, n);
        zeroRun = zeros ? std::min<int64_t>(zeroRun + n, int64_t(1) << 40) : 0;
    }
    const int64_t longest = std::max({int64_t(lineSize), int64_t(preSize), int64_t(shSize),
                                      int64_t(*std::max_element(apSize, apSize + kAllpasses))});
    bool dampZero = true;
    for (int k = 0; k < kLines; ++k) dampZero = dampZero && damp[k / 4][k % 4] == 0.0f;
    stateZero = zeroRun >= longest && dampZero && shLp == 0.0f && shOut == 0.0f;

    for (int k = 0; k < kLines; ++k)
    {
        lines[k].damp = damp[k / 4][k % 4];
        lines[k].writeIndex = writeIndex;
        lfoPhase[k] = wrapPhase(lfoPhase[k] + float(n) * kRateHz[k] / sr);
    }
    for (int a = 0; a < kAllpasses; ++a) allpass[a].index = apIndex[a];
    predelayIndex = preIndex;
    shimmerIndex = shIndex;
    shimmerPhase = shPhase;
    shimmerOut = shOut;
    shimmerLp = shLp;
}

} // namespace aytumbo
