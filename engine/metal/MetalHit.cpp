/*
 * Fills a MetalHit from the raw METAL parameter values, the caller's corner weights and a note.
 * Integer and choice values go through paramInt, most knobs are copied as they are, and the loaded
 * sound is attached only when it is selected and has a share above zero.
 */
#include "engine/metal/MetalHit.h"

#include "engine/dsp/Finite.h"

#include <algorithm>
#include <cmath>

namespace aytumbo
{

namespace
{
// int(v) of a parameter value; a non-finite value reads as 0.
int paramInt(float v) noexcept
{
    // The clamp keeps the cast to int in range: 3.7 gives 3 and 1e9 gives 1000000.
    return int(clampedOr(v, -1.0e6f, 1.0e6f, 0.0f));
}
} // namespace

MetalHit buildMetalHit(const MetalKnobs& p, const CornerWeights& weights, int note,
                       const MetalMaterial* yours, const float* playable, int playableLength) noexcept
{
    MetalHit h;
    const float mats[4] = {p.mat_a, p.mat_b, p.mat_c, p.mat_d};
    // Values above 5 become Yours; negative values pass through unchanged.
    for (int k = 0; k < 4; ++k) h.mat[k] = std::min(paramInt(mats[k]), int(kMaterialYours));

    // Bilinear weights give back the position they came from: x = wB + wD, y = wC + wD.
    h.x = float(weights.w[1] + weights.w[3]);
    // Weights 0.12, 0.18, 0.28, 0.42 give x = 0.18 + 0.42 = 0.6 and y = 0.28 + 0.42 = 0.7.
    h.y = float(weights.w[2] + weights.w[3]);
    h.seed = paramInt(p.seed);
    h.yours = yours;
    // With tune 0, note 72 gives 220 Hz and note 84 gives 440 Hz.
    h.hz = float(220.0 * std::exp2((double(p.tune) + note - 72.0) / 12.0));
    h.decay = p.decay;
    h.damping = p.damping;
    h.position = p.position;
    h.brightness = p.brightness;
    h.drop = p.drop;
    h.hardness = p.hardness;
    h.noise = p.noise;
    h.noise_len = p.noise_len;
    h.rattle = p.rattle;
    h.rattle_time = p.rattle_time;
    h.ring = p.ring;
    h.ring_hz = p.ring_hz;
    h.drive = p.drive;
    h.level = p.level;

    if (playable != nullptr && playableLength > 0 && paramInt(p.source) == 1)
    {
        h.through = playable;
        h.throughLength = playableLength;
        h.throughLevel = p.through;
        h.dry = p.dry;
        // Written as !(>0) so a NaN share also counts as none.
        if (!(h.throughLevel > 0.0f) && !(h.dry > 0.0f)) h.through = nullptr;
    }
    // Keeps the length at 0 whenever no sound is attached.
    if (h.through == nullptr) h.throughLength = 0;
    return h;
}

} // namespace aytumbo
