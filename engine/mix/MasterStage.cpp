/*
 * Finishes each output block in place: a per-channel one-pole DC blocker, then one peak-limiter
 * gain shared by both channels, with a separate static soft clip for single channels. Filter
 * memory and limiter gain persist in the struct between calls, and the coefficients are rebuilt
 * only when the rate changes.
 */
#include "engine/mix/MasterStage.h"

#include "engine/dsp/Dsp.h"
#include "engine/dsp/SampleRate.h"

#include <algorithm>
#include <cmath>

namespace aytumbo
{

void MasterStage::reset() noexcept
{
    for (double& d : dcState) d = 0.0;
}

void MasterStage::process(float* left, float* right, int n, double sampleRate) noexcept
{
    const double sr = validRate(sampleRate);
    // coefficientRate starts at 0, so the first call always computes the coefficients.
    if (!(sr == coefficientRate))
    {
        coefficientRate = sr;
        // Pole for a 5 Hz corner: at 48 kHz, exp(-2π·5/48000) ≈ 0.99935.
        dcPole = std::exp(-kTwoPi * 5.0 / sr);
        releaseFactor = float(std::exp(-1.0 / (sr * 0.15)));
    }
    const double a = dcPole;
    const float release = releaseFactor;
    const bool stereo = right != nullptr;

    double xl = dcState[0], xr = dcState[1], yl = dcState[2], yr = dcState[3];
    float gain = masterGain;

    // Silence in, the filter at rest (outputs +0) and the limiter open: every output is +0 and
    // only the filter's last input moves.
    const auto restingZero = [](double y) { return y == 0.0 && !std::signbit(y); };
    if (gain == 1.0f && xl == 0.0 && restingZero(yl) && allZero(left, n) &&
        (!stereo || (xr == 0.0 && restingZero(yr) && allZero(right, n))) && n > 0)
    {
        // The last input may be -0, so storing it keeps the filter memory as the full loop would
        // leave it.
        dcState[0] = double(left[n - 1]);
        std::fill_n(left, n, 0.0f);
        if (stereo)
        {
            dcState[1] = double(right[n - 1]);
            std::fill_n(right, n, 0.0f);
        }
        return;
    }

    for (int k = 0; k < n; ++k)
    {
        float l = left[k];
        float r = stereo ? right[k] : 0.0f;
        // A non-finite sample silences the pair before it can reach the filter memory.
        if (!std::isfinite(l) || !std::isfinite(r)) l = r = 0.0f;

        // y[n] = x[n] - x[n-1] + a·y[n-1], zero gain at DC.
        const double ol = double(l) - xl + a * yl;
        xl = double(l);
        yl = ol;
        l = float(ol);
        if (stereo)
        {
            const double orr = double(r) - xr + a * yr;
            xr = double(r);
            yr = orr;
            r = float(orr);
        }

        const float peakValue = std::max(std::fabs(l), std::fabs(r));
        const float target = peakValue > 0.89f ? 0.89f / peakValue : 1.0f;
        // Attack is instant: with a peak of 1.78 the target is 0.5 and the gain drops to it at
        // once. Otherwise the gain rises toward the target, closing the gap by a factor of
        // `release` each sample.
        gain = gain > target ? target : target - (target - gain) * release;

        left[k] = l * gain;
        if (stereo) right[k] = r * gain;
    }

    dcState[0] = xl;
    dcState[1] = xr;
    dcState[2] = yl;
    dcState[3] = yr;
    masterGain = gain;
}

void MasterStage::softClip(float* x, int n) noexcept
{
    if (!anyNotBelow(x, n, 0.8f)) return; // nothing to clip
    for (int k = 0; k < n; ++k)
    {
        const float v = x[k];
        const float m = std::fabs(v);
        if (m < 0.8f) continue;
        // m = 1.0 gives 0.8 + 0.2·tanh(1) ≈ 0.952, and the output tends to 1 without reaching it.
        const float clipped = 0.8f + 0.2f * std::tanh((m - 0.8f) / 0.2f);
        x[k] = v < 0.0f ? -clipped : clipped;
    }
}

} // namespace aytumbo
