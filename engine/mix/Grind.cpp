#include "engine/mix/Grind.h"

#include "engine/dsp/Dsp.h"
#include "engine/dsp/Finite.h"
#include "engine/dsp/SampleRate.h"

#include <algorithm>
#include <cmath>

namespace aytumbo
{

namespace
{
// The stage works on a tenth of the signal so that full scale sits near the Shaper's clip level.
constexpr double kInputScale = 0.1;

// The saturation before the Shaper, at amount e.
inline double saturate(float in, double e) noexcept
{
    const double x = finiteOr(in, 0.0); // keeps the tone filter finite
    const double h = kInputScale * x;
    const double s = tanhPade(h * (3.0 * e + 1.0) / 0.3);
    return (1.0 - e) * h + 0.3 * e * s;
}

// The tone filter after the Shaper. `c` is its pole at full amount.
inline float toneFilter(double r, double e, double c, double& low) noexcept
{
    low += (r - low) * (1.0 - c * e);
    if (std::fabs(low) < 1e-30) low = 0.0;
    return float(low / kInputScale / (1.0 + 0.8 * e));
}

// saturate of a left and a right sample, side by side.
inline Double2 saturate2(float inL, float inR, double e) noexcept
{
    const Double2 x{finiteOr(inL, 0.0), finiteOr(inR, 0.0)};
    const Double2 h = kInputScale * x;
    const Double2 s = tanhPade2(h * (3.0 * e + 1.0) / 0.3);
    return (1.0 - e) * h + 0.3 * e * s;
}

// toneFilter's memory update for a left and a right sample, side by side, without the flush of
// tiny values.
inline void toneStep2(Double2 r, double e, double c, Double2& low) noexcept
{
    low += (r - low) * (1.0 - c * e);
}

// toneFilter's output from the memory, before its rounding to float.
inline Double2 toneOut2(Double2 low, double e) noexcept
{
    return low / kInputScale / (1.0 + 0.8 * e);
}

// One sample of one channel at amount e.
inline float grindSample(float in, double e, double c, Shaper& shaper, double& low) noexcept
{
    const double r = shaper.process(saturate(in, e), 0.6 * e * std::sqrt(e));
    return toneFilter(r, e, c, low);
}
} // namespace

void Grind::prepare(double rate) noexcept
{
    sampleRate = validRate(rate);
    shaperLeft.reset();
    shaperRight.reset();
    lowLeft = lowRight = 0.0;
    smoothedAmount = 0.0;
}

void Grind::setTargets(float grind, float tone) noexcept
{
    grindTarget = clampedOr(grind, 0.0f, 1.0f, 0.0f);
    toneTarget = clampedOr(tone, 0.0f, 1.0f, 0.0f);
}

void Grind::process(float* left, float* right, int n) noexcept
{
    if (grindTarget <= 0.0f && smoothedAmount < 0.0001)
    {
        smoothedAmount = 0.0;
        return;
    }
    if (left == nullptr || n <= 0) return;

    // Tone 0 darkens toward 700 Hz, tone 1 toward 19.6 kHz (worked out again when the tone or the
    // rate moves).
    if (!(toneTarget == poleTone && sampleRate == poleRate))
    {
        poleTone = toneTarget;
        poleRate = sampleRate;
        tonePole = std::exp(-kTwoPi * 700.0 * std::pow(28.0, double(toneTarget)) / sampleRate);
    }
    const double c = tonePole;
    const double target = double(grindTarget);
    const double step = (target - smoothedAmount) / double(std::max(n, 1));
    double e = smoothedAmount;
    double lowL = lowLeft, lowR = lowRight;

    if (right == nullptr)
    {
        for (int i = 0; i < n; ++i)
        {
            e += step;
            left[i] = grindSample(left[i], e, c, shaperLeft, lowL);
        }
    }
    else
    {
        // Both channels through their Shapers side by side, in chunks: the saturation first,
        // then the pair of Shapers, then the tone filters. Each sample sees the same operations
        // as grindSample would apply to it.
        // The saturation and the tone filters also run both channels side by side, in vector
        // slots, each doing the scalar arithmetic; the strength is worked out again only when
        // the amount moves.
        constexpr int kChunk = 64;
        double amount[kChunk], strength[kChunk], inL[kChunk], inR[kChunk], outL[kChunk], outR[kChunk];
        double strengthOf = -1.0, lastStrength = 0.0;
        Double2 low{lowL, lowR};
        for (int done = 0; done < n; done += kChunk)
        {
            const int m = std::min(kChunk, n - done);
            for (int i = 0; i < m; ++i)
            {
                e += step;
                amount[i] = e;
                if (e != strengthOf)
                {
                    strengthOf = e;
                    lastStrength = 0.6 * e * std::sqrt(e);
                }
                strength[i] = lastStrength;
                const Double2 y = saturate2(left[done + i], right[done + i], e);
                inL[i] = y[0];
                inR[i] = y[1];
            }
            Shaper::processPair(shaperLeft, shaperRight, inL, inR, strength, outL, outR, m);
            // The tone filters first without the flush of tiny memories, which would lengthen
            // each step's chain of dependent operations, and their outputs in the same loop, so
            // the divisions overlap that chain. While no memory falls below the flush level the
            // flush changes nothing; if one does, the chunk runs again with it and writes its
            // outputs again.
            const Double2 lowStart = low;
            Int64x2 tiny{};
            for (int i = 0; i < m; ++i)
            {
                toneStep2(Double2{outL[i], outR[i]}, amount[i], c, low);
                tiny |= abs2(low) < 1e-30;
                const Double2 y = toneOut2(low, amount[i]);
                left[done + i] = float(y[0]);
                right[done + i] = float(y[1]);
            }
            if (any(tiny))
            {
                low = lowStart;
                for (int i = 0; i < m; ++i)
                {
                    toneStep2(Double2{outL[i], outR[i]}, amount[i], c, low);
                    low = select(abs2(low) < 1e-30, Double2{}, low);
                    const Double2 y = toneOut2(low, amount[i]);
                    left[done + i] = float(y[0]);
                    right[done + i] = float(y[1]);
                }
            }
        }
        lowL = low[0];
        lowR = low[1];
    }

    lowLeft = lowL;
    lowRight = lowR;
    smoothedAmount = target;
}

} // namespace aytumbo
