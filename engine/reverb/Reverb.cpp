#include "engine/reverb/Reverb.h"

#include "engine/dsp/Dsp.h"
#include "engine/dsp/Finite.h"
#include "engine/dsp/SampleRate.h"
#include "engine/reverb/ReverbPasses.h"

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
constexpr float kBypassMix = 0.0005f;
constexpr float kSmoothSeconds = 0.012f;
constexpr float kSnapDistance = 0.000001f;
constexpr float kTwoPiF = 6.2831853f;

float unitOr(float v, float fallback) noexcept
{
    return clampedOr(v, 0.0f, 1.0f, fallback);
}

ReverbParams sanitised(const ReverbParams& p) noexcept
{
    const ReverbParams d;
    return {unitOr(p.mix, 0.0f),    unitOr(p.size, d.size),         unitOr(p.decay, d.decay),
            unitOr(p.tone, d.tone), unitOr(p.predelay, d.predelay), unitOr(p.shimmer, 0.0f)};
}

// True when the n samples of a circular buffer from `start` on (wrapping) are all zero.
bool regionZero(const float* buf, int size, int start, int n) noexcept
{
    if (n >= size) return allZero(buf, size);
    const int first = std::min(n, size - start);
    return allZero(buf + start, first) && allZero(buf, n - first);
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
    sampleRate = validRate(rate);
    const double sr = sampleRate;

    lineSize = int(std::ceil(kLineSeconds * sr)) + 4;
    lineStore.assign(size_t(lineSize + 1) * kLines, 0.0f); // each line and its guard slot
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
    std::fill(lineStore.begin(), lineStore.end(), 0.0f);
    lineWrite = 0;
    std::fill(std::begin(lineDamp), std::end(lineDamp), 0.0f);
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

void Reverb::updateCoefficients() noexcept
{
    const float key[4] = {current.decay, current.size, current.shimmer, current.tone};
    if (std::memcmp(key, coefficientsFor, sizeof key) != 0) computeCoefficients();
}

void Reverb::computeCoefficients() noexcept
{
    coefficientsFor[0] = current.decay;
    coefficientsFor[1] = current.size;
    coefficientsFor[2] = current.shimmer;
    coefficientsFor[3] = current.tone;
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

// What one block's steps hand on to each other.
struct Reverb::Block
{
    bool rampLines = false, rampGains = false;
    float oldWet = 0.0f, oldDry = 0.0f, newWet = 0.0f, newDry = 0.0f;
    float feedShimmer = 0.0f;
    bool inputSilent = false, quiet = false;
    int preStart = 0, lineStart = 0, shStart = 0;
    int apStart[kAllpasses] = {};
};

// Smoothing toward the target, once per block (12 ms time constant).
inline void Reverb::smoothToward(const ReverbParams& tgt, int n) noexcept
{
    const float sr = float(sampleRate);
    if (n != smoothingLength)
    {
        smoothingLength = n;
        smoothingFactor = 1.0f - std::exp(-float(n) / (kSmoothSeconds * sr));
    }
    const float c = smoothingFactor;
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
}

// The new coefficients and gains, whether they glide over the block, and the shimmer's feed.
inline Reverb::Block Reverb::glideBlock() noexcept
{
    Block b;
    std::copy(std::begin(lineLen), std::end(lineLen), prevLen);
    std::copy(std::begin(lineGain), std::end(lineGain), prevGain);
    updateCoefficients();
    for (int k = 0; k < kLines; ++k)
        if (lineLen[k] != prevLen[k] || lineGain[k] != prevGain[k]) b.rampLines = true;
    b.oldWet = wetGain;
    b.oldDry = dryGain;
    b.newWet = std::sqrt(current.mix);
    b.newDry = std::sqrt(1.0f - current.mix);
    b.rampGains = b.newWet != b.oldWet || b.newDry != b.oldDry;
    wetGain = b.newWet;
    dryGain = b.newDry;

    b.feedShimmer = current.shimmer * 0.35f * shimmerGain;
    if (b.feedShimmer > 0.0f)
    {
        if (!shimmerRunning) clearShimmer();
        shimmerRunning = true;
    }
    else
    {
        shimmerRunning = false;
        shimmerOut = 0.0f;
    }
    return b;
}

// Block constants and state, handed to the passes.
inline void Reverb::loadNetwork(ReverbNetwork& net, const Block& b, int n) noexcept
{
    const float sr = float(sampleRate);
    const bool rampLines = b.rampLines, rampGains = b.rampGains;
    net.store = lineStore.data();
    net.lineSize = lineSize;
    net.writeIndex = lineWrite;
    net.ramp = rampLines;
    const float modDepth = kModDepthSeconds * sr;
    for (int k = 0; k < kLines; ++k)
    {
        const int q = k / 4, j = k % 4; // the eight lines run four to a vector, line k in slot j
        net.damp[q].set(j, lineDamp[k]);
        net.mod[q].set(j, modDepth * fastSin(lfoPhase[k]));
        net.lenFrom[q].set(j, rampLines ? prevLen[k] : lineLen[k]);
        net.lenStep[q].set(j, rampLines ? lineLen[k] - prevLen[k] : 0.0f);
        net.gainFrom[q].set(j, rampLines ? prevGain[k] : lineGain[k]);
        net.gainStep[q].set(j, rampLines ? lineGain[k] - prevGain[k] : 0.0f);
    }
    net.dampCoeff = dampCoeff;
    net.invN = 1.0f / float(n);
    net.wetStep = rampGains ? b.newWet - b.oldWet : 0.0f;
    net.dryStep = rampGains ? b.newDry - b.oldDry : 0.0f;
    net.wetFrom = rampGains ? b.oldWet : b.newWet;
    net.dryFrom = rampGains ? b.oldDry : b.newDry;
    net.feedShimmer = b.feedShimmer;
    net.shBuf = shimmerBuf.data();
    net.shSize = int(shimmerBuf.size());
    net.shIndex = shimmerIndex;
    net.shPhase = shimmerPhase;
    net.shOut = shimmerOut;
    net.shLp = shimmerLp;
    net.window = kShimmerWindowSeconds * sr;
    net.invWindow = 1.0f / net.window;
    net.shCoeff = shimmerLpCoeff;
}

inline void Reverb::loadDiffuser(ReverbDiffuser& diff) noexcept
{
    const float sr = float(sampleRate);
    diff.pre = predelayBuf.data();
    diff.preSize = int(predelayBuf.size());
    diff.preIndex = predelayIndex;
    diff.preDelay = std::min(int(current.predelay * 0.2f * sr), diff.preSize - 1);
    for (int a = 0; a < kAllpasses; ++a)
    {
        diff.stage[a] = allpass[a].buf.data();
        diff.stageLen[a] = apLen[a];
        diff.stageSize[a] = int(allpass[a].buf.size());
        diff.stageIndex[a] = allpass[a].index;
    }
}

// Silence in and nothing left inside: every tap, write and output would be zero, so only the
// positions move (buffers that hold zeros stay as they are).
inline void Reverb::skipQuiet(ReverbNetwork& net, ReverbDiffuser& diff, int lineSize, int n) noexcept
{
    diff.preIndex = int((int64_t(diff.preIndex) + n) % diff.preSize);
    for (int a = 0; a < kAllpasses; ++a)
        diff.stageIndex[a] = int((int64_t(diff.stageIndex[a]) + n) % diff.stageSize[a]);
    net.writeIndex = int((int64_t(net.writeIndex) + n) % lineSize);
    if (net.feedShimmer > 0.0f)
    {
        net.shIndex = int((int64_t(net.shIndex) + n) % net.shSize);
        for (int i = 0; i < n; ++i)
        {
            net.shPhase += net.invWindow;
            if (net.shPhase >= 1.0f) net.shPhase -= 1.0f;
        }
        net.shLp = net.shOut = 0.0f;
    }
    net.damp[0] = net.damp[1] = Float4{};
}

// After a silent input block, did the network write nothing but zeros? Once every slot of
// every buffer has been overwritten so (and the filters sit at 0), the state is all zero.
inline void Reverb::trackZeros(const ReverbNetwork& net, const ReverbDiffuser& diff, const Block& b, int n) noexcept
{
    if (!b.inputSilent)
        zeroRun = 0;
    else if (!b.quiet)
    {
        bool zeros = regionZero(diff.pre, diff.preSize, b.preStart, n);
        for (int a = 0; a < kAllpasses && zeros; ++a)
            zeros = regionZero(diff.stage[a], diff.stageSize[a], b.apStart[a], n);
        for (int k = 0; k < kLines && zeros; ++k)
            zeros = regionZero(lineStore.data() + size_t(k) * size_t(lineSize + 1), lineSize, b.lineStart, n);
        if (zeros && b.feedShimmer > 0.0f) zeros = regionZero(net.shBuf, net.shSize, b.shStart, n);
        zeroRun = zeros ? std::min<int64_t>(zeroRun + n, int64_t(1) << 40) : 0;
    }
    const int64_t longest =
        std::max({int64_t(lineSize), int64_t(diff.preSize), int64_t(net.shSize),
                  int64_t(*std::max_element(diff.stageSize, diff.stageSize + kAllpasses))});
    bool dampZero = true;
    for (int k = 0; k < kLines; ++k) dampZero = dampZero && net.damp[k / 4][k % 4] == 0.0f;
    stateZero = zeroRun >= longest && dampZero && net.shLp == 0.0f && net.shOut == 0.0f;
}

inline void Reverb::storeState(const ReverbNetwork& net, const ReverbDiffuser& diff, int n) noexcept
{
    const float sr = float(sampleRate);
    for (int k = 0; k < kLines; ++k)
    {
        lineDamp[k] = net.damp[k / 4][k % 4];
        lfoPhase[k] = wrapPhase(lfoPhase[k] + float(n) * kRateHz[k] / sr);
    }
    lineWrite = net.writeIndex;
    for (int a = 0; a < kAllpasses; ++a) allpass[a].index = diff.stageIndex[a];
    predelayIndex = diff.preIndex;
    shimmerIndex = net.shIndex;
    shimmerPhase = net.shPhase;
    shimmerOut = net.shOut;
    shimmerLp = net.shLp;
}

void Reverb::process(float* left, float* right, int n) noexcept
{
    if (left == nullptr || n <= 0) return;
    if (lineStore.empty()) return; // not prepared: pass the signal through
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

    smoothToward(tgt, n);
    Block b = glideBlock();
    ReverbNetwork net;
    loadNetwork(net, b, n);
    ReverbDiffuser diff;
    loadDiffuser(diff);

    b.inputSilent = allZero(left, n) && (right == nullptr || allZero(right, n));
    b.quiet = b.inputSilent && stateZero;
    if (b.quiet)
    {
        std::fill_n(left, n, 0.0f);
        if (right != nullptr) std::fill_n(right, n, 0.0f);
        skipQuiet(net, diff, lineSize, n);
    }
    b.preStart = diff.preIndex;
    b.lineStart = net.writeIndex;
    b.shStart = net.shIndex;
    std::copy(diff.stageIndex, diff.stageIndex + kAllpasses, b.apStart);

    float xl[kReverbPass], xr[kReverbPass], diffused[kReverbPass];
    for (int from = 0; from < (b.quiet ? 0 : n); from += kReverbPass)
    {
        const int m = std::min(kReverbPass, n - from);
        float* const outR = right != nullptr ? right + from : nullptr;
        reverbDiffuse(diff, left + from, outR, xl, xr, diffused, m);
        reverbNetwork(net, diffused, xl, xr, left + from, outR, from, m);
    }
    trackZeros(net, diff, b, n);
    storeState(net, diff, n);
}

} // namespace aytumbo
