/*
 * Builds the modal tables of METAL materials: four fixed tables, a seeded random Scrap, and a
 * repair step for any material. makeMaterial sets every amplitude to 1, then either extends a
 * built-in ratio list or fills the ratios and decays from makeScrap. sanitiseMaterial replaces
 * non-finite values with Bar's and clamps the rest.
 */
#include "engine/metal/MetalMaterial.h"

#include "engine/dsp/Dsp.h"
#include "engine/dsp/Finite.h"

#include <algorithm>
#include <cmath>

namespace aytumbo
{

namespace
{
// Ratio entries past count are zero in the table and are never read.
struct BuiltIn
{
    float ratios[kMetalModes];
    int count;      // listed ratios; the rest continue at x1.37 each
    float exponent; // decayMul[j] = (1 / (j + 1))^exponent
};

// Bar, Plate, Pipe, Bell.
constexpr BuiltIn kBuiltIns[4] = {
    {{1.0f, 2.756f, 5.404f, 8.933f, 13.34f, 18.64f, 24.81f, 31.87f}, 8, 0.35f},
    {{1.0f, 1.594f, 2.136f, 2.296f, 2.653f, 2.918f, 3.156f, 3.5f, 3.74f, 4.06f, 4.57f, 5.13f}, 12, 0.25f},
    {{1.0f, 2.32f, 4.25f, 6.63f, 9.38f, 12.48f, 15.9f, 19.6f}, 8, 0.15f},
    {{0.5f, 1.0f, 1.183f, 1.506f, 2.0f, 2.514f, 2.662f, 3.011f, 4.166f, 5.433f, 6.796f, 8.215f}, 12, 0.1f},
};

// Scrap: each mode 1.18..2.08 times the one below, decays 0.25..1, from a seeded LCG read in
// single precision so the same seed gives the same material everywhere.
void makeScrap(MetalMaterial& m, uint32_t seed) noexcept
{
    uint32_t s = scrapState(seed);
    // The top 24 bits scaled by 2^-24 give a value in [0, 1) that a float holds exactly.
    auto draw = [&s]() noexcept { return float(lcgNext(s) >> 8) * (1.0f / 16777216.0f); };
    m.ratio[0] = 1.0f;
    // A draw of 0.5 gives a factor of 1.63; every factor is at least 1.18, so the ratios rise
    // strictly.
    for (int i = 1; i < kMetalModes; ++i) m.ratio[i] = m.ratio[i - 1] * (1.18f + 0.9f * draw());
    // Two draws are discarded; removing them would shift every seed's decay values.
    draw();
    draw();
    m.decayMul[0] = 1.0f;
    for (int i = 1; i < kMetalModes; ++i) m.decayMul[i] = 0.25f + 0.75f * draw();
}

} // namespace

MetalMaterial makeMaterial(int type, uint32_t seed) noexcept
{
    MetalMaterial m;
    for (float& a : m.amp) a = 1.0f;
    // Any type outside 0..3, Scrap (4) and Yours (5) included, builds Scrap here.
    if (type < 0 || type > 3)
    {
        makeScrap(m, seed);
        return m;
    }
    const BuiltIn& b = kBuiltIns[type];
    for (int i = 0; i < kMetalModes; ++i)
    {
        // Bar lists 8 ratios, so mode 8 is 31.87 x 1.37 = 43.66 and each mode after it is 1.37
        // times the last.
        m.ratio[i] = i < b.count ? b.ratios[i] : m.ratio[i - 1] * 1.37f;
        // Bar's exponent 0.35 gives mode 1 (i = 1) a factor of 2^-0.35, about 0.785.
        m.decayMul[i] = std::pow(1.0f / float(i + 1), b.exponent);
    }
    return m;
}

MetalMaterial sanitiseMaterial(const MetalMaterial& m) noexcept
{
    // The seed only matters for Scrap. Bar's baseHz and baseDecay are 0, so non-finite base values
    // become 0.
    const MetalMaterial bar = makeMaterial(kMaterialBar, 1);
    MetalMaterial out;
    for (int i = 0; i < kMetalModes; ++i)
    {
        out.ratio[i] = std::max(finiteOr(m.ratio[i], bar.ratio[i]), 1e-3f);
        out.decayMul[i] = std::max(finiteOr(m.decayMul[i], bar.decayMul[i]), 0.0f);
        out.amp[i] = std::clamp(finiteOr(m.amp[i], bar.amp[i]), 0.0f, 1.0f);
    }
    out.baseHz = finiteOr(m.baseHz, bar.baseHz);
    out.baseDecay = finiteOr(m.baseDecay, bar.baseDecay);
    return out;
}

} // namespace aytumbo
