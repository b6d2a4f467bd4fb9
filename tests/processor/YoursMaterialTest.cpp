// The METAL lane's Yours material as the processor derives it from a built-in wave.

#include "common/ProcessorHarness.h"
#include "common/Signal.h"
#include "engine/waves/WaveBank.h"
#include "library/analysis/MaterialFromWave.h"

#include <gtest/gtest.h>

using testproc::ProcessorHarness;

namespace
{
bool sameMaterial(const aytumbo::MetalMaterial& a, const aytumbo::MetalMaterial& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

aytumbo::MetalMaterial fromWave(int wave, float stretch)
{
    static aytumbo::WaveBank bank;
    aytumbo::buildWaveBank(bank);
    return aytumbo::sanitiseMaterial(
        aytumbo::materialFromWave(bank.wave(wave), aytumbo::kFrameSize, stretch));
}
} // namespace

TEST(YoursMaterial, AFreshInstancePlaysWave16StretchedBy06)
{
    ProcessorHarness h;
    const auto played = h.processor().getPlayedMaterial();
    EXPECT_NEAR(h.processor().paramValue("stretch"), 0.6f, 1e-6);
    EXPECT_TRUE(sameMaterial(played, fromWave(16, h.processor().paramValue("stretch"))));

    // The strongest harmonics in harmonic order, relative to the lowest one taken.
    EXPECT_FLOAT_EQ(played.ratio[0], 1.0f);
    for (int i = 1; i < aytumbo::kMetalModes && played.amp[i] > 0.0f; ++i)
        EXPECT_GT(played.ratio[i], played.ratio[i - 1]);
}

TEST(YoursMaterial, StretchMovesRefreshOnlyBeyondTheThreshold)
{
    ProcessorHarness h;
    auto& proc = h.processor();
    const auto before = proc.getPlayedMaterial();

    // "stretch" is continuous: find a normalised step of about 0.00005 in real units.
    h.set("stretch", 0.6f + 0.00005f);
    proc.runMaintenance();
    EXPECT_TRUE(sameMaterial(proc.getPlayedMaterial(), before));

    h.set("stretch", 0.6f + 0.0002f);
    EXPECT_TRUE(sameMaterial(proc.getPlayedMaterial(), before)); // not before the next tick
    proc.runMaintenance();
    EXPECT_FALSE(sameMaterial(proc.getPlayedMaterial(), before));
    EXPECT_TRUE(sameMaterial(proc.getPlayedMaterial(), fromWave(16, proc.paramValue("stretch"))));

    h.set("wave", 0.0f);
    proc.runMaintenance();
    EXPECT_TRUE(sameMaterial(proc.getPlayedMaterial(), fromWave(0, proc.paramValue("stretch"))));
}

TEST(YoursMaterial, ACornerOnYoursPlaysTheWavesPartials)
{
    // Corner D is "Yours" by default; a sine wave makes a single partial at the note's pitch.
    ProcessorHarness h;
    h.set("wave", 0.0f);
    h.set("ring", 0.0f);
    h.set("noise", 0.0f);
    h.set("drive", 0.0f);
    h.processor().runMaintenance();
    const auto r = h.render(48000, {{0, 72, 5}}); // channel 5: corner D (Yours), away from the dot
    ASSERT_GT(testsig::peak(r.left), 0.01) << testsig::peak(r.left);
    const double peakHz = testsig::spectralPeak(r.left, 2048, 16384, 48000.0);
    const double expected = 220.0; // METAL's note 72 at tune 0
    EXPECT_NEAR(peakHz / expected, 1.0, 0.02);

    // A single partial: nothing above it comes within 30 dB (Bar, at the dot, rings many modes).
    const auto mag = testsig::magnitudeSpectrum(r.left, 2048, 16384);
    const double binHz = 48000.0 / 16384.0;
    double fundamental = 0.0, above = 0.0;
    for (size_t i = 1; i < mag.size(); ++i)
    {
        const double f = double(i) * binHz;
        if (f < 300.0)
            fundamental = std::max(fundamental, mag[i]);
        else
            above = std::max(above, mag[i]);
    }
    EXPECT_LT(testsig::toDb(above / fundamental), -30.0);
}

TEST(YoursMaterial, PrepareCatchesUpWithAWaveSetBeforePlayback)
{
    // A host that sets the wave and starts rendering at once (an offline bounce) must not depend on
    // whether a timer tick came in between.
    ProcessorHarness h;
    auto& proc = h.processor();
    h.set("wave", 0.0f);
    proc.prepareToPlay(48000.0, 512);
    EXPECT_TRUE(sameMaterial(proc.getPlayedMaterial(), fromWave(0, proc.paramValue("stretch"))));
}
