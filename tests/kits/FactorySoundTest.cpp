// The factory kits played with the instrument's clock running: every lane with steps sounds on its
// own, every sample is finite and within the output's range, and the kits differ in their
// patterns and in their spectra.

#include "KitFixture.h"

#include "common/ProcessorHarness.h"
#include "common/Signal.h"

#include <algorithm>
#include <cmath>

using kittest::FactoryContent;
using kittest::factoryKits;

namespace
{
constexpr double kRate = 48000.0;
constexpr double kStepsPerBeat[5] = {2, 3, 4, 6, 8};

// Long enough for every lane to pass through its whole loop.
long loopSamples(const kittest::FactoryKit& kit)
{
    double beats = 0;
    for (int lane = 0; lane < 5; ++lane) beats = std::max(beats, kit.lengths[lane] / kStepsPerBeat[kit.rates[lane]]);
    return long(beats * 60.0 / kit.bpm * kRate);
}

// The kit played alone (soloLane -1) or with one lane soloed, left channel.
std::vector<float> play(const kittest::FactoryKit& kit, int soloLane)
{
    testproc::ProcessorHarness harness(kRate, 512);
    auto& p = harness.processor();
    EXPECT_TRUE(p.loadKit(kittest::factoryKitFile(kit.name)));
    if (soloLane >= 0) p.setParam(aytumbo::kLaneIds[soloLane].solo, 1.0f);
    p.setClockRunning(true);
    return harness.render(loopSamples(kit)).left;
}

bool hasSteps(const aytumbo::seq::LanePattern& lane)
{
    for (int i = 0; i < lane.length; ++i)
        if (lane.steps[i].on != 0 && lane.steps[i].chance > 0) return true;
    return false;
}

// Energy in octave bands from 62.5 Hz up, in dB relative to the whole, averaged over the render.
std::vector<double> bandProfile(const std::vector<float>& x)
{
    constexpr size_t fft = 4096;
    std::vector<double> bands(8, 1e-12);
    for (size_t from = 0; from + fft <= x.size(); from += fft)
    {
        const auto spectrum = testsig::magnitudeSpectrum(x, from, fft);
        for (size_t bin = 1; bin < spectrum.size(); ++bin)
        {
            const double hz = double(bin) * kRate / double(fft);
            const int band = std::clamp(int(std::floor(std::log2(hz / 62.5))), 0, 7);
            bands[size_t(band)] += spectrum[bin] * spectrum[bin];
        }
    }
    double total = 0;
    for (double b : bands) total += b;
    for (double& b : bands) b = 10.0 * std::log10(b / total);
    return bands;
}
} // namespace

TEST_F(FactoryContent, EveryLaneWithStepsSoundsOnItsOwnAndEverySampleIsFinite)
{
    AyTumboProcessor reader;
    for (const auto& kit : factoryKits())
    {
        ASSERT_TRUE(reader.loadKit(kittest::factoryKitFile(kit.name))) << kit.name;
        const auto pattern = reader.copyPattern();
        for (int lane = 0; lane < 5; ++lane)
        {
            SCOPED_TRACE(std::string(kit.name) + " lane " + std::to_string(lane));
            ASSERT_TRUE(hasSteps(pattern.lanes[lane])); // every factory lane is meant to play
            const auto out = play(kit, lane);
            ASSERT_TRUE(testsig::allFinite(out));
            EXPECT_GT(testsig::peak(out), 0.05);
            EXPECT_LE(testsig::peak(out), 1.0);
        }
    }
}

TEST_F(FactoryContent, TheKitsDifferInPatternAndSpectrum)
{
    AyTumboProcessor reader;
    std::vector<aytumbo::seq::Pattern> patterns;
    std::vector<std::vector<double>> profiles;
    for (const auto& kit : factoryKits())
    {
        ASSERT_TRUE(reader.loadKit(kittest::factoryKitFile(kit.name))) << kit.name;
        patterns.push_back(reader.copyPattern());
        const auto out = play(kit, -1);
        ASSERT_TRUE(testsig::allFinite(out)) << kit.name;
        EXPECT_LE(testsig::peak(out), 1.0) << kit.name;
        profiles.push_back(bandProfile(out));
    }
    for (size_t a = 0; a < profiles.size(); ++a)
        for (size_t b = a + 1; b < profiles.size(); ++b)
        {
            SCOPED_TRACE(std::string(factoryKits()[a].name) + " / " + factoryKits()[b].name);
            // Styles share their backbones (a kick on every beat), so a lane may repeat, never most.
            int differing = 0;
            for (int lane = 0; lane < 5; ++lane)
            {
                const auto& x = patterns[a].lanes[lane];
                const auto& y = patterns[b].lanes[lane];
                differing += x.length == y.length && std::equal(x.steps, x.steps + x.length, y.steps) ? 0 : 1;
            }
            EXPECT_GE(differing, 3);
            double largest = 0;
            for (size_t band = 0; band < 8; ++band)
                largest = std::max(largest, std::abs(profiles[a][band] - profiles[b][band]));
            EXPECT_GT(largest, 2.0);
        }
}
