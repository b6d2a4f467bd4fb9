/*
 * A plain per-sample reverb to compare against, with settings that glide toward `target`.
 * `prepare` sizes every buffer for the rate, sets `current` to the settings and derives the
 * coefficients. Each `process` call runs in this order: it eases `current` toward `target`,
 * recomputes the coefficients and packs a `Block` of start values and per-block deltas, so that
 * line lengths, gains and wet/dry ramp linearly across the block. It then runs `step` per sample:
 * diffuse the input, tap, mix and rewrite the eight lines that share one write index, and
 * optionally shimmer. All interpolated reads go through `readBehind`, which counts wrap-rounding
 * reads in `roundedToSize`.
 */
#include "ReverbReference.h"

#include "engine/dsp/Dsp.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

using aytumbo::ReverbParams;

namespace reverbref
{

namespace
{
// Scaled by 1.05 size + 0.35. At size 1 the longest line is 1.4 × 97.3 = 136.22 ms, which leaves
// room for modulation in the 138.22 ms line buffers sized in `prepare`.
constexpr float kBaseMs[8] = {47.3f, 53.9f, 61.1f, 67.7f, 73.9f, 81.2f, 89.6f, 97.3f};
// Per-line modulation rates; the phases start an eighth of a cycle apart and advance once per
// block.
constexpr float kRateHz[8] = {0.11f, 0.17f, 0.23f, 0.29f, 0.31f, 0.37f, 0.41f, 0.47f};
// Floored to whole samples in `prepare`. Each buffer is one slot longer than its delay, so the
// read lands on the sample written exactly that many steps earlier.
constexpr double kAllpassSeconds[4] = {0.00477, 0.00359, 0.01273, 0.00931};
constexpr float kAllpassGain = 0.7f;

float finiteOrZero(float x)
{
    return std::isfinite(x) ? x : 0.0f;
}

// Linear interpolation `delay` samples behind `index`, the position wrapped into the buffer. A
// position just below 0 can round up to the buffer size when wrapped: that is slot 0 (counted in
// `roundedToSize`).
float readBehind(const std::vector<float>& buf, int index, float delay, long& roundedToSize)
{
    const int size = int(buf.size());
    // Example: with index 0, delay 1e-8 and size 6636, the sum −1e-8 + 6636 rounds to 6636.0f.
    // Then i0 % size is slot 0 and frac is 0.
    float pos = float(index) - delay;
    if (pos < 0.0f) pos += float(size);
    if (pos == float(size)) ++roundedToSize;
    const int i0 = int(pos);
    const float frac = pos - float(i0);
    // The modulo covers both i0 == size and i0 + 1 running past the end.
    const float a = buf[size_t(i0 % size)], b = buf[size_t((i0 + 1) % size)];
    return a + (b - a) * frac;
}

void smooth(float& cur, float target, float c)
{
    cur += (target - cur) * c;
    // Snapping makes `current` equal `target` exactly. The glide test in `process` compares for
    // equality, so its ramps stop once settled.
    if (std::fabs(target - cur) < 0.000001f) cur = target;
}
} // namespace

void ReverbReference::prepare(double rate, const ReverbParams& settings)
{
    sampleRate = rate;
    // 138.22 ms plus 4 samples, enough for the longest scaled line plus its modulation and the
    // interpolation's second tap.
    lineSize = int(std::ceil(0.13822 * rate)) + 4;
    for (auto& line : lines) line.assign(size_t(lineSize), 0.0f);
    for (int a = 0; a < 4; ++a)
    {
        apLen[a] = std::max<int32_t>(1, int32_t(kAllpassSeconds[a] * rate));
        allpass[a].buf.assign(size_t(apLen[a]) + 1, 0.0f);
    }
    // Holds up to 0.2 s of predelay; `process` clamps the delay to size − 1.
    predelay.buf.assign(size_t(int64_t(0.2 * rate)) + 4, 0.0f);
    // The shimmer taps reach at most the 0.06 s window plus one sample behind the write.
    shimmer.buf.assign(size_t(int64_t(0.12 * rate)) + 4, 0.0f);
    // One-pole low-pass at 3500 Hz on the shimmer output.
    shimmerLpCoeff = float(1.0 - std::exp(-aytumbo::kTwoPi * 3500.0 / rate));
    target = current = settings;
    for (int k = 0; k < kLines; ++k) lfoPhase[k] = float(k) / 8.0f;
    clear();
    // Left inactive, so the first audible `process` clears the state again and resets the wet/dry
    // gains.
    active = false;
    computeCoefficients();
    wetGain = std::sqrt(current.mix);
    dryGain = std::sqrt(1.0f - current.mix);
}

void ReverbReference::clearShimmer()
{
    std::fill(shimmer.buf.begin(), shimmer.buf.end(), 0.0f);
    shimmer.index = 0;
    shimmerPhase = shimmerOut = shimmerLp = 0.0f;
}

void ReverbReference::clear()
{
    for (auto& line : lines) std::fill(line.begin(), line.end(), 0.0f);
    lineWrite = 0;
    std::fill(std::begin(damp), std::end(damp), 0.0f);
    for (Delay* d : {&predelay, &allpass[0], &allpass[1], &allpass[2], &allpass[3]})
    {
        std::fill(d->buf.begin(), d->buf.end(), 0.0f);
        d->index = 0;
    }
    clearShimmer();
    shimmerRunning = false;
}

void ReverbReference::computeCoefficients()
{
    const float sr = float(sampleRate);
    // Decay 0 gives 0.3 s and decay 1 gives 20 s; for example, decay 0.5 gives 0.3 × √66.67 ≈
    // 2.449 s.
    const float seconds = 0.3f * std::pow(66.666664f, current.decay);
    const float scale = 1.05f * current.size + 0.35f;
    float maxGain = 0.0f;
    for (int k = 0; k < kLines; ++k)
    {
        lineLen[k] = scale * kBaseMs[k] * 0.001f * sr;
        // One pass through a line of L samples loses L/(sr·T) of 60 dB, so after T seconds every
        // line is 60 dB down. Shimmer trims up to 3% more.
        lineGain[k] = std::pow(10.0f, -3.0f * lineLen[k] / (sr * seconds)) * (1.0f - 0.03f * current.shimmer);
        maxGain = std::max(maxGain, lineGain[k]);
    }
    // As loop gain nears 1, the shimmer feed shrinks; for example, maxGain 0.9 gives 0.4.
    shimmerGain = std::min(1.0f, 4.0f * (1.0f - maxGain));
    // From 1500 Hz at tone 0 to 18 kHz at tone 1, capped at 0.45 of the rate.
    const float dampHz = std::min(1500.0f * std::pow(12.0f, current.tone), 0.45f * sr);
    dampCoeff = 1.0f - std::exp(-6.2831853f * dampHz / sr);
}

// Predelay, then four allpasses in series.
float ReverbReference::diffuse(float x, const Block& b)
{
    const int preSize = int(predelay.buf.size());
    predelay.buf[size_t(predelay.index)] = x;
    // A predelay of 0 returns the sample just written.
    float v = predelay.buf[size_t((predelay.index - b.predelay + preSize) % preSize)];
    predelay.index = (predelay.index + 1) % preSize;
    for (int a = 0; a < 4; ++a)
    {
        Delay& ap = allpass[a];
        const int size = int(ap.buf.size());
        const float d = ap.buf[size_t((ap.index - apLen[a] + size) % size)];
        // Schroeder allpass with w = v + g·d and output d − g·w.
        const float w = v + kAllpassGain * d;
        ap.buf[size_t(ap.index)] = w;
        v = d - kAllpassGain * w;
        ap.index = (ap.index + 1) % size;
    }
    return v;
}

// Line k's damped, scaled tap at block position t (0..1].
float ReverbReference::lineTap(int k, float t, const Block& b)
{
    // t reaches 1 on the block's last sample, so the block ends exactly on the new length and
    // gain.
    const float length = b.lenFrom[k] + b.lenStep[k] * t;
    const float value = readBehind(lines[k], lineWrite, length + b.mod[k], roundedToSize);
    // One-pole low-pass per line; its state persists across blocks.
    damp[k] += (value - damp[k]) * dampCoeff;
    return damp[k] * (b.gainFrom[k] + b.gainStep[k] * t);
}

// Octave-up shifter: two taps sweeping toward the write position, crossfaded by sin^2.
float ReverbReference::shimmerStep(float wetL, float wetR)
{
    // Each tap's delay shrinks by one sample per sample while the write advances, so the taps read
    // at double speed: an octave up.
    const float window = 0.06f * float(sampleRate);
    shimmer.buf[size_t(shimmer.index)] = (wetL + wetR) * 0.5f;
    const float p = shimmerPhase;
    float q = p + 0.5f;
    if (q >= 1.0f) q -= 1.0f;
    const float tapP = readBehind(shimmer.buf, shimmer.index, (1.0f - p) * window + 1.0f, roundedToSize);
    const float tapQ = readBehind(shimmer.buf, shimmer.index, (1.0f - q) * window + 1.0f, roundedToSize);
    // fastSin takes cycles, so each weight is sin²(π·phase). A weight is 0 where its tap's delay
    // jumps, and the two weights sum to about 1.
    const float sp = aytumbo::fastSin(0.5f * p), sq = aytumbo::fastSin(0.5f * q);
    // tanh bounds what feeds back into the lines.
    const float y = std::tanh(tapQ * sq * sq + tapP * sp * sp);
    shimmerLp += (y - shimmerLp) * shimmerLpCoeff;
    shimmer.index = (shimmer.index + 1) % int(shimmer.buf.size());
    shimmerPhase += 1.0f / window;
    if (shimmerPhase >= 1.0f) shimmerPhase -= 1.0f;
    return shimmerLp;
}

void ReverbReference::step(float& left, float* right, int i, const Block& b)
{
    const float t = float(i + 1) * b.invN;
    const float xl = finiteOrZero(left);
    // Mono input feeds xl to both output channels.
    const float xr = right != nullptr ? finiteOrZero(*right) : xl;
    const float diffused = diffuse(right != nullptr ? (xl + xr) * 0.5f : xl, b);

    float tap[kLines], h[kLines];
    for (int k = 0; k < kLines; ++k) tap[k] = h[k] = lineTap(k, t, b);
    // An in-place Walsh–Hadamard transform in three stages. The later 1/√8 makes it orthonormal,
    // so `lineGain` alone sets the loop gain.
    for (int span = 1; span < kLines; span *= 2) // Hadamard butterflies
        for (int j = 0; j < kLines; ++j)
            if ((j & span) == 0)
            {
                const float a = h[j], c = h[j + span];
                h[j] = a + c;
                h[j + span] = a - c;
            }
    // Uses the previous sample's shimmer, since `shimmerStep` runs after the write.
    const float feed = 0.35f * diffused + b.feedShimmer * shimmerOut;
    for (int k = 0; k < kLines; ++k) lines[k][size_t(lineWrite)] = h[k] * 0.35355338f + feed;
    lineWrite = (lineWrite + 1) % lineSize;

    // Opposite-sign tap sums decorrelate left and right.
    const float wetL = 0.6f * (((tap[0] - tap[2]) + tap[4]) - tap[6]);
    const float wetR = 0.6f * (((tap[1] - tap[3]) + tap[5]) - tap[7]);
    if (b.feedShimmer > 0.0f) shimmerOut = shimmerStep(wetL, wetR);

    const float wet = b.wetFrom + b.wetStep * t, dry = b.dryFrom + b.dryStep * t;
    left = wet * wetL + dry * xl;
    if (right != nullptr) *right = dry * xr + wet * wetR;
}

void ReverbReference::process(float* left, float* right, int n)
{
    // The buffers are left untouched; `active` false makes the next audible block start from
    // cleared state.
    if (target.mix <= 0.0005f && current.mix <= 0.0005f)
    {
        active = false;
        return;
    }
    if (!active)
    {
        clear();
        active = true;
        wetGain = std::sqrt(current.mix);
        dryGain = std::sqrt(1.0f - current.mix);
    }

    const float sr = float(sampleRate);
    // Keeps a 12 ms time constant whatever the block size; at 48 kHz, n = 128 gives 1 − e^(−0.222)
    // ≈ 0.199.
    const float c = 1.0f - std::exp(-float(n) / (0.012f * sr));
    smooth(current.mix, target.mix, c);
    smooth(current.size, target.size, c);
    smooth(current.decay, target.decay, c);
    smooth(current.tone, target.tone, c);
    smooth(current.predelay, target.predelay, c);
    smooth(current.shimmer, target.shimmer, c);

    // Lengths, gains and the wet/dry gains glide from the last block's values when they moved.
    Block b;
    float prevLen[kLines], prevGain[kLines];
    std::copy(std::begin(lineLen), std::end(lineLen), prevLen);
    std::copy(std::begin(lineGain), std::end(lineGain), prevGain);
    computeCoefficients();
    bool glide = false;
    for (int k = 0; k < kLines; ++k) glide = glide || lineLen[k] != prevLen[k] || lineGain[k] != prevGain[k];
    for (int k = 0; k < kLines; ++k)
    {
        b.lenFrom[k] = glide ? prevLen[k] : lineLen[k];
        b.lenStep[k] = glide ? lineLen[k] - prevLen[k] : 0.0f;
        b.gainFrom[k] = glide ? prevGain[k] : lineGain[k];
        b.gainStep[k] = glide ? lineGain[k] - prevGain[k] : 0.0f;
        // Held for the whole block; the phases advance only after the block.
        b.mod[k] = 0.0006f * sr * aytumbo::fastSin(lfoPhase[k]);
    }
    const float newWet = std::sqrt(current.mix), newDry = std::sqrt(1.0f - current.mix);
    const bool gainsMove = newWet != wetGain || newDry != dryGain;
    b.wetFrom = gainsMove ? wetGain : newWet;
    b.wetStep = gainsMove ? newWet - wetGain : 0.0f;
    b.dryFrom = gainsMove ? dryGain : newDry;
    b.dryStep = gainsMove ? newDry - dryGain : 0.0f;
    wetGain = newWet;
    dryGain = newDry;
    b.invN = 1.0f / float(n);
    // Truncated to whole samples, so the predelay has no fractional part.
    b.predelay = std::min(int(current.predelay * 0.2f * sr), int(predelay.buf.size()) - 1);

    // The shimmer starts from silence each time it comes back.
    b.feedShimmer = current.shimmer * 0.35f * shimmerGain;
    if (b.feedShimmer > 0.0f && !shimmerRunning) clearShimmer();
    shimmerRunning = b.feedShimmer > 0.0f;
    // Clears the stale shimmer value that `feed` would otherwise carry.
    if (!shimmerRunning) shimmerOut = 0.0f;

    for (int i = 0; i < n; ++i) step(left[i], right != nullptr ? &right[i] : nullptr, i, b);

    for (int k = 0; k < kLines; ++k) lfoPhase[k] = aytumbo::wrapPhase(lfoPhase[k] + float(n) * kRateHz[k] / sr);
}

} // namespace reverbref
