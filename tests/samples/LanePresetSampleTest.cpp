// The SAMPLE element of the BODY, SNARE and HIHAT lane presets: written while the slot holds a
// sample, read back into the slot, and a preset without one keeps the lane's sample.

#include "common/ProcessorHarness.h"
#include "library/samples/LaneSampleFile.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace aytumbo;
using testproc::ProcessorHarness;

namespace
{
// Makes a 4000-sample decaying sine at 32000 Hz with a phase step of 0.01 * (seed + 2) radians per
// sample, so seed 0 steps 0.02 and seed 9 steps 0.11. Different seeds give different waveforms,
// which lets the overview comparison tell a's sample from b's.
std::unique_ptr<LaneSample> testSample(int seed)
{
    std::vector<float> x(4000);
    for (size_t i = 0; i < x.size(); ++i) x[i] = float(std::sin(0.01 * double((seed + 2) * int(i))) * std::exp(-0.001 * double(i)));
    return makeLaneSample(x, 32000.0);
}
} // namespace

TEST(LanePresetSample, TravelsWithTheLanesPresetAndStaysWhenAPresetHasNone)
{
    // Lanes 0, 1 and 4 are the ones sampleSlotOfLane maps to a slot. Each pass builds new
    // harnesses, so nothing carries over between lanes.
    for (int lane : {0, 1, 4})
    {
        SCOPED_TRACE(lane);
        const int slot = sampleSlotOfLane(lane);
        ProcessorHarness a, b;
        // Taken from b before any install, so this preset has no SAMPLE child. It later stands in
        // for a preset that must leave the lane's sample alone.
        const auto plain = b.processor().lanePresetXml(lane); // no sample yet
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(plain->getChildByName("SAMPLE"), nullptr);

        a.processor().installSample(slot, testSample(lane), "from a");
        const auto preset = a.processor().lanePresetXml(lane);
        const auto* sample = preset->getChildByName("SAMPLE");
        ASSERT_NE(sample, nullptr);
        EXPECT_EQ(sample->getStringAttribute("name"), "from a");

        b.processor().installSample(slot, testSample(9), "b's own");
        ASSERT_TRUE(b.processor().applyLanePreset(lane, *plain, "plain"));
        EXPECT_EQ(b.processor().laneSampleName(lane), "b's own");
        ASSERT_TRUE(b.processor().applyLanePreset(lane, *preset, "with sample"));
        EXPECT_EQ(b.processor().laneSampleName(lane), "from a");
        // Equal overviews show that the sample data itself arrived, not only its name.
        EXPECT_EQ(b.processor().laneSampleOverview(lane, 100), a.processor().laneSampleOverview(lane, 100));

        // Resetting the lane leaves the slot's sample in place.
        b.processor().initLane(lane);
        EXPECT_EQ(b.processor().laneSampleName(lane), "from a");

        // A SAMPLE that is not valid empties the slot.
        auto broken = std::make_unique<juce::XmlElement>(*preset);
        // With a pcm value that does not read as a sample, the preset still applies, but the slot
        // ends up empty instead of keeping the earlier sample.
        broken->getChildByName("SAMPLE")->setAttribute("pcm", "-5.AAAA");
        ASSERT_TRUE(b.processor().applyLanePreset(lane, *broken, "broken"));
        EXPECT_TRUE(b.processor().laneSampleName(lane).isEmpty());
        EXPECT_TRUE(b.processor().laneSampleOverview(lane, 10).empty());
    }
}

TEST(LanePresetSample, MachineAndMetalPresetsCarryNoSample)
{
    ProcessorHarness h;
    for (int slot = 0; slot < kSampleSlots; ++slot) h.processor().installSample(slot, testSample(slot), "s");
    // Lanes 2 and 3 have no slot, so their presets carry no SAMPLE even with every slot filled.
    for (int lane : {2, 3}) EXPECT_EQ(h.processor().lanePresetXml(lane)->getChildByName("SAMPLE"), nullptr) << lane;
}
