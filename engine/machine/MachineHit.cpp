#include "engine/machine/MachineHit.h"

#include "engine/waves/MaterialWaves.h"
#include "engine/waves/WaveBank.h"
#include "engine/dsp/Finite.h"

#include <algorithm>
#include <cmath>

namespace aytumbo
{

namespace
{

// A choice or integer parameter as an index: truncated toward zero, clamped, NaN as lo.
int choiceIndex(float v, int lo, int hi) noexcept
{
    if (!(v > float(lo))) return lo;
    if (v >= float(hi)) return hi;
    return int(v);
}
} // namespace

MachineHit buildMachineHit(const MachineKnobs& knobs, const CornerWeights& weights, int note, uint32_t seed,
                           const float* bankWaves, const float* families, const float* fileFrames,
                           int fileFrameCount) noexcept
{
    MachineHit h;
    const float mats[4] = {knobs.m_mat_a, knobs.m_mat_b, knobs.m_mat_c, knobs.m_mat_d};
    for (int k = 0; k < 4; ++k) h.mat[k] = choiceIndex(mats[k], 0, kMachineLastMaterial);

    // The voice blends the corners from the position; for a corner it is exactly 0 or 1.
    h.x = float(weights.w[1] + weights.w[3]);
    h.y = float(weights.w[2] + weights.w[3]);

    const int w = choiceIndex(knobs.m_wave, 0, kNoiseWaveIndex);
    const double s = std::clamp(finiteOr(knobs.m_scan, 0.0), -1.0, 1.0);
    // A negative scan runs backwards: from the last frame toward (1 + s) of the way.
    const double sPos = s >= 0.0 ? s : s + 1.0;

    if (w >= kNoiseWaveIndex && fileFrames != nullptr && fileFrameCount > 0)
    {
        const double last = double(fileFrameCount - 1);
        h.fileFrames = fileFrames;
        h.fileFrameCount = fileFrameCount;
        h.scanFrom = float(s >= 0.0 ? 0.0 : last);
        h.scanTo = float(sPos * last);
    }
    else if (bankWaves != nullptr)
    {
        // No loaded frames: the bank waves serve as the sequence, "m_wave" 95 reading as 94.
        const int g = std::min(w, kBankWaveCount - 1);
        const double last = double(kBankWaveCount - 1);
        h.fileFrames = bankWaves;
        h.fileFrameCount = kBankWaveCount;
        h.scanFrom = float(g);
        h.scanTo = float(std::clamp(16.0 * s + g, 0.0, last));
    }

    if (families != nullptr)
    {
        h.bank = families;
        h.bankFrames = kMaterialFrameCount;
        h.bankScanFrom = float(s >= 0.0 ? 0.0 : double(kMaterialFrameCount - 1));
        h.bankScanTo = float(double(kMaterialFrameCount - 1) * sPos);
    }

    h.spread = float(finiteOr(knobs.m_spread, 0.0));
    h.fold = float(finiteOr(knobs.m_fold, 0.0));
    const double tune = std::clamp(finiteOr(knobs.m_tune, 0.0), -36.0, 36.0);
    h.hz = float(220.0 * std::pow(2.0, (tune + double(note) - 60.0) / 12.0));
    h.attack = float(finiteOr(knobs.m_attack, 0.0));
    h.decay = float(finiteOr(knobs.m_decay, 0.35));
    h.tone = float(finiteOr(knobs.m_tone, 0.55));
    h.rate = float(finiteOr(knobs.m_rate, 0.5));
    h.sweep = float(finiteOr(knobs.m_sweep, 0.0));
    h.level = float(finiteOr(knobs.m_level, 0.6));
    h.seed = seed;
    return h;
}

} // namespace aytumbo
