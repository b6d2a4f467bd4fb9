/*
 * Runs the growl block by block. beginBlock sets the amount's target and on/off state, and
 * processChunk walks each chunk sample by sample: it first applies any hold re-openings due at
 * that sample, then calls growlSample, either directly or while ramping the amount and the wet
 * mix. growlSample feeds the previous shaped output back through a DC blocker, scales it by the
 * hold envelope, distorts it, then sends it through the resonant low-pass and the Shaper. endBlock
 * moves the hold re-openings not yet reached into the next block's offsets.
 */
#include "engine/body/Growl.h"

#include "engine/dsp/Finite.h"
#include "engine/dsp/SampleRate.h"

#include <algorithm>
#include <cmath>

namespace aytumbo
{

namespace
{
constexpr double kInputScale = 0.236; // the lane's level into the growl; undone at its output
constexpr double kHoldFloor = 0.0001;
constexpr double kMinHoldSeconds = 0.02;
} // namespace

void Growl::prepare(double rate) noexcept
{
    sampleRate = validRate(rate);
    dcPole = std::exp(-kTwoPi * 20.0 / sampleRate);
    fatCoeff = onePoleCoeff(2500.0, sampleRate);
    // A 5 ms 1/e smoothing: at 48 kHz the coefficient is 1 - exp(-1/240), about 0.0042 per sample.
    amountCoeff = 1.0 - std::exp(-1.0 / (0.005 * sampleRate));
    mixStep = 1.0 / (0.01 * sampleRate);
    cutCache = -1.0; // g belongs to the old rate
    reset();
    clearHolds();
    holdNext = 0;
    holdTime = 0.5;
    holdCoeff = 0.0;
    amount = mix = 0.0;
    started = false;
}

void Growl::setKnobs(const GrowlKnobs& k) noexcept
{
    growlAmount = clampedOr(k.growl, 0.0f, 1.0f, 0.0f);
    fat = int(clampedOr(k.growl_type, 0.0f, 1.0f, 0.0f)) == 1;
    growlCut = finiteOr(k.growl_cut, 2500.0f);
    growlReso = clampedOr(k.growl_reso, 0.0f, 1.0f, 0.3f);
    growlHold = clampedOr(k.growl_hold, 0.0f, 1.0f, 0.5f);
}

void Growl::reset() noexcept
{
    shaper.reset();
    lowPass.reset();
    dc.reset();
    fatLp.reset();
    lastOut = 0.0;
    holdEnv = 0.0;
}

void Growl::addHold(int offset, double seconds) noexcept
{
    if (holdCount >= kMaxHolds) return;
    const Hold h{std::max(offset, 0), std::max(finiteOr(seconds, 0.0), 0.0)};
    // Keep the list sorted; notes arrive in time order, so this is nearly always an append.
    int at = holdCount;
    // Only entries not yet reached are shifted, so an insertion never moves a re-opening this
    // block has already applied.
    while (at > holdNext && holds[at - 1].offset > h.offset)
    {
        holds[at] = holds[at - 1];
        --at;
    }
    holds[at] = h;
    ++holdCount;
}

void Growl::updateHoldCoeff() noexcept
{
    // For example, hold 0.5 and a 0.2 s note give (2.5 + 1) x 0.2 = 0.7 s to fall 60 dB. Nothing
    // goes below 20 ms.
    const double seconds = std::max((5.0 * double(growlHold) + 1.0) * holdTime, kMinHoldSeconds);
    holdCoeff = t60Coeff(seconds, sampleRate);
}

void Growl::beginBlock() noexcept
{
    target = double(growlAmount);
    on = growlAmount > 0.0f ? 1.0 : 0.0;
    // The first block after prepare jumps straight to the knob's value, with no ramp.
    if (!started)
    {
        amount = target;
        mix = on;
        started = true;
    }
    holdNext = 0;
}

double Growl::growlSample(double x) noexcept
{
    const double a = amount;

    holdEnv *= holdCoeff;
    // Snapping to 0 shuts the feedback completely instead of leaving a tail that never ends.
    if (holdEnv < kHoldFloor) holdEnv = 0.0;

    // The feedback source is the previous sample's output, which gives one sample of delay.
    const double d = dc.process(lastOut, dcPole);
    const double xi = x * kInputScale;

    double o, m;
    if (fat)
    {
        const double lp = fatLp.process(d, fatCoeff);
        // Rises from 0 at amount 0.6 to 1 at amount 1.
        const double r = std::max((a - 0.6) / 0.4, 0.0);
        const double q = (3.0 * r * r + 0.8 * a) * lp * holdEnv + xi;
        o = tanhPade((12.0 * a * std::sqrt(a) + 1.0) * q / 0.3) * 0.3 * a + (1.0 - a) * q;
        m = 1.0 - 0.4 * a;
    }
    else
    {
        const double q = tanhPade(5.0 * a * a * d * holdEnv / 0.6) * 0.6 + xi;
        o = tanhPade((4.0 * a + 1.0) * q / 0.3) * 0.3 * a + (1.0 - a) * q;
        m = 1.0;
    }

    const double fc = std::clamp(double(growlCut), 40.0, 0.45 * sampleRate);
    // tan is recomputed only when the cutoff changes. The -1 set in prepare forces it once.
    if (fc != cutCache)
    {
        lowPass.g = std::tan(kPi * fc / sampleRate);
        cutCache = fc;
    }
    // For example, with reso 1 Raw gives k 0.1, and Fat at amount 1 gives k 0.86.
    lowPass.k = 2.0 - 1.9 * double(growlReso) * m;
    lowPass.a = 1.0 / ((lowPass.g + lowPass.k) * lowPass.g + 1.0);
    const double lp = lowPass.tickFlushed(o).lp;

    const double shaped = shaper.process(lp, 0.85 * a);
    lastOut = shaped;

    // From amount 0.5 upward the output follows holdEnv alone, so the growl is silent between
    // holds.
    const double G = std::min(2.0 * a, 1.0);
    const double norm = fat ? 1.0 : 1.0 / (0.6 * a * a + 1.0);
    return (G * holdEnv + 1.0 - G) * norm * shaped / kInputScale;
}

void Growl::processChunk(const float* in, float* out, int m, int i0) noexcept
{
    if (on > 0.0 || mix > 0.0)
    {
        updateHoldCoeff();
        for (int j = 0; j < m; ++j)
        {
            while (holdNext < holdCount && holds[holdNext].offset <= i0 + j)
            {
                // When several holds share a sample, the last one's time wins.
                holdTime = holds[holdNext++].seconds;
                updateHoldCoeff();
                holdEnv = 1.0;
            }
            const double x = double(in[j]);
            if (mix == 1.0 && amount == target)
            {
                // Both paths round the sample through float, so moving between them changes no
                // value.
                out[j] = float(double(out[j]) + double(float(growlSample(x))));
            }
            else
            {
                amount += (target - amount) * amountCoeff;
                if (std::fabs(target - amount) < 0.000001) amount = target;
                mix = on > mix ? std::min(mix + mixStep, on) : std::max(mix - mixStep, on);
                const double wet = double(float(growlSample(x)));
                out[j] = float(double(out[j]) + x * (1.0 - mix) + mix * wet);
            }
        }
        // A ramp that has gone fully dry clears the states, so re-enabling starts from silence.
        if (mix <= 0.0) reset();
    }
    else
    {
        for (int j = 0; j < m; ++j) out[j] += in[j];
        while (holdNext < holdCount && holds[holdNext].offset < i0 + m) holdTime = holds[holdNext++].seconds;
        holdEnv = 0.0;
        lastOut = 0.0;
    }
}

void Growl::endBlock(int n) noexcept
{
    // Re-openings at or past the block's end belong to notes the engine starts in later blocks.
    int kept = 0;
    for (int i = holdNext; i < holdCount; ++i)
    {
        Hold h = holds[i];
        h.offset = std::max(h.offset - std::max(n, 0), 0);
        holds[kept++] = h;
    }
    holdCount = kept;
    holdNext = 0;
}

} // namespace aytumbo
