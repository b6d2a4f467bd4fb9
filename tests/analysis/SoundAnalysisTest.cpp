/*
 * Tests materialFromSound, which finds the partials of a sound in a frequency band and returns a
 * MetalMaterial with a partial count and an onset time; onsetIndex is also tested. The sounds are
 * sums of decaying sines, so their frequencies, levels and decays are known. analyse fixes the
 * band at 40 Hz..12 kHz and the excerpt at 2.5 s. summedLevel and hannResponse predict each
 * partial's expected amplitude from the 4096-sample frames, hopped by 1024, that the assertions
 * assume. Unusable input must give no partial and the Bar preset.
 */
#include "DecayingSines.h"

#include "library/analysis/SoundAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace aytumbo;
using analysistest::Sine;
using analysistest::sound;

namespace
{
// The caller's band and excerpt length.
MaterialAnalysis analyse(const std::vector<float>& x, double rate)
{
    return materialFromSound(x, rate, 40.0f, 12000.0f, 2.5f);
}

bool sameMaterial(const MetalMaterial& a, const MetalMaterial& b)
{
    return std::memcmp(&a, &b, sizeof(MetalMaterial)) == 0;
}

// A material is fit for the lane when sanitiseMaterial leaves it unchanged byte for byte.
void expectFitForTheLane(const MetalMaterial& m)
{
    EXPECT_TRUE(sameMaterial(m, sanitiseMaterial(m)));
}

// Slots from `from` on continue the last partial at x1.07 with decay 0.1 and amplitude 0.
void expectPadding(const MetalMaterial& m, int from)
{
    // Reads slot from-1, so from must be at least 1. After a single partial, slot 11 sits at
    // 1.07^11, about 2.105.
    for (int j = from; j < kMetalModes; ++j)
    {
        EXPECT_NEAR(m.ratio[j], m.ratio[j - 1] * 1.07, m.ratio[j] * 1e-6) << "slot " << j;
        EXPECT_FLOAT_EQ(m.decayMul[j], 0.1f) << "slot " << j;
        EXPECT_EQ(m.amp[j], 0.0f) << "slot " << j;
    }
}

// Response of the Hann window to a sine `offset` bins from a bin centre, 1 at the centre.
double hannResponse(double offset)
{
    // At offset 0 the formula below is 0/0, so its limit of 1 is returned instead.
    if (std::fabs(offset) < 1e-9) return 1.0;
    const double x = 3.14159265358979323846 * offset;
    // This is sinc(offset) / (1 - offset²). For example, half a bin off gives (sin(π/2) / (π/2)) /
    // 0.75, about 0.8488.
    return std::sin(x) / x / (1.0 - offset * offset);
}

// Level of a sine at its nearest bin of the summed spectrum: its envelope at the centres of the
// frames that start within the first 0.15 s, times the window's response off the bin centre.
double summedLevel(const Sine& s, double rate, int frames)
{
    // Counts the frames that start within 0.15 s: at 48 kHz, floor(7200 / 1024) = 7 plus frame 0
    // gives 8, capped at the number of frames the sound has.
    const int n = std::clamp(1 + int(std::floor(0.15 * rate / 1024.0)), 1, frames);
    // The sine's position in 4096-point bins; its distance from the nearest bin centre sets the
    // window's loss.
    const double bins = s.hz * 4096.0 / rate;
    double sum = 0.0;
    for (int k = 0; k < n; ++k)
    {
        // Frame k spans samples 1024k..1024k+4095, and its centre is 1024k + 2047.5.
        const double t = (1024.0 * k + 2047.5) / rate;
        sum += s.level * (s.t60 > 0.0 ? std::pow(10.0, -3.0 * t / s.t60) : 1.0);
    }
    return sum * hannResponse(bins - std::round(bins));
}
} // namespace

TEST(SoundAnalysis, SteadySineIsOnePartialThatHardlyDecays)
{
    const MaterialAnalysis a = analyse(sound(48000.0, 1.0, {{440.0, 0.8}}), 48000.0);
    ASSERT_EQ(a.partialCount, 1);
    EXPECT_NEAR(a.material.baseHz, 440.0, 0.1);
    EXPECT_EQ(a.material.ratio[0], 1.0f);
    EXPECT_EQ(a.material.amp[0], 1.0f);
    EXPECT_EQ(a.material.decayMul[0], 1.0f);
    expectPadding(a.material, 1);
    EXPECT_NEAR(a.material.ratio[11], std::pow(1.07, 11), 1e-4);
    EXPECT_FLOAT_EQ(a.material.baseDecay, 5.0f); // twice the 2.5 s analysed
    EXPECT_EQ(a.onsetSeconds, 0.0f);
}

TEST(SoundAnalysis, SineFallingSixtyDecibelsASecondDecaysInAboutOneSecond)
{
    for (double rate : {44100.0, 48000.0, 96000.0})
        for (double hz : {220.0, 3000.0})
        {
            SCOPED_TRACE(testing::Message() << rate << " Hz rate, " << hz << " Hz sine");
            // At 60 dB a second, the 2.5 s sound falls 150 dB within the excerpt. The frequency
            // tolerance is 2 % of one bin at each rate.
            const MaterialAnalysis a = analyse(sound(rate, 2.5, {{hz, 0.9, 1.0}}), rate);
            ASSERT_EQ(a.partialCount, 1);
            EXPECT_NEAR(a.material.baseDecay, 1.0, 0.02);
            EXPECT_NEAR(a.material.baseHz, hz, 0.02 * rate / 4096.0);
        }
}

TEST(SoundAnalysis, FindsThePartialsOfDecayingSinesWithTheirLevelsAndDecays)
{
    struct Case
    {
        double rate;
        std::vector<Sine> sines; // lowest first; the longest decay is the base decay
    };
    const Case cases[] = {
        {48000.0, {{300.0, 1.0, 2.0}, {757.0, 0.5, 1.0}, {1634.0, 0.25, 0.5}}},
        {44100.0, {{180.0, 1.0, 1.5}, {523.0, 0.7, 3.0}, {2200.0, 0.4, 0.8}, {6100.0, 0.3, 0.4}}},
        {96000.0, {{1000.0, 0.6, 1.2}, {2710.0, 1.0, 2.5}, {5400.0, 0.5, 0.6}, {11000.0, 0.2, 0.3}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate);
        const std::vector<float> x = sound(c.rate, 2.5, c.sines);
        const MaterialAnalysis a = analyse(x, c.rate);
        const int count = int(c.sines.size());
        ASSERT_EQ(a.partialCount, count);
        const MetalMaterial& m = a.material;

        // Counts whole 4096-sample frames hopped by 1024: at 48 kHz, 2.5 s is 120 000 samples, and
        // (120 000 - 4096) / 1024 + 1 = 114.
        const int frames = (int(x.size()) - 4096) / 1024 + 1;
        double maxT = 0.0, maxLevel = 0.0;
        for (const Sine& s : c.sines)
        {
            maxT = std::max(maxT, s.t60);
            maxLevel = std::max(maxLevel, summedLevel(s, c.rate, frames));
        }
        EXPECT_NEAR(m.baseHz, c.sines[0].hz, 0.03 * c.rate / 4096.0);
        EXPECT_NEAR(m.baseDecay, maxT, 0.03 * maxT);
        for (int j = 0; j < count; ++j)
        {
            const Sine& s = c.sines[size_t(j)];
            EXPECT_NEAR(m.ratio[j], s.hz / c.sines[0].hz, 0.002 * s.hz / c.sines[0].hz) << "partial " << j;
            // decayMul is each partial's t60 over the longest t60; in the first case 0.5 / 2.0
            // gives 0.25.
            EXPECT_NEAR(m.decayMul[j], s.t60 / maxT, 0.04 * s.t60 / maxT) << "partial " << j;
            // Within a few per cent: a fast decay within one frame's window is not modelled.
            const double amp = std::sqrt(summedLevel(s, c.rate, frames) / maxLevel);
            // The expected amplitude is the square root of the level ratio, so a partial with a
            // quarter of the top summed level expects 0.5.
            EXPECT_NEAR(m.amp[j], amp, 0.025 * amp) << "partial " << j;
        }
        expectPadding(m, count);
        expectFitForTheLane(m);
    }
}

TEST(SoundAnalysis, OnlyPartialsBetweenFortyHertzAndTwelveKilohertzCount)
{
    struct Case
    {
        std::vector<Sine> sines;
        int partials;
        double baseHz;
    };
    // 20 Hz and 13 kHz lie outside the band and give no partial. Adding a 1 kHz sine at half level
    // makes that sine the only partial and the base.
    const Case cases[] = {
        {{{20.0, 1.0}}, 0, 0.0},
        {{{13000.0, 1.0}}, 0, 0.0},
        {{{20.0, 1.0}, {13000.0, 1.0}}, 0, 0.0},
        {{{20.0, 1.0}, {1000.0, 0.5}, {13000.0, 1.0}}, 1, 1000.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.sines.size() << " sines, first " << c.sines[0].hz << " Hz");
        const MaterialAnalysis a = analyse(sound(48000.0, 1.0, c.sines), 48000.0);
        EXPECT_EQ(a.partialCount, c.partials);
        // With no partial, the material must be exactly the Bar preset.
        if (c.partials == 0) { EXPECT_TRUE(sameMaterial(a.material, makeMaterial(kMaterialBar, 1))); }
        else { EXPECT_NEAR(a.material.baseHz, c.baseHz, 0.5); }
    }
}

TEST(SoundAnalysis, AnalysesFromALateOnset)
{
    const std::vector<Sine> bell = {{523.0, 1.0, 1.5}, {1411.0, 0.4, 0.7}};
    const MaterialAnalysis direct = analyse(sound(48000.0, 2.5, bell), 48000.0);
    // Half a second of a sine at 3 % of the peak comes first.
    const MaterialAnalysis late = analyse(sound(48000.0, 2.5, bell, 0.5, 0.03), 48000.0);
    // The onset is the end of the 0.5 s lead-in: the 0.03 lead-in sine stays below 5 % of the
    // bell's peak.
    EXPECT_FLOAT_EQ(late.onsetSeconds, 0.5f);
    ASSERT_EQ(late.partialCount, 2);
    EXPECT_EQ(direct.partialCount, 2);
    EXPECT_NEAR(late.material.baseHz, direct.material.baseHz, 1e-3);
    EXPECT_NEAR(late.material.baseDecay, direct.material.baseDecay, 1e-3 * direct.material.baseDecay);
    EXPECT_NEAR(late.material.ratio[1], direct.material.ratio[1], 1e-5);
}

TEST(SoundAnalysis, PartialsWithinHalfASemitoneMergeIntoTheLouder)
{
    struct Case
    {
        double lowLevel, highLevel;
        double logApart; // natural-log distance of the two frequencies
        int partials;
        double baseHz;
    };
    const double low = 5000.0;
    // Frequencies 0.02 apart in natural log are under half a semitone (ln 2 / 24, about 0.0289),
    // so they merge and the base takes the louder one's frequency. At 0.04 apart they stay two
    // partials.
    const Case cases[] = {
        {1.0, 0.5, 0.02, 1, low},
        {0.5, 1.0, 0.02, 1, low * std::exp(0.02)},
        {1.0, 0.5, 0.04, 2, low},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "levels " << c.lowLevel << ", " << c.highLevel << " apart "
                                        << c.logApart);
        const double high = low * std::exp(c.logApart);
        const MaterialAnalysis a = analyse(sound(48000.0, 1.0, {{low, c.lowLevel}, {high, c.highLevel}}), 48000.0);
        ASSERT_EQ(a.partialCount, c.partials);
        EXPECT_NEAR(a.material.baseHz, c.baseHz, 1.0);
        if (c.partials == 2) { EXPECT_NEAR(a.material.ratio[1], high / low, 2e-4); }
    }
}

// At rates up to 24 kHz the band reaches bin 2046, whose neighbour two bins up lies past the
// spectrum: a partial there is still found.
TEST(SoundAnalysis, PartialAtTheLastBinOfTheBandIsFoundAtLowRates)
{
    for (double rate : {16000.0, 22050.0, 24000.0})
    {
        SCOPED_TRACE(rate);
        // Bin 2046 of 4096: at 24 kHz this is about 11 988.3 Hz, just inside the 12 kHz edge, and
        // at 16 kHz about 7992.2 Hz.
        const double hz = 2046.0 * rate / 4096.0;
        const MaterialAnalysis a = analyse(sound(rate, 1.0, {{hz, 0.7}}), rate);
        ASSERT_EQ(a.partialCount, 1);
        EXPECT_NEAR(a.material.baseHz, hz, 0.01 * rate / 4096.0);
    }
}

TEST(SoundAnalysis, UnusableSoundsGiveNoPartialAndTheBarMaterial)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> sine = sound(48000.0, 1.0, {{440.0, 0.8}});
    struct Case
    {
        const char* name;
        std::vector<float> samples;
        double rate;
        float minHz, maxHz;
    };
    // 4095 samples is one short of a 4096-sample frame, so even a clean sine that short gives no
    // partial.
    const Case cases[] = {
        {"empty", {}, 48000.0, 40.0f, 12000.0f},
        {"one sample short of a frame", std::vector<float>(sine.begin(), sine.begin() + 4095), 48000.0, 40.0f,
         12000.0f},
        {"silence", std::vector<float>(48000, 0.0f), 48000.0, 40.0f, 12000.0f},
        {"nothing but NaN", std::vector<float>(48000, nan), 48000.0, 40.0f, 12000.0f},
        {"nothing but infinity", std::vector<float>(48000, inf), 48000.0, 40.0f, 12000.0f},
        {"rate 0", sine, 0.0, 40.0f, 12000.0f},
        {"negative rate", sine, -48000.0, 40.0f, 12000.0f},
        {"rate not a number", sine, double(nan), 40.0f, 12000.0f},
        {"infinite rate", sine, double(inf), 40.0f, 12000.0f},
        {"empty band", sine, 48000.0, 5000.0f, 1000.0f},
        {"band not a number", sine, 48000.0, nan, nan},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const MaterialAnalysis a = materialFromSound(c.samples, c.rate, c.minHz, c.maxHz, 2.5f);
        EXPECT_EQ(a.partialCount, 0);
        EXPECT_TRUE(sameMaterial(a.material, makeMaterial(kMaterialBar, 1)));
        EXPECT_TRUE(std::isfinite(a.onsetSeconds));
    }
}

TEST(SoundAnalysis, DamagedHugeAndLongSoundsGiveFiniteMaterials)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Sine> tone = {{440.0, 0.8, 1.2}, {1310.0, 0.4, 0.6}};
    const std::vector<float> clean = sound(48000.0, 2.5, tone);
    const MaterialAnalysis reference = analyse(clean, 48000.0);
    ASSERT_EQ(reference.partialCount, 2);

    std::vector<float> damaged = clean;
    // Every 9973rd sample from 3000 on is spoilt, alternating between NaN and infinity. Only this
    // case widens the frequency tolerance, to 0.5 Hz.
    for (size_t i = 3000; i < damaged.size(); i += 9973)
        damaged[i] = (i / 9973) % 2 == 0 ? nan : std::numeric_limits<float>::infinity();
    std::vector<float> huge = clean;
    // Peaks reach about 1.2e37, whose square is beyond the float range. The base frequency must
    // still match the clean reference within 1e-3 Hz.
    for (float& v : huge) v *= 1e37f;
    std::vector<float> longer = sound(48000.0, 30.0, tone);

    struct Case
    {
        const char* name;
        const std::vector<float>* samples;
        float maxSeconds;
        float hzTolerance;
    };
    // A negative or NaN length must still find the partials, whereas prepareSample returns nothing
    // for a zero or NaN length.
    const Case cases[] = {
        {"NaN and infinite samples", &damaged, 2.5f, 0.5f},
        {"samples near the float limit", &huge, 2.5f, 1e-3f},
        {"30 s, 2.5 s of it analysed", &longer, 2.5f, 1e-3f},
        {"30 s, all of it analysed", &longer, 1e9f, 1e-3f},
        {"no time to analyse", &clean, -1.0f, 1e-3f},
        {"time not a number", &clean, nan, 1e-3f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const MaterialAnalysis a = materialFromSound(*c.samples, 48000.0, 40.0f, 12000.0f, c.maxSeconds);
        ASSERT_GE(a.partialCount, 1);
        EXPECT_NEAR(a.material.baseHz, reference.material.baseHz, c.hzTolerance);
        EXPECT_TRUE(std::isfinite(a.material.baseDecay));
        expectFitForTheLane(a.material);
    }
}

TEST(SoundAnalysis, OnsetIsTheFirstSampleAboveFivePercentOfThePeak)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        std::vector<float> samples;
        size_t onset;
    };
    // The threshold is strict and on absolute value: in {0, 1, -1.5, 20}, 5 % of 20 is 1, so 1
    // does not count and -1.5 at index 2 is the onset. NaN counts as silence, and empty input
    // gives 0.
    const Case cases[] = {
        {"empty", {}, 0},
        {"silent", {0.0f, 0.0f, 0.0f}, 0},
        {"loud first sample", {-1.0f, 0.0f}, 0},
        {"exactly 5 % is not above it", {0.0f, 1.0f, -1.5f, 20.0f}, 2},
        {"negative peak", {0.01f, 0.02f, -0.2f, -2.0f}, 2},
        {"NaN is silence", {nan, 0.0f, 0.5f, nan}, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(onsetIndex(c.samples), c.onset) << c.name;
}
