// The audio callback as a host drives it: notes on their exact samples, the lane envelopes' note
// queue, mute and solo, and the output's bounds.

#include "common/AllocCounter.h"
#include "common/ProcessorHarness.h"
#include "common/Signal.h"

#include <gtest/gtest.h>

#include <cmath>

using testproc::Note;
using testproc::ProcessorHarness;

namespace
{
constexpr int kHatNote = 90;  // a HIHAT note
constexpr int kBodyNote = 36; // a BODY note

std::vector<float> shifted(const std::vector<float>& x, long by)
{
    std::vector<float> y(x.size(), 0.0f);
    for (size_t i = 0; i + size_t(by) < x.size(); ++i) y[i + size_t(by)] = x[i];
    return y;
}
} // namespace

TEST(AudioCallback, DefaultInstanceWithoutMidiIsExactlySilent)
{
    ProcessorHarness h;
    const auto r = h.render(48000);
    EXPECT_EQ(testsig::peak(r.left), 0.0);
    EXPECT_EQ(testsig::peak(r.right), 0.0);
}

// A hit at offset k equals the hit at offset 0 shifted by k, whatever the block sizes, and also
// when a block is longer than the prepared size.
TEST(AudioCallback, HitsStartOnTheirExactSample)
{
    for (int note : {kHatNote, kBodyNote})
    {
        ProcessorHarness reference;
        const auto at0 = reference.render(12000, {{0, note}});
        ASSERT_GT(testsig::peak(at0.left), 0.01);

        struct Case
        {
            long offset;
            std::vector<int> blocks;
        };
        const Case cases[] = {
            {100, {512}}, {777, {64}}, {1023, {1, 37, 200}}, {5000, {10000}}, {3, {3, 1, 4096}}};
        for (const auto& c : cases)
        {
            ProcessorHarness h(48000.0, 512);
            const auto r = h.render(12000, {{c.offset, note}}, c.blocks);
            SCOPED_TRACE(testing::Message() << "note " << note << " offset " << c.offset);
            EXPECT_EQ(testsig::onset(r.left), testsig::onset(at0.left) + c.offset);
            EXPECT_EQ(testsig::peak(r.left, 0, size_t(c.offset)), 0.0);
            const auto expected = shifted(at0.left, c.offset);
            for (size_t i = 0; i < expected.size(); ++i)
                ASSERT_NEAR(r.left[i], expected[i], 1e-6) << "sample " << i;
        }
    }
}

TEST(AudioCallback, VelocityGainFollowsTheLanesVelocityAmount)
{
    // With the amount at 0 every velocity plays at full level; at 1 the level follows velocity.
    auto peakAt = [](float amount, int velocity)
    {
        ProcessorHarness h;
        h.set("h_velocity", amount);
        h.set("h_drive", 0.0f);
        const auto r = h.render(4800, {{0, kHatNote, 1, velocity}});
        return testsig::peak(r.left);
    };
    EXPECT_NEAR(peakAt(0.0f, 64), peakAt(0.0f, 127), 1e-6);
    EXPECT_NEAR(peakAt(1.0f, 64) / peakAt(1.0f, 127), 64.0 / 127.0, 1e-3);
    EXPECT_NEAR(peakAt(0.5f, 64) / peakAt(0.5f, 127), 0.5 * 64.0 / 127.0 + 0.5, 1e-3);
}

TEST(AudioCallback, MuteRampsOverFiveMillisecondsAndRestsAtExactZero)
{
    ProcessorHarness h;
    h.set("h_decay", 3.0f);
    h.set("h_choke", 1.0f);
    h.render(512, {{0, kHatNote}});
    h.set("h_mute", 1.0f);
    const auto r = h.render(4 * 48000);
    // 5 ms at 48 kHz = 240 samples of linear fade; after it only the output's DC filter still
    // rings out, and once that has died away the output rests at exact zero.
    EXPECT_GT(testsig::peak(r.left, 0, 240), 0.05);
    EXPECT_LT(testsig::peak(r.left, 240), 1e-4);
    EXPECT_EQ(testsig::peak(r.left, 3 * 48000), 0.0);

    h.set("h_mute", 0.0f);
    const auto back = h.render(4800, {{1000, kHatNote}});
    EXPECT_GT(testsig::peak(back.left, 1000), 0.01);
}

TEST(AudioCallback, SoloSilencesTheOtherLanes)
{
    ProcessorHarness h;
    h.set("b_solo", 1.0f);
    h.render(512);
    const auto soloed = h.render(24000, {{0, kHatNote}, {0, kBodyNote}});
    ProcessorHarness bodyOnly;
    const auto body = bodyOnly.render(512 + 24000, {{512, kBodyNote}});
    for (size_t i = 300; i < soloed.left.size(); ++i) ASSERT_NEAR(soloed.left[i], body.left[i + 512], 1e-6);

    h.set("b_solo", 0.0f);
    const auto both = h.render(4800, {{0, kHatNote}});
    EXPECT_GT(testsig::peak(both.left), 0.01);
}

TEST(AudioCallback, APrepareWithALaneMutedDoesNotLeakItsFirstSamples)
{
    ProcessorHarness h;
    h.set("h_mute", 1.0f);
    h.processor().prepareToPlay(48000.0, 512);
    const auto r = h.render(4800, {{0, kHatNote}});
    EXPECT_EQ(testsig::peak(r.left), 0.0);
}

TEST(AudioCallback, OutputNeverExceedsTheSoftClipUnderStress)
{
    ProcessorHarness h;
    for (const char* id : {"h_level", "b_level", "h_drive", "b_drive"}) h.set(id, 1.0f);
    std::vector<Note> notes;
    for (long s = 0; s < 48000; s += 37)
        for (int note : {kHatNote, kBodyNote, 30, 100}) notes.push_back({s, note, 1 + int(s % 5)});
    const auto r = h.render(48000, notes, {13, 512, 4096});
    EXPECT_TRUE(testsig::allFinite(r.left));
    EXPECT_LT(testsig::peak(r.left), 0.8845);
    EXPECT_LT(testsig::peak(r.right), 0.8845);
    EXPECT_GT(testsig::peak(r.left), 0.5);
}

// More note events than the queue holds: the late note-on still opens its lane's envelope.
TEST(AudioCallback, QueueOverflowNeverLeavesALaneShut)
{
    ProcessorHarness h(48000.0, 1024);
    h.set("h_env_r", 0.0f); // quick release, so a note-off really closes the lane
    std::vector<Note> notes;
    for (int i = 0; i < 600; ++i) notes.push_back({i, kBodyNote, 1, 100, (i % 2) == 0});
    notes.push_back({700, kHatNote, 1, 127, true});
    const auto r = h.render(1024 + 4800, notes);
    EXPECT_GT(testsig::peak(r.left, 1024), 0.01);
}

TEST(AudioCallback, AllNotesOffReleasesEveryLane)
{
    ProcessorHarness h;
    h.set("h_env_r", 0.0f);
    h.set("h_decay", 3.0f);
    h.set("h_choke", 1.0f);
    auto& proc = h.processor();
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, kHatNote, juce::uint8(127)), 0);
    proc.processBlock(buffer, midi);
    EXPECT_GT(buffer.getMagnitude(0, 0, 512), 0.01f);

    midi.clear();
    midi.addEvent(juce::MidiMessage::allNotesOff(1), 0);
    proc.processBlock(buffer, midi);
    midi.clear();
    proc.processBlock(buffer, midi);
    EXPECT_LT(buffer.getMagnitude(0, 0, 512), 1e-4f);
}

TEST(AudioCallback, MonoOutputCarriesTheSameLanes)
{
    ProcessorHarness stereo, mono;
    const auto s = stereo.render(9600, {{100, kHatNote}});
    const auto m = mono.renderMono(9600, {{100, kHatNote}});
    EXPECT_EQ(testsig::onset(m), 100);
    // HIHAT is a mono lane: without GRIND and effects both renders match.
    for (size_t i = 0; i < m.size(); ++i) ASSERT_NEAR(m[i], s.left[i], 1e-6);
}

TEST(AudioCallback, ProcessBlockDoesNotAllocateAfterPrepare)
{
    ProcessorHarness h(48000.0, 2048);
    auto& proc = h.processor();
    h.set("grind", 0.5f);
    juce::AudioBuffer<float> buffer(2, 2048);
    juce::MidiBuffer midi;
    midi.ensureSize(4096);
    h.render(2048, {{0, kHatNote}, {0, kBodyNote}}); // warm the parameter cache

    testalloc::ScopedAllocationCounter counter;
    for (int block = 0; block < 100; ++block)
    {
        midi.clear();
        for (int k = 0; k < 8; ++k)
            midi.addEvent(
                juce::MidiMessage::noteOn(1 + k % 5, k % 2 ? kHatNote : kBodyNote, juce::uint8(100)), k * 97);
        const int n = 1 + (block * 389) % 2048;
        juce::AudioBuffer<float> view(buffer.getArrayOfWritePointers(), 2, n);
        proc.processBlock(view, midi);
    }
    EXPECT_EQ(counter.count(), 0);
}
