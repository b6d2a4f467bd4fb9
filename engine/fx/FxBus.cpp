#include "engine/fx/FxBus.h"

#include "engine/dsp/Dsp.h"
#include "engine/dsp/SampleRate.h"
#include "engine/fx/NoteDivision.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace aytumbo
{

namespace
{
constexpr double kHoldSeconds = 4.5;
constexpr float kSendSilence = 1e-7f;   // a send at or below this carries no sound
constexpr float kOutputSilence = 1e-6f; // an output at or below this is silent
constexpr float kBlowUp = 30.0f;        // an output this loud (or not finite) means a runaway
constexpr float kReturnSnap = 1e-5f;
constexpr float kReverbPredelay = 0.05f; // 10 ms

// Largest magnitude over n samples of a pair (right may be null); NaN samples are passed over.
// Four slots of maxima side by side, merged at the end: the callers only compare the result
// with thresholds, so the order of the comparisons does not matter.
inline float peakOf(const float* left, const float* right, int n) noexcept
{
    Float4 p{};
    int k = 0;
    for (; k + 4 <= n; k += 4)
    {
        const Float4 a = load4(left + k);
        const Float4 b = load4((right != nullptr ? right : left) + k);
        const Float4 ma = abs4(a), mb = abs4(b);
        p = maxOf(ma, p);
        p = maxOf(mb, p);
    }
    float peak = std::max({p[0], p[1], p[2], p[3]});
    for (; k < n; ++k)
    {
        const float a = std::max(std::fabs(left[k]), right != nullptr ? std::fabs(right[k]) : 0.0f);
        if (a > peak) peak = a;
    }
    return peak;
}

// Largest finite magnitude below kBlowUp over a pair, or -1 when a sample is not finite or
// reaches kBlowUp. The check and peakOf's comparisons run in one pass over the pair.
inline float checkedPeak(const float* left, const float* right, int n) noexcept
{
    // std::max(|l|, |r|) four samples at a time: |r| where |l| < |r|, else |l| (so a NaN on the
    // right beside a finite left passes here, as it does one sample at a time).
    Int4 badSlots{};
    Float4 p{};
    int k = 0;
    for (; k + 4 <= n; k += 4)
    {
        const Float4 l = load4(left + k);
        const Float4 r = load4(right + k);
        const Float4 a = abs4(l), b = abs4(r);
        const Float4 m = maxOf(b, a); // a < b ? b : a
        badSlots |= ~(m < kBlowUp);
        p = maxOf(a, p);
        p = maxOf(b, p);
    }
    bool bad = any(badSlots);
    for (; k < n; ++k) bad |= !(std::max(std::fabs(left[k]), std::fabs(right[k])) < kBlowUp);
    if (bad) return -1.0f; // NaN fails the comparison
    float peak = std::max({p[0], p[1], p[2], p[3]});
    for (k = n & ~3; k < n; ++k)
    {
        const float a = std::max(std::fabs(left[k]), std::fabs(right[k]));
        if (a > peak) peak = a;
    }
    return peak;
}

FxParams sanitised(const FxParams& p) noexcept
{
    FxParams s = p;
    s.chorusRate = clampUnit(p.chorusRate);
    s.chorusDepth = clampUnit(p.chorusDepth);
    s.chorusType = clampUnit(p.chorusType);
    s.tapeTime = std::clamp(p.tapeTime, 0, kNumDivisions - 1);
    s.tapeFeedback = clampUnit(p.tapeFeedback);
    s.tapeTone = clampUnit(p.tapeTone);
    s.tapeWow = clampUnit(p.tapeWow);
    s.delayTime = std::clamp(p.delayTime, 0, kNumDivisions - 1);
    s.delayFeedback = clampUnit(p.delayFeedback);
    s.delaySpread = clampUnit(p.delaySpread);
    s.reverbSize = clampUnit(p.reverbSize);
    s.reverbDecay = clampUnit(p.reverbDecay);
    s.reverbTone = clampUnit(p.reverbTone);
    s.reverbShimmer = clampUnit(p.reverbShimmer);
    for (int i = 0; i < kNumSendEffects; ++i) s.returns[i] = clampUnit(p.returns[i]);
    s.bpm = fxTempo(p.bpm);
    return s;
}
} // namespace

const char* effectName(int index) noexcept
{
    static const char* const names[kNumSendEffects] = {"Chorus", "Tape Echo", "Delay", "Reverb"};
    return index >= 0 && index < kNumSendEffects ? names[index] : "";
}

void FxBus::prepare(double rate, int maxBlock)
{
    sampleRate = validRate(rate);
    chorus.prepare(sampleRate);
    delayLeft.prepare(sampleRate);
    delayRight.prepare(sampleRate);
    reverb.prepare(sampleRate);
    tape.prepare(sampleRate);
    const size_t block = size_t(std::max(maxBlock, 1));
    scratchLeft.assign(block, 0.0f);
    scratchRight.assign(block, 0.0f);
    returnLeft.assign(block, 0.0f);
    returnRight.assign(block, 0.0f);
    holdSamples = int32_t(std::floor(kHoldSeconds * sampleRate));

    // Start on the current settings: nothing glides in from the units' own defaults.
    applySettings();
    reverb.snap();
    delayLeft.snap();
    delayRight.snap();
    tape.time = tapeEchoSeconds(params.tapeTime, params.bpm);
    for (int i = 0; i < kNumSendEffects; ++i)
    {
        returnLevel[i] = params.returns[i];
        silentSamples[i] = holdFor(i);
    }
    returnCoef = float(1.0 - std::exp(-1.0 / (0.003 * sampleRate)));
    prepared = true;
}

void FxBus::setParams(const FxParams& p) noexcept
{
    params = sanitised(p);
    applySettings();
}

void FxBus::applySettings() noexcept
{
    const FxParams& p = params;
    chorus.setParams(p.chorusRate, p.chorusDepth, 1.0f, p.chorusType);

    const double ms = 60000.0 / p.bpm * divisionBeats(p.delayTime);
    delayLeft.setTimeMs(ms);
    delayRight.setTimeMs(ms * (1.0 + 0.5 * double(p.delaySpread)));
    const float feedback = 0.9f * p.delayFeedback;
    for (DelayLine* line : {&delayLeft, &delayRight})
    {
        line->setFeedback(feedback);
        line->mixTarget = 1.0f;
    }

    reverb.target.mix = 1.0f;
    reverb.target.size = p.reverbSize;
    reverb.target.decay = p.reverbDecay;
    reverb.target.tone = p.reverbTone;
    reverb.target.predelay = kReverbPredelay;
    reverb.target.shimmer = p.reverbShimmer;
}

int32_t FxBus::holdFor(int index) const noexcept
{
    // The delay must keep running until its longest echo has come back, which at slow tempos is
    // later than the hold.
    if (index == kFxDelay)
        return std::max(holdSamples, std::max(delayLeft.longestDelay(), delayRight.longestDelay()) + 1);
    return holdSamples;
}

void FxBus::resetEffect(int index) noexcept
{
    switch (index)
    {
    case kFxChorus:
        chorus.reset();
        chorus.setParams(params.chorusRate, params.chorusDepth, 1.0f, params.chorusType);
        break;
    case kFxTapeEcho:
        tape.reset();
        break;
    case kFxDelay:
        delayLeft.clear();
        delayRight.clear();
        break;
    default:
        reverb.clear();
        break;
    }
}

void FxBus::reset() noexcept
{
    for (int i = 0; i < kNumSendEffects; ++i)
    {
        resetEffect(i);
        returnLevel[i] = params.returns[i];
        silentSamples[i] = holdFor(i);
    }
}

void FxBus::mixReturn(int index, const float* left, const float* right, int n) noexcept
{
    float* const outL = returnLeft.data();
    float* const outR = returnRight.data();
    const float target = params.returns[index];
    float level = returnLevel[index];
    if (level == target)
    {
        for (int k = 0; k < n; ++k)
        {
            outL[k] += level * left[k];
            outR[k] += level * right[k];
        }
        return;
    }
    // Per sample, so the glide does not depend on how the host splits its blocks.
    const float c = returnCoef;
    for (int k = 0; k < n; ++k)
    {
        level += (target - level) * c;
        if (std::fabs(target - level) < kReturnSnap) level = target;
        outL[k] += level * left[k];
        outR[k] += level * right[k];
    }
    returnLevel[index] = level;
}

void FxBus::process(float* const sendsL[kNumSendEffects], float* const sendsR[kNumSendEffects], float* outL,
                    float* outR, int n) noexcept
{
    if (!prepared || sendsL == nullptr || sendsR == nullptr || outL == nullptr || outR == nullptr || n <= 0)
        return;
    if (scratchLeft.size() < size_t(n))
    {
        // A block longer than any prepared size: the one allocation allowed on the audio thread.
        scratchLeft.resize(size_t(n));
        scratchRight.resize(size_t(n));
        returnLeft.resize(size_t(n));
        returnRight.resize(size_t(n));
    }

    bool anyReturn = false;
    for (int i = 0; i < kNumSendEffects; ++i)
    {
        float* const inL = sendsL[i];
        float* const inR = sendsR[i];
        if (inL == nullptr || inR == nullptr) continue;
        const bool active = peakOf(inL, inR, n) > kSendSilence;
        const int32_t hold = holdFor(i);
        if (!active && silentSamples[i] >= hold)
        {
            returnLevel[i] = params.returns[i];
            continue;
        }

        const float* effL = inL;
        const float* effR = inR;
        switch (i)
        {
        case kFxChorus:
            chorus.process(inL, inR, n);
            break;
        case kFxTapeEcho:
            std::fill_n(scratchLeft.data(), n, 0.0f);
            std::fill_n(scratchRight.data(), n, 0.0f);
            tape.process(inL, inR, scratchLeft.data(), scratchRight.data(), n, params);
            effL = scratchLeft.data();
            effR = scratchRight.data();
            break;
        case kFxDelay:
            delayLeft.process(inL, n);
            delayRight.process(inR, n);
            break;
        default:
            reverb.process(inL, inR, n);
            break;
        }

        const float outPeak = checkedPeak(effL, effR, n);
        if (outPeak < 0.0f)
        {
            // A runaway or a non-finite sample: clear the effect, drop its block.
            resetEffect(i);
            silentSamples[i] = hold;
            continue;
        }
        if (!anyReturn)
        {
            std::fill_n(returnLeft.data(), n, 0.0f);
            std::fill_n(returnRight.data(), n, 0.0f);
            anyReturn = true;
        }
        mixReturn(i, effL, effR, n);
        silentSamples[i] = active || outPeak > kOutputSilence ? 0 : silentSamples[i] + n;
    }
    if (!anyReturn) return;

    const float* const retL = returnLeft.data();
    const float* const retR = returnRight.data();
    // Magnitudes not below infinity: the infinities and NaN.
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    if (anyNotBelow(retL, n, kInfinity) || anyNotBelow(retR, n, kInfinity))
    {
        // Should never happen after the checks above; if it does, start the bus afresh rather
        // than feed the output invalid samples block after block.
        reset();
        return;
    }
    for (int k = 0; k < n; ++k)
    {
        outL[k] += retL[k];
        outR[k] += retR[k];
    }
}

} // namespace aytumbo
