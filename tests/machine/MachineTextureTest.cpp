#include "MachineSupport.h"
#include "common/Signal.h"
#include "engine/machine/MachineVoice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace machinetest;

namespace
{
MachineHit textureHit(int material, float tone)
{
    MachineHit h;
    for (auto& m : h.mat) m = material;
    h.tone = tone;
    h.decay = 60.0f;
    h.level = 1.0f;
    h.hz = 300.0f;
    h.rate = 0.5f;
    return h;
}
} // namespace

// Pulse clicks at 2 x 100^rate Hz, the first on the very first sample.
TEST(MachineTexture, PulseClicksAtItsRateFromTheFirstSample)
{
    for (float rate : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f})
    {
        MachineHit h = textureHit(kMachinePulse, 1.0f); // a high band-pass: short clicks
        h.rate = rate;
        const double period = kRate / (2.0 * std::pow(100.0, double(rate)));
        const auto x = renderVoice(h, size_t(1.1 * kRate));

        // A click starts where the signal rises above a tenth of the peak after a quiet stretch.
        const double threshold = 0.1 * testsig::peak(x);
        const size_t quiet = size_t(0.3 * period);
        std::vector<size_t> clicks;
        size_t lastLoud = 0;
        bool any = false;
        for (size_t i = 0; i < x.size(); ++i)
        {
            if (std::fabs(x[i]) <= threshold) continue;
            if (!any || i - lastLoud > quiet) clicks.push_back(i);
            any = true;
            lastLoud = i;
        }
        SCOPED_TRACE(rate);
        ASSERT_EQ(clicks.size(), size_t(double(x.size() - 1) / period) + 1);
        // The first click sounds from sample 0, under the 0.5 ms attack ramp.
        EXPECT_NE(x[0], 0.0f);
        EXPECT_LT(clicks[0], size_t(24));
        for (size_t k = 1; k < clicks.size(); ++k)
            EXPECT_NEAR(double(clicks[k]), double(k) * period, 1.0) << k;
    }
}

// Each texture's filter sits at the tone frequency 150 x 80^tone (Squeal: its pitch, 4 x hz), and
// follows the sweep by its square root.
TEST(MachineTexture, FiltersFollowToneAndSweep)
{
    struct Case
    {
        int material;
        float tone, sweep;
        double expectedHz, tolerance;
    };
    auto base = [](double tone) { return 150.0 * std::pow(80.0, tone); };
    const Case cases[] = {
        {kMachineSteam, 0.3f, 0, base(0.3), 0.2},
        {kMachineSteam, 0.9f, 0, base(0.9), 0.2},
        {kMachineGrind, 0.3f, 0, base(0.3), 0.08},
        {kMachineGrind, 0.6f, 0, base(0.6), 0.08},
        {kMachineGrind, 0.9f, 0, base(0.9), 0.08},
        {kMachinePulse, 0.3f, 0, base(0.3), 0.05},
        {kMachinePulse, 0.9f, 0, base(0.9), 0.05},
        {kMachineSqueal, 0.6f, 0, 1200.0, 0.03},
        {kMachineGrind, 0.3f, 1.0f, base(0.3) * std::sqrt(8.0), 0.08},
        {kMachineSqueal, 0.9f, -1.0f, 1200.0 / 8.0, 0.03},
    };
    for (const Case& c : cases)
    {
        MachineHit h = textureHit(c.material, c.tone);
        size_t from = 0, to = size_t(2.0 * kRate);
        if (c.sweep != 0.0f)
        {
            // Measured after the sweep, which takes the decay time.
            h.sweep = c.sweep;
            h.decay = 1.2f;
            from = size_t(1.2 * kRate);
            to = size_t(1.59 * kRate);
        }
        const auto x = renderVoice(h, to);
        SCOPED_TRACE(testing::Message()
                     << "material " << c.material << " tone " << c.tone << " sweep " << c.sweep);
        const double peakHz = averagedSpectralPeak(x, from, to, 4096, 100.0, 20000.0);
        EXPECT_NEAR(peakHz / c.expectedHz, 1.0, c.tolerance);
    }
}

// Steam and Grind filter white noise in bands set in Hz: they must sound as loud at every sample
// rate as at 48 kHz. The level is the energy of many seeds' notes together, so that no one noise
// draw decides it. (Bands high up, near 48 kHz's Nyquist, are shaped by the filters' own warping,
// which is not the noise's doing: the tones stay below that.)
TEST(MachineTexture, NoiseTexturesSoundAsLoudAtEverySampleRate)
{
    const struct
    {
        int material;
        float tone;
    } cases[] = {{kMachineSteam, 0.2f}, {kMachineSteam, 0.5f}, {kMachineGrind, 0.2f}, {kMachineGrind, 0.5f}};
    auto level = [](const MachineHit& hit, double rate)
    {
        double energy = 0.0;
        uint32_t rng = 0x2545F491u;
        for (int k = 0; k < 32; ++k)
        {
            MachineHit h = hit;
            h.seed = nextHitSeed(rng);
            MachineVoice v;
            v.prepare(rate);
            v.start(h, 1.0f);
            std::vector<float> out(size_t(0.4 * rate), 0.0f);
            v.render(out.data(), int(out.size()));
            for (float x : out) energy += double(x) * double(x) / rate;
        }
        return std::sqrt(energy);
    };
    for (const auto& c : cases)
    {
        const MachineHit hit = textureHit(c.material, c.tone);
        const double reference = level(hit, 48000.0);
        for (double rate : {44100.0, 96000.0})
            EXPECT_NEAR(testsig::toDb(level(hit, rate) / reference), 0.0, 0.5)
                << machineMaterialName(c.material) << " at tone " << c.tone << ", " << rate << " Hz";
    }
}
