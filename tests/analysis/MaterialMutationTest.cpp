/*
 * Tests mutateMaterial, which takes a MetalMaterial, a seed, an amount and a kind and returns a
 * MaterialMutation: a changed material plus knob values (damping, position, hardness, drop,
 * rattle, drive, ring, ringHz, pitchRatio). Most cases start from fallingPlate, so every result
 * can be reproduced, and compare whole results byte for byte or against fixed numbers.
 * expectWithinRanges is the range check that every mutation must pass, including mutations of
 * damaged sources. Other tests run the leaning kinds against kMutateAny with the same seed to show
 * each kind's direction, and count over thousands of seeds how often each knob leaves its default.
 */
#include "library/analysis/MaterialMutation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace aytumbo;

namespace
{
// Every menu kind, in order; the determinism, range and finiteness loops run over all seven of
// them.
constexpr int kAllKinds[] = {kMutateAny,    kMutateBrighter, kMutateDarker, kMutateShorter,
                             kMutateLonger, kMutateWeirder,  kMutateCleaner};

// Plate's ratios and decays with amplitudes falling from 0.9 by 0.06 a mode.
MetalMaterial fallingPlate()
{
    // Only amp, baseHz and baseDecay are overwritten below; the ratios and decays stay as the
    // preset gives them.
    MetalMaterial m = makeMaterial(kMaterialPlate, 1);
    // The amplitudes run 0.9, 0.84, 0.78 and so on, with mode 11 at 0.24, so all of them stay
    // positive and the loudest is 0.9; the amount-zero test relies on this, since normalising then
    // divides by 0.9.
    for (int j = 0; j < kMetalModes; ++j) m.amp[j] = 0.9f - 0.06f * float(j);
    // These base values are not touched by mutation, so the fixed-seed test expects them back
    // exactly.
    m.baseHz = 312.5f;
    m.baseDecay = 1.75f;
    return m;
}

// Compares the whole struct bit for bit, so the determinism tests accept only an exact repeat, not
// a near one.
bool sameBytes(const MaterialMutation& a, const MaterialMutation& b)
{
    return std::memcmp(&a, &b, sizeof(MaterialMutation)) == 0;
}

// The amplitude-weighted mean ratio works as a brightness measure: lifting the upper partials
// raises it. The divisor is the amplitude sum, which is positive here because a mutated material's
// loudest amplitude is 1.
double ampWeightedRatio(const MetalMaterial& m)
{
    double sum = 0.0, weight = 0.0;
    for (int j = 0; j < kMetalModes; ++j)
    {
        sum += m.ratio[j] * m.amp[j];
        weight += m.amp[j];
    }
    return sum / weight;
}

// The plain mean of decayMul over all modes, used to compare how long Shorter and Longer ring
// against Any.
double meanDecay(const MetalMaterial& m)
{
    double sum = 0.0;
    for (float d : m.decayMul) sum += d;
    return sum / kMetalModes;
}

void expectWithinRanges(const MaterialMutation& r)
{
    const MetalMaterial& m = r.material;
    const MetalMaterial clean = sanitiseMaterial(m);
    // Sanitising must change nothing, so the mutation's output is already in the form the lane
    // accepts.
    EXPECT_EQ(std::memcmp(&m, &clean, sizeof m), 0);
    ASSERT_EQ(m.ratio[0], 1.0f);
    float loudest = 0.0f;
    for (int j = 0; j < kMetalModes; ++j)
    {
        // Each ratio must sit at least 0.3 % above the one before it, with 1e-6 slack for float
        // rounding; for example, after 1.0 the next ratio may not fall below about 1.003.
        if (j > 0) { ASSERT_GE(m.ratio[j], 1.003f * m.ratio[j - 1] * (1.0f - 1e-6f)) << "mode " << j; }
        ASSERT_GE(m.decayMul[j], 0.03f);
        ASSERT_LE(m.decayMul[j], 1.5f);
        ASSERT_GE(m.amp[j], 0.0f);
        ASSERT_LE(m.amp[j], 1.0f);
        loudest = std::max(loudest, m.amp[j]);
    }
    // The amplitudes are normalised: the loudest must equal 1 exactly, not merely come close.
    ASSERT_EQ(loudest, 1.0f);
    ASSERT_GE(r.damping, 0.0f);
    ASSERT_LE(r.damping, 1.0f);
    ASSERT_GE(r.position, 0.02f);
    ASSERT_LE(r.position, 0.98f);
    ASSERT_GE(r.hardness, 0.0f);
    ASSERT_LE(r.hardness, 1.0f);
    // Each effect knob is either off, at exactly 0, or inside its band; a small nonzero drop such
    // as 1 fails.
    ASSERT_TRUE(r.drop == 0.0f || (r.drop >= 2.0f && r.drop <= 14.0f)) << r.drop;
    ASSERT_TRUE(r.rattle == 0.0f || (r.rattle >= 0.3f && r.rattle <= 0.9f)) << r.rattle;
    ASSERT_TRUE(r.drive == 0.0f || (r.drive >= 0.2f && r.drive <= 0.9f)) << r.drive;
    ASSERT_TRUE(r.ring == 0.0f || (r.ring >= 0.25f && r.ring <= 0.75f)) << r.ring;
    ASSERT_GE(r.ringHz, 80.0f);
    ASSERT_LE(r.ringHz, 1480.0f);
    // pitchRatio must be 2^(k/12) for a whole k in -12..12. For example, 1.498307 in the fixed
    // cases gives 12 * log2(1.498307) = 7.000, which is 7 semitones.
    const double semitones = 12.0 * std::log2(double(r.pitchRatio));
    ASSERT_NEAR(semitones, std::round(semitones), 1e-4);
    ASSERT_LE(std::fabs(semitones), 12.0 + 1e-4);
}
} // namespace

// Expected values worked out separately from the definition of the mutation, in double precision.
TEST(MaterialMutation, FixedSeedsGiveTheWorkedOutValues)
{
    // There is one row per kind 0..6 with varied seeds and amounts; only the three modes named in
    // each trailing comment are checked.
    struct Case
    {
        uint32_t seed;
        float amount;
        int kind;
        float ratio[3];    // modes 1, 5, 11
        float decayMul[3]; // modes 0, 4, 11
        float amp[3];      // modes 0, 3, 11
        float damping, position, hardness, drop, rattle, drive, ring, ringHz, pitchRatio;
    };
    const Case cases[] = {
        {1u, 1.0f, 0, {1.503326f, 2.58601f, 6.039911f}, {0.770586f, 0.7821944f, 0.652207f},
         {1.0f, 0.8791353f, 0.4808789f}, 0.4558732f, 0.5757214f, 0.5111694f, 0.0f, 0.0f, 0.4668992f, 0.0f, 440.0f,
         1.0f},
        {7u, 0.5f, 1, {1.658531f, 2.957436f, 5.274587f}, {0.9496031f, 0.5708446f, 0.7089719f},
         {0.776592f, 0.9028217f, 0.3600094f}, 0.155185f, 0.6968735f, 1.0f, 0.0f, 0.4894784f, 0.0f, 0.0f, 440.0f,
         1.0f},
        {5u, 1.0f, 2, {1.447211f, 2.853473f, 5.62147f}, {0.8557164f, 0.3824482f, 0.5560489f},
         {1.0f, 0.5821243f, 0.1688484f}, 0.1588711f, 0.7877384f, 0.4354891f, 2.440385f, 0.7434438f, 0.0f, 0.0f,
         440.0f, 1.0f},
        {12345u, 0.75f, 3, {1.518931f, 2.707436f, 5.490996f}, {0.6446574f, 0.3649615f, 0.265182f},
         {0.6138634f, 1.0f, 0.2070087f}, 0.455516f, 0.4701869f, 0.6214502f, 5.210492f, 0.0f, 0.0f, 0.0f, 440.0f,
         1.0f},
        {2024u, 0.25f, 4, {1.596791f, 2.867686f, 5.009512f}, {1.232395f, 0.922663f, 0.7115568f},
         {1.0f, 0.7924683f, 0.2208301f}, 0.1617637f, 0.5258325f, 0.8589714f, 0.0f, 0.0f, 0.0f, 0.0f, 440.0f, 1.0f},
        {2u, 1.0f, 5, {1.344543f, 2.570199f, 6.478022f}, {0.7910397f, 0.4100637f, 0.505661f},
         {1.0f, 1.0f, 0.5137307f}, 0.2998414f, 0.7822593f, 0.7248185f, 8.229013f, 0.6624295f, 0.8719816f,
         0.4378062f, 497.7493f, 1.498307f},
        {3u, 1.0f, 6, {2.0f, 3.009f, 5.0f}, {0.8120364f, 0.9965988f, 0.3305008f}, {1.0f, 0.3731729f, 0.3770238f},
         0.3073722f, 0.6817299f, 0.6733292f, 0.0f, 0.0f, 0.0f, 0.0f, 440.0f, 1.0f},
    };
    // The tolerance is 2e-6 relative, with an absolute floor of 2e-6 below 1. For example,
    // 497.7493 allows about 0.001, and ringHz gets ten times that.
    const auto near = [](float expected) { return 2e-6 * std::max(1.0, std::fabs(double(expected))); };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed << " kind " << c.kind);
        // A fresh fallingPlate is built for each case, so no case can see another case's output.
        const MaterialMutation r = mutateMaterial(fallingPlate(), c.seed, c.amount, c.kind);
        const int ratioModes[3] = {1, 5, 11}, decayModes[3] = {0, 4, 11}, ampModes[3] = {0, 3, 11};
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(r.material.ratio[ratioModes[i]], c.ratio[i], near(c.ratio[i])) << "ratio " << ratioModes[i];
            EXPECT_NEAR(r.material.decayMul[decayModes[i]], c.decayMul[i], near(c.decayMul[i]))
                << "decayMul " << decayModes[i];
            EXPECT_NEAR(r.material.amp[ampModes[i]], c.amp[i], near(c.amp[i])) << "amp " << ampModes[i];
        }
        EXPECT_NEAR(r.damping, c.damping, near(c.damping));
        EXPECT_NEAR(r.position, c.position, near(c.position));
        EXPECT_NEAR(r.hardness, c.hardness, near(c.hardness));
        EXPECT_NEAR(r.drop, c.drop, near(c.drop));
        EXPECT_NEAR(r.rattle, c.rattle, near(c.rattle));
        EXPECT_NEAR(r.drive, c.drive, near(c.drive));
        EXPECT_NEAR(r.ring, c.ring, near(c.ring));
        // Only ringHz gets the tenfold tolerance, since its values run into the hundreds of hertz.
        EXPECT_NEAR(r.ringHz, c.ringHz, near(c.ringHz) * 10.0);
        EXPECT_NEAR(r.pitchRatio, c.pitchRatio, near(c.pitchRatio));
        // baseHz and baseDecay are not mutated at all, so they are compared with exact equality.
        EXPECT_EQ(r.material.baseHz, 312.5f);
        EXPECT_EQ(r.material.baseDecay, 1.75f);
    }
}

// The seeds 0xDEADBEEF and 0xDEADBEED differ only in bit 1, so every kind must read the seed down
// to its low bits.
TEST(MaterialMutation, SameInputsSameResultAndSeedsDiffer)
{
    for (int kind : kAllKinds)
    {
        const MaterialMutation a = mutateMaterial(fallingPlate(), 0xDEADBEEFu, 0.6f, kind);
        EXPECT_TRUE(sameBytes(a, mutateMaterial(fallingPlate(), 0xDEADBEEFu, 0.6f, kind))) << kind;
        EXPECT_FALSE(sameBytes(a, mutateMaterial(fallingPlate(), 0xDEADBEEDu, 0.6f, kind))) << kind;
    }
}

// Kind values outside the menu must give byte-identical results to kMutateAny for the same seed
// and amount.
TEST(MaterialMutation, KindsOutsideTheMenuAreAny)
{
    for (int kind : {7, -1, 1000})
        for (uint32_t seed : {1u, 99u})
            EXPECT_TRUE(sameBytes(mutateMaterial(fallingPlate(), seed, 0.8f, kind),
                                  mutateMaterial(fallingPlate(), seed, 0.8f, kMutateAny)))
                << "kind " << kind << " seed " << seed;
}

// An amount of 0, a negative amount and NaN must all act as no mutation. The ratios are kept, the
// amplitudes are rescaled so the loudest (0.9) becomes 1, the decays are only clamped, and the
// knobs take their centre values.
TEST(MaterialMutation, AmountZeroKeepsThePartialsAndCentresTheKnobs)
{
    MetalMaterial src = fallingPlate();
    // 0.01 and 2.0 lie on either side of the range, so they should come back as 0.03 and 1.5.
    src.decayMul[2] = 0.01f; // outside 0.03..1.5: clamped
    src.decayMul[7] = 2.0f;
    for (float amount : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        SCOPED_TRACE(amount);
        const MaterialMutation r = mutateMaterial(src, 4242u, amount, kMutateAny);
        for (int j = 0; j < kMetalModes; ++j)
        {
            EXPECT_EQ(r.material.ratio[j], src.ratio[j]) << j;
            // fallingPlate's loudest amplitude is 0.9, so mode 0 goes from 0.9 to 1 and mode 1
            // from 0.84 to about 0.9333.
            EXPECT_FLOAT_EQ(r.material.amp[j], src.amp[j] / 0.9f) << j;
            EXPECT_FLOAT_EQ(r.material.decayMul[j], std::clamp(src.decayMul[j], 0.03f, 1.5f)) << j;
        }
        EXPECT_FLOAT_EQ(r.damping, 0.3f);
        EXPECT_FLOAT_EQ(r.position, 0.5f);
        EXPECT_FLOAT_EQ(r.hardness, 0.8f);
        EXPECT_EQ(r.drop, 0.0f);
        EXPECT_EQ(r.rattle, 0.0f);
        EXPECT_EQ(r.drive, 0.0f);
        EXPECT_EQ(r.ring, 0.0f);
        EXPECT_EQ(r.ringHz, 440.0f);
        EXPECT_EQ(r.pitchRatio, 1.0f);
    }
}

// Five sources times seven kinds times three amounts times 200 odd seeds gives 21 000 mutations,
// and each one goes through expectWithinRanges.
TEST(MaterialMutation, EveryFieldStaysInRangeForManySeedsKindsAndSources)
{
    // This source holds a ratio below 1, a NaN, a ratio near 1e30, a negative and an infinite
    // decay, and amplitudes above 1 and below 0. Every range must still hold.
    MetalMaterial odd = fallingPlate(); // as a damaged file could hold
    odd.ratio[3] = 0.2f;
    odd.ratio[5] = std::numeric_limits<float>::quiet_NaN();
    odd.ratio[8] = 1e30f;
    odd.decayMul[1] = -4.0f;
    odd.decayMul[2] = std::numeric_limits<float>::infinity();
    odd.amp[4] = 7.0f;
    odd.amp[6] = -1.0f;
    const MetalMaterial sources[] = {makeMaterial(kMaterialBar, 1), makeMaterial(kMaterialBell, 1),
                                     makeMaterial(kMaterialScrap, 77), fallingPlate(), odd};
    for (const MetalMaterial& src : sources)
        for (int kind : kAllKinds)
            for (float amount : {0.0f, 0.37f, 1.0f})
                for (uint32_t seed = 1; seed < 400; seed += 2)
                {
                    SCOPED_TRACE(testing::Message() << "kind " << kind << " amount " << amount << " seed " << seed
                                                    << " source ratio[1] " << src.ratio[1]);
                    expectWithinRanges(mutateMaterial(src, seed, amount, kind));
                    // ASSERT failures inside the helper only leave the helper, so this check stops
                    // the loops at the first fatal failure.
                    if (testing::Test::HasFatalFailure()) return;
                }
}

TEST(MaterialMutation, RatiosNearTheFloatLimitGiveAFiniteMaterial)
{
    MetalMaterial src = fallingPlate();
    // 3.4e38 times 1.003 is above the float maximum of about 3.4028e38, so the 0.3 % spacing alone
    // would overflow. The result must still be a fixed point of sanitiseMaterial.
    src.ratio[11] = 3.4e38f;
    for (int kind : kAllKinds)
        for (uint32_t seed = 1; seed < 20; ++seed)
        {
            const MetalMaterial m = mutateMaterial(src, seed, 1.0f, kind).material;
            const MetalMaterial clean = sanitiseMaterial(m);
            EXPECT_EQ(std::memcmp(&m, &clean, sizeof m), 0) << "kind " << kind << " seed " << seed;
        }
}

// Brighter, Darker, Shorter and Longer draw the same numbers as Any, so for one seed they differ
// from it only by their leanings.
TEST(MaterialMutation, EachKindLeansItsWay)
{
    // These are sums over 500 seeds of brightness and mean decay, so the final checks compare
    // averages. The per-seed ASSERTs check orderings that must hold for every seed.
    double brighter = 0.0, darker = 0.0, any = 0.0, shorter = 0.0, longer = 0.0, anyDecay = 0.0;
    const int seeds = 500;
    for (uint32_t seed = 1; seed <= uint32_t(seeds); ++seed)
    {
        SCOPED_TRACE(seed);
        const MaterialMutation a = mutateMaterial(fallingPlate(), seed, 1.0f, kMutateAny);
        const MaterialMutation b = mutateMaterial(fallingPlate(), seed, 1.0f, kMutateBrighter);
        const MaterialMutation d = mutateMaterial(fallingPlate(), seed, 1.0f, kMutateDarker);
        const MaterialMutation s = mutateMaterial(fallingPlate(), seed, 1.0f, kMutateShorter);
        const MaterialMutation l = mutateMaterial(fallingPlate(), seed, 1.0f, kMutateLonger);
        for (int j = 0; j < kMetalModes; ++j)
        {
            // Shorter changes only decays: its ratios equal Any's exactly, each of its decays is
            // at most Any's, and each of Longer's decays is at least Any's.
            ASSERT_EQ(s.material.ratio[j], a.material.ratio[j]);
            ASSERT_LE(s.material.decayMul[j], a.material.decayMul[j]);
            ASSERT_GE(l.material.decayMul[j], a.material.decayMul[j]);
        }
        // Brighter and Darker push hardness in opposite directions from Any; Shorter and Longer do
        // the same with damping.
        ASSERT_GE(b.hardness, a.hardness);
        ASSERT_LE(d.hardness, a.hardness);
        ASSERT_GE(s.damping, a.damping);
        ASSERT_LE(l.damping, a.damping);
        any += ampWeightedRatio(a.material);
        brighter += ampWeightedRatio(b.material);
        darker += ampWeightedRatio(d.material);
        anyDecay += meanDecay(a.material);
        shorter += meanDecay(s.material);
        longer += meanDecay(l.material);
    }
    // The tilt lifts the upper partials against the lower ones (and the reverse); the decay bias
    // of -0.9 scales the decays by e^-0.9 = 0.41 where no clamp is reached.
    EXPECT_GT(brighter / any, 1.05);
    EXPECT_LT(darker / any, 0.95);
    EXPECT_NEAR(shorter / anyDecay, std::exp(-0.9), 0.05);
    EXPECT_GT(longer / anyDecay, 1.2);
}

// Even at amount 0, Weirder must move exactly one of Bar's ratios above mode 0 by one of five
// fixed factors. The other ratios must match the source within 1e-6 relative.
TEST(MaterialMutation, WeirderLeapsOnePartialAtAmountZero)
{
    const MetalMaterial bar = makeMaterial(kMaterialBar, 1);
    const double leaps[] = {1.4142, 1.618, 0.7071, 2.7183, 1.0595};
    for (uint32_t seed = 1; seed < 200; ++seed)
    {
        SCOPED_TRACE(seed);
        const MaterialMutation r = mutateMaterial(bar, seed, 0.0f, kMutateWeirder);
        // Exactly one of Bar's ratios is gone, and the new one is it times one of the leaps.
        std::vector<double> gone(bar.ratio + 1, bar.ratio + kMetalModes), added;
        // Each result ratio that matches a remaining source ratio removes that ratio from gone; an
        // unmatched one goes into added. Removing one match at a time handles duplicate ratios.
        for (int j = 1; j < kMetalModes; ++j)
        {
            const auto same = std::find_if(gone.begin(), gone.end(), [&](double g) {
                return std::fabs(g - r.material.ratio[j]) < 1e-6 * g;
            });
            if (same != gone.end())
                gone.erase(same);
            else
                added.push_back(r.material.ratio[j]);
        }
        ASSERT_EQ(gone.size(), 1u);
        ASSERT_EQ(added.size(), 1u);
        // The factor is the new ratio over the old one; for example, a ratio of 2.0 that becomes
        // 2.8284 gives 1.4142.
        const double factor = added[0] / gone[0];
        EXPECT_TRUE(std::any_of(std::begin(leaps), std::end(leaps),
                                [&](double f) { return std::fabs(factor - f) < 1e-5 * f; }))
            << "factor " << factor;
    }
}

// Over many seeds, the share of mutations that re-roll each knob is its chance.
TEST(MaterialMutation, WeirderReRollsTheKnobsFarMoreOften)
{
    struct Rates
    {
        double drop = 0, rattle = 0, drive = 0, ring = 0, pitch = 0;
    };
    const int seeds = 4000;
    // For one kind at amount 1 over 4000 seeds, this counts how often each knob leaves its default
    // (nonzero, or a pitch other than 1) and turns the counts into shares.
    auto rates = [&](int kind) {
        Rates r;
        for (uint32_t seed = 1; seed <= uint32_t(seeds); ++seed)
        {
            const MaterialMutation m = mutateMaterial(fallingPlate(), seed, 1.0f, kind);
            r.drop += m.drop != 0.0f;
            r.rattle += m.rattle != 0.0f;
            r.drive += m.drive != 0.0f;
            r.ring += m.ring != 0.0f;
            r.pitch += m.pitchRatio != 1.0f;
        }
        for (double* v : {&r.drop, &r.rattle, &r.drive, &r.ring, &r.pitch}) *v /= seeds;
        return r;
    };
    const Rates any = rates(kMutateAny), weird = rates(kMutateWeirder), clean = rates(kMutateCleaner);
    // For rates near 0.5 the standard error over 4000 draws is sqrt(0.25 / 4000), about 0.0079, so
    // 0.03 is close to four of them.
    const double tolerance = 0.03;
    EXPECT_NEAR(any.drop, 0.35, tolerance);
    EXPECT_NEAR(any.rattle, 0.3, tolerance);
    EXPECT_NEAR(any.drive, 0.3, tolerance);
    // Any never turns on ring or moves the pitch; of these kinds, only Weirder does.
    EXPECT_EQ(any.ring, 0.0);
    EXPECT_EQ(any.pitch, 0.0);
    EXPECT_NEAR(weird.drop, 0.65, tolerance);
    EXPECT_NEAR(weird.rattle, 0.6, tolerance);
    EXPECT_NEAR(weird.drive, 0.65, tolerance);
    EXPECT_NEAR(weird.ring, 0.6, tolerance);
    EXPECT_NEAR(weird.pitch, 0.5 * 24.0 / 25.0, tolerance); // one of 25 steps is no change
    // Cleaner re-rolls nothing: every knob stays at its default for every seed.
    for (double v : {clean.drop, clean.rattle, clean.drive, clean.ring, clean.pitch}) EXPECT_EQ(v, 0.0);
}

TEST(MaterialMutation, CleanerMovesRatiosToWholeNumbers)
{
    // Each ratio near enough to its whole number that a spread of 4 % cannot cross half-way.
    MetalMaterial src = fallingPlate();
    const float ratios[kMetalModes] = {1.0f, 2.1f, 2.9f, 3.05f, 5.2f, 6.1f, 6.8f, 8.1f, 9.0f, 9.9f, 11.05f, 12.0f};
    std::copy(std::begin(ratios), std::end(ratios), src.ratio);
    // Each expected value is the ratio rounded to its whole number, except mode 3: 3.05 rounds to
    // 3 but must sit 0.3 % above mode 2's 3.0, which gives 3.009.
    const float whole[kMetalModes] = {1.0f, 2.0f, 3.0f, 3.009f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f, 11.0f, 12.0f};
    for (uint32_t seed = 1; seed < 100; ++seed)
    {
        const MaterialMutation r = mutateMaterial(src, seed, 1.0f, kMutateCleaner);
        // The check holds for every seed at amount 1, so the pull to whole numbers does not depend
        // on the draw.
        for (int j = 0; j < kMetalModes; ++j) ASSERT_NEAR(r.material.ratio[j], whole[j], 1e-5) << seed << " " << j;
    }
}

// A ratio below 0.5 has no whole number below it: it moves toward 1 and everything stays finite,
// at every amount.
TEST(MaterialMutation, CleanerMovesRatiosBelowOneHalfTowardOne)
{
    MetalMaterial src = fallingPlate();
    src.ratio[0] = 0.25f; // as a file may hold; partial 0 is set to 1 first
    // 0.3 and 0.45 are both below one half and below the base ratio of 1.
    src.ratio[4] = 0.3f;
    src.ratio[9] = 0.45f;
    for (float amount : {0.0f, 0.5f, 1.0f})
        for (uint32_t seed = 1; seed < 50; ++seed)
        {
            SCOPED_TRACE(testing::Message() << "amount " << amount << " seed " << seed);
            // The low partials must move even at amount 0, whereas the amount-zero test keeps
            // ratios exactly for kMutateAny.
            const MaterialMutation r = mutateMaterial(src, seed, amount, kMutateCleaner);
            expectWithinRanges(r);
            if (testing::Test::HasFatalFailure()) return;
            // The two low partials sit just above the base, 0.3 % apart.
            EXPECT_NEAR(r.material.ratio[1], 1.003f, 1e-6);
            EXPECT_NEAR(r.material.ratio[2], 1.003f * 1.003f, 1e-6);
            if (amount == 1.0f) { EXPECT_NEAR(r.material.ratio[3], 2.0f, 1e-6); } // Plate's 1.594 and 2.136
        }
}
