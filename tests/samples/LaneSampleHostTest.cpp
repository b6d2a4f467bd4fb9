// A lane sample through the built bundle in the headless host: a project state that holds a
// sample for SNARE plays it at a MIDI note's sample, and the state the host saves after the render
// brings it back in a fresh instance.

#include "common/HostRun.h"
#include "common/ProcessorHarness.h"
#include "common/Signal.h"
#include "library/samples/LaneSampleFile.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace
{
// One SNARE note (48, the sample's own pitch) on beat 2 at 120 BPM: 0.5 s.
void writeNote(const juce::File& file)
{
    juce::MidiMessageSequence notes;
    notes.addEvent(juce::MidiMessage::noteOn(1, 48, juce::uint8(100)), 480);
    notes.addEvent(juce::MidiMessage::noteOff(1, 48), 960);
    ASSERT_TRUE(hostrun::writeMidiFile(file, notes));
}

// A host's project state for the plug-in with SNARE set to Sample and a decaying 1 kHz tone in
// its slot.
void writeState(const juce::File& file)
{
    testproc::ProcessorHarness h;
    std::vector<float> tone(24000);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = float(std::exp(-4.0 * double(i) / 48000.0) * std::cos(2.0 * M_PI * 1000.0 * double(i) / 48000.0));
    h.processor().installSample(1, aytumbo::makeLaneSample(tone, 48000.0), "tone");
    h.set("s_source", 2.0f);
    juce::MemoryBlock block;
    h.processor().getStateInformation(block);
    ASSERT_TRUE(hostrun::writeHostState(file, block));
}
} // namespace

TEST(LaneSampleHost, AStateWithASamplePlaysItAtTheNoteAndSavesItBack)
{
    hostrun::ScratchDir scratch;
    writeState(scratch.file("in.state"));
    writeNote(scratch.file("note.mid"));

    auto render = [&](const char* stateIn, const char* out, const char* stateOut)
    {
        const auto result = hostrun::runHost(
            {"render", hostrun::bundle().getFullPathName(), "--out", scratch.file(out).getFullPathName(), "--seconds",
             "1", "--rate", "48000", "--block", "512", "--midi", scratch.file("note.mid").getFullPathName(),
             "--state-in", scratch.file(stateIn).getFullPathName(), "--state-out",
             scratch.file(stateOut).getFullPathName()});
        EXPECT_EQ(result.exitCode, 0) << result.output;
        return hostrun::readWavLeft(scratch.file(out));
    };

    const auto first = render("in.state", "first.wav", "saved.state");
    ASSERT_EQ(first.size(), 48000u);
    EXPECT_EQ(testsig::onset(first, 1e-4), 24000);
    EXPECT_NEAR(testsig::spectralPeak(first, 24000, 8192, 48000.0), 1000.0, 10.0);

    // A fresh instance given the saved state plays the same.
    const auto again = render("saved.state", "again.wav", "saved-again.state");
    EXPECT_EQ(again, first);

    // The component's part of the saved state, read by an instance of our own.
    juce::MemoryBlock saved, component;
    ASSERT_TRUE(scratch.file("saved.state").loadFileAsData(saved));
    const auto host = juce::AudioProcessor::getXmlFromBinary(saved.getData(), int(saved.getSize()));
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(component.fromBase64Encoding(host->getChildElementAllSubText("IComponent", {})));
    testproc::ProcessorHarness fresh;
    fresh.processor().setStateInformation(component.getData(), int(component.getSize()));
    EXPECT_EQ(fresh.processor().laneSampleName(1), "tone");
    EXPECT_NE(fresh.processor().laneSample(1), nullptr);
}
