/*
 * A plain send-effects bus whose four effects, chosen by the kFx constants, each take their own
 * pair of send blocks, and whose outputs are added onto the dry outputs through gliding return
 * levels. prepare must run first: it sizes the work buffers, snaps the units to their settings and
 * starts every effect stopped. setParams later only moves targets. process decides per block which
 * effects run from their send peaks and how long their output has stayed quiet, resets an effect
 * that runs away, and resets all four if the mixed returns are not finite.
 */
#include "BusReference.h"

#include "engine/fx/NoteDivision.h"

#include <algorithm>
#include <cmath>

using namespace aytumbo;

namespace busref
{

namespace
{
// Largest magnitude of a pair; a NaN is passed over (it is never larger).
float peakOf(const float* left, const float* right, int n)
{
    // A NaN compares false, so it never raises the peak, and an all-NaN block peaks at 0.
    float peak = 0.0f;
    for (int i = 0; i < n; ++i)
        for (const float v : {std::fabs(left[i]), std::fabs(right[i])})
            if (v > peak) peak = v;
    return peak;
}

// An output sample that means a runaway: max(|l|, |r|) not below 30, with std::max's choice (a
// NaN on the left is caught here; one on the right beside a finite left is not, and is caught
// with the returns).
bool runaway(const float* left, const float* right, int n)
{
    for (int i = 0; i < n; ++i)
        if (!(std::max(std::fabs(left[i]), std::fabs(right[i])) < 30.0f)) return true;
    return false;
}
} // namespace

// The buffers are sized to maxBlock, so the n given to process must not exceed it. At 48 kHz the
// hold is 216000 samples. Each effect starts stopped at its return level. returnCoef is a 3 ms
// one-pole, about 0.0069 per sample at 48 kHz.
void BusReference::prepare(double rate, int maxBlock, const FxParams& settings)
{
    sampleRate = rate;
    params = settings;
    chorus.prepare(rate);
    delayLeft.prepare(rate);
    delayRight.prepare(rate);
    reverb.prepare(rate);
    tape.prepare(rate);
    for (auto* v : {&tapeLeft, &tapeRight, &returnLeft, &returnRight}) v->assign(size_t(maxBlock), 0.0f);
    holdSamples = int(std::floor(4.5 * rate));
    applySettings();
    reverb.snap();
    delayLeft.snap();
    delayRight.snap();
    tape.time = tapeEchoSeconds(params.tapeTime, params.bpm);
    for (int i = 0; i < 4; ++i)
    {
        returnLevel[i] = params.returns[i];
        silentSamples[i] = holdFor(i);
    }
    returnCoef = float(1.0 - std::exp(-1.0 / (0.003 * rate)));
}

void BusReference::setParams(const FxParams& settings)
{
    params = settings;
    applySettings();
}

void BusReference::applySettings()
{
    chorus.setParams(params.chorusRate, params.chorusDepth, 1.0f, params.chorusType);
    // Example: at 120 bpm, a division worth one beat gives 500 ms. The right line is up to half as
    // long again at full spread, 750 ms.
    const double ms = 60000.0 / params.bpm * divisionBeats(params.delayTime);
    delayLeft.setTimeMs(ms);
    delayRight.setTimeMs(ms * (1.0 + 0.5 * double(params.delaySpread)));
    for (DelayLine* line : {&delayLeft, &delayRight})
    {
        line->setFeedback(0.9f * params.delayFeedback);
        line->mixTarget = 1.0f;
    }
    reverb.target = {1.0f, params.reverbSize, params.reverbDecay, params.reverbTone, 0.05f, params.reverbShimmer};
}

// The delay runs on until its longest echo is back, even past the hold.
int BusReference::holdFor(int effect) const
{
    if (effect != kFxDelay) return holdSamples;
    return std::max(holdSamples, std::max(delayLeft.longestDelay(), delayRight.longestDelay()) + 1);
}

void BusReference::resetEffect(int effect)
{
    // Any effect number other than the three named ones is taken as the reverb, here and in
    // runEffect.
    if (effect == kFxChorus)
    {
        chorus.reset();
        chorus.setParams(params.chorusRate, params.chorusDepth, 1.0f, params.chorusType);
    }
    else if (effect == kFxTapeEcho)
        tape.reset();
    else if (effect == kFxDelay)
    {
        delayLeft.clear();
        delayRight.clear();
    }
    else
        reverb.clear();
}

void BusReference::runEffect(int effect, float* inL, float* inR, int n)
{
    if (effect == kFxChorus)
        chorus.process(inL, inR, n);
    else if (effect == kFxTapeEcho)
    {
        // The tape echo writes into its own buffers, which are cleared for each block. The other
        // units work in place on the send buffers.
        std::fill_n(tapeLeft.begin(), n, 0.0f);
        std::fill_n(tapeRight.begin(), n, 0.0f);
        tape.process(inL, inR, tapeLeft.data(), tapeRight.data(), n, params);
    }
    else if (effect == kFxDelay)
    {
        delayLeft.process(inL, n);
        delayRight.process(inR, n);
    }
    else
        reverb.process(inL, inR, n);
}

void BusReference::process(float* const sendsL[4], float* const sendsR[4], float* outL, float* outR, int n)
{
    std::fill_n(returnLeft.begin(), n, 0.0f);
    std::fill_n(returnRight.begin(), n, 0.0f);
    bool anyReturn = false;
    for (int e = 0; e < 4; ++e)
    {
        const bool active = peakOf(sendsL[e], sendsR[e], n) > 1e-7f;
        const int hold = holdFor(e);
        // An effect stops only once its send is quiet and its output has stayed quiet for the
        // whole hold.
        if (!active && silentSamples[e] >= hold)
        {
            returnLevel[e] = params.returns[e]; // stopped: costs nothing, the return jumps
            continue;
        }
        runEffect(e, sendsL[e], sendsR[e], n);
        const float* effL = e == kFxTapeEcho ? tapeLeft.data() : sendsL[e];
        const float* effR = e == kFxTapeEcho ? tapeRight.data() : sendsR[e];
        if (runaway(effL, effR, n))
        {
            resetEffect(e);
            // The effect is marked as stopped and kept out of the mix, so it restarts only when
            // its send passes the threshold again.
            silentSamples[e] = hold;
            continue;
        }
        anyReturn = true;
        const float target = params.returns[e];
        for (int i = 0; i < n; ++i)
        {
            float& level = returnLevel[e];
            // The glide lands on the target once within 1e-5. Example: going from 0 to 1, the
            // first sample reaches about 0.0069 at 48 kHz.
            if (level != target)
            {
                level += (target - level) * returnCoef;
                if (std::fabs(target - level) < 1e-5f) level = target;
            }
            returnLeft[size_t(i)] += level * effL[i];
            returnRight[size_t(i)] += level * effR[i];
        }
        // The quiet count restarts on an active send or an output above 1e-6, and otherwise grows
        // by n.
        silentSamples[e] = active || peakOf(effL, effR, n) > 1e-6f ? 0 : silentSamples[e] + n;
    }
    if (!anyReturn) return;

    // One non-finite return sample drops the returns of the whole block, leaving the outputs dry.
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(returnLeft[size_t(i)]) || !std::isfinite(returnRight[size_t(i)]))
        {
            // Should never happen: the bus starts afresh rather than play invalid samples.
            for (int e = 0; e < 4; ++e)
            {
                resetEffect(e);
                returnLevel[e] = params.returns[e];
                silentSamples[e] = holdFor(e);
            }
            return;
        }
    for (int i = 0; i < n; ++i)
    {
        outL[i] += returnLeft[size_t(i)];
        outR[i] += returnRight[size_t(i)];
    }
}

} // namespace busref
