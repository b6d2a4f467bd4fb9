#include "library/analysis/MaterialMutation.h"

#include "engine/dsp/Dsp.h"
#include "engine/dsp/Finite.h"

#include <algorithm>
#include <cmath>

namespace aytumbo
{

namespace
{
// How a kind leans: spread of the ratios (times the amount), tilt of the amplitudes from low to
// high partials, and biases of the decays and of the damping and hardness knobs.
struct KindShape
{
    double spread, tilt, decayBias, dampingBias, hardnessBias;
};

constexpr KindShape kShapes[7] = {
    {0.18, 0.0, 0.0, 0.0, 0.0},   // Any
    {0.18, 0.8, 0.0, 0.0, 0.15},  // Brighter
    {0.18, -0.8, 0.0, 0.0, -0.4}, // Darker
    {0.18, 0.0, -0.9, 0.3, 0.0},  // Shorter
    {0.18, 0.0, 0.9, -0.2, 0.0},  // Longer
    {0.45, 0.0, 0.0, 0.0, 0.0},   // Weirder
    {0.04, 0.0, 0.0, 0.0, 0.0},   // Cleaner
};

// Weirder's leaps: sqrt 2, the golden ratio, 1 / sqrt 2, e, a semitone.
constexpr double kLeaps[5] = {1.4142, 1.618, 0.7071, 2.7183, 1.0595};

// The mutation's own random stream, so a seed gives the same mutation on every machine: a 32-bit
// linear congruential generator started from a scrambled seed, read as 24-bit fractions.
class MutationRandom
{
public:
    explicit MutationRandom(uint32_t seed) noexcept : state(seed * 0x9E3779B1u + 0x9E3779B9u) {}

    double unit() noexcept { return lcgUnit(lcgNext(state)); } // 0..1 (1 excluded)
    double signedUnit() noexcept { return 2.0 * unit() - 1.0; }
    bool chance(double c) noexcept { return unit() < c; }

private:
    uint32_t state;
};

// Worked on in double, so a huge ratio from a file cannot overflow before the result is sanitised.
struct Partial
{
    double ratio, decayMul, amp;
};

// Moves a ratio toward its nearest whole number (fully at e = 1), geometrically. A ratio below
// 0.5 moves toward 1: there is no whole ratio below it to move to.
double towardWhole(double ratio, double e) noexcept
{
    const double whole = std::max(std::round(ratio), 1.0);
    return std::exp(e * std::log(whole) + (1.0 - e) * std::log(ratio));
}

void mutatePartials(Partial (&p)[kMetalModes], MutationRandom& rng, double e, int kind) noexcept
{
    const KindShape& k = kShapes[kind];
    for (int j = 0; j < kMetalModes; ++j)
    {
        if (j >= 1) p[j].ratio *= std::exp(k.spread * e * rng.signedUnit() * (0.5 + j / 24.0));
        if (kind == kMutateCleaner && j >= 1) p[j].ratio = towardWhole(p[j].ratio, e);
        p[j].decayMul = std::clamp(p[j].decayMul * std::exp(e * (0.6 * rng.signedUnit() + k.decayBias)), 0.03, 1.5);
        const double tilt = (j / 11.0 - 0.3) * k.tilt;
        p[j].amp = std::clamp(p[j].amp * std::exp(e * (tilt + 0.7 * rng.signedUnit())), 0.0, 1.0);
    }
}

// 1 to 4 partials (more with the amount) leap by a fixed interval and get louder.
void leapPartials(Partial (&p)[kMetalModes], MutationRandom& rng, double e) noexcept
{
    const int times = 1 + int(std::floor(3.0 * e));
    for (int i = 0; i < times; ++i)
    {
        const int k = 1 + int(std::floor(11.0 * rng.unit()));
        const int m = int(std::floor(5.0 * rng.unit()));
        p[k].ratio *= kLeaps[m];
        p[k].amp = std::max(p[k].amp, 0.4 + 0.5 * rng.unit());
    }
}

// Partials 1..11 rising by at least 0.3 % each above partial 0 at ratio 1, the loudest at 1.
// Partial 0 takes ratio 1 before the others are spaced from it: a material read from a file
// may start elsewhere (Bell starts at 0.5), and spacing from there could leave a partial at or
// below the one at 1.
MetalMaterial ordered(Partial (&p)[kMetalModes], const MetalMaterial& source) noexcept
{
    p[0].ratio = 1.0;
    std::stable_sort(p + 1, p + kMetalModes, [](const Partial& a, const Partial& b) { return a.ratio < b.ratio; });
    for (int i = 1; i < kMetalModes; ++i) p[i].ratio = std::max(p[i].ratio, 1.003 * p[i - 1].ratio);
    double peak = 1e-6;
    for (const Partial& q : p) peak = std::max(peak, q.amp);

    MetalMaterial m;
    for (int j = 0; j < kMetalModes; ++j)
    {
        m.ratio[j] = float(p[j].ratio);
        m.decayMul[j] = float(p[j].decayMul);
        m.amp[j] = float(p[j].amp / peak);
    }
    m.baseHz = source.baseHz;
    m.baseDecay = source.baseDecay;
    return sanitiseMaterial(m);
}

void rollKnobs(MaterialMutation& out, MutationRandom& rng, double e, int kind) noexcept
{
    const KindShape& k = kShapes[kind];
    out.damping = float(std::clamp(0.3 + 0.3 * e * rng.signedUnit() + k.dampingBias, 0.0, 1.0));
    out.position = float(std::clamp(0.5 + 0.4 * e * rng.signedUnit(), 0.02, 0.98));
    out.hardness = float(std::clamp(0.8 + 0.3 * e * rng.signedUnit() + k.hardnessBias, 0.0, 1.0));
    if (kind == kMutateCleaner) return;

    const bool weird = kind == kMutateWeirder;
    if (rng.chance(0.35 * e + (weird ? 0.3 : 0.0))) out.drop = float(2.0 + 12.0 * e * rng.unit());
    if (rng.chance(0.3 * e + (weird ? 0.3 : 0.0))) out.rattle = float(0.3 + 0.6 * rng.unit());
    if (rng.chance(0.3 * e + (weird ? 0.35 : 0.0))) out.drive = float(0.2 + 0.7 * e * rng.unit());
    if (!weird) return;
    if (rng.chance(0.6))
    {
        out.ring = float(0.25 + 0.5 * rng.unit());
        const double u = rng.unit();
        out.ringHz = float(80.0 + 1400.0 * u * rng.unit());
    }
    if (rng.chance(0.5)) out.pitchRatio = float(std::pow(2.0, (-12.0 + std::floor(25.0 * rng.unit())) / 12.0));
}
} // namespace

MaterialMutation mutateMaterial(const MetalMaterial& source, uint32_t seed, float amount, int kind)
{
    const double e = clampedOr(double(amount), 0.0, 1.0, 0.0);
    if (kind < kMutateBrighter || kind > kMutateCleaner) kind = kMutateAny;

    // A material read from a file may hold anything; mutate what the METAL lane would play.
    const MetalMaterial clean = sanitiseMaterial(source);
    Partial p[kMetalModes];
    for (int j = 0; j < kMetalModes; ++j) p[j] = {clean.ratio[j], clean.decayMul[j], clean.amp[j]};

    MutationRandom rng(seed);
    mutatePartials(p, rng, e, kind);
    if (kind == kMutateWeirder) leapPartials(p, rng, e);

    MaterialMutation out;
    out.material = ordered(p, clean);
    rollKnobs(out, rng, e, kind);
    return out;
}

} // namespace aytumbo
