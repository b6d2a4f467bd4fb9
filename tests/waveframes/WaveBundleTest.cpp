// Through the built bundle in the headless host: a project state that holds MACHINE frames cut
// from a 150 Hz saw plays MACHINE notes on wave 95 at the notes' pitches, not the file's, and
// the state the host saves afterwards holds the same frames.

#include "WaveFrameFixture.h"
#include "common/HostRun.h"

#include <gtest/gtest.h>

namespace
{
constexpr int kNotes[] = {60, 67, 71}; // 220, 329.6 and 415.3 Hz, one every 0.5 s from 0

void writeNotes(const juce::File& file)
{
    juce::MidiMessageSequence notes; // 480 ticks = 0.5 s at the file's default 120 BPM
    for (int i = 0; i < 3; ++i)
    {
        notes.addEvent(juce::MidiMessage::noteOn(1, kNotes[i], juce::uint8(110)), 480.0 * i);
        notes.addEvent(juce::MidiMessage::noteOff(1, kNotes[i]), 480.0 * i + 400);
    }
    ASSERT_TRUE(hostrun::writeMidiFile(file, notes));
}

juce::String mwaveOf(const juce::MemoryBlock& ours)
{
    const auto doc = juce::AudioProcessor::getXmlFromBinary(ours.getData(), int(ours.getSize()));
    const auto* e = doc != nullptr ? doc->getChildByName("MWAVE") : nullptr;
    return e != nullptr ? e->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader())
                        : juce::String();
}

juce::MemoryBlock writeState(const juce::File& file)
{
    testproc::ProcessorHarness h;
    wavetest::install(h.processor(), wavetest::cut(wavetest::saw(150.0, 1.0)), "saw150");
    wavetest::playWavePartOnly(h);
    juce::MemoryBlock ours;
    h.processor().getStateInformation(ours);
    EXPECT_TRUE(hostrun::writeHostState(file, ours));
    return ours;
}
} // namespace

TEST(WaveBundle, AStateWithSawFramesPlaysWave95AtTheNotesPitch)
{
    hostrun::ScratchDir scratch;
    const auto ours = writeState(scratch.file("saw.state"));
    writeNotes(scratch.file("notes.mid"));
    const auto out = scratch.file("out.wav");
    const auto result =
        hostrun::runHost({"render", hostrun::bundle().getFullPathName(), "--out", out.getFullPathName(),
                          "--seconds", "1.5", "--state-in", scratch.file("saw.state").getFullPathName(),
                          "--midi", scratch.file("notes.mid").getFullPathName(), "--state-out",
                          scratch.file("saved.state").getFullPathName()});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const auto left = hostrun::readWavLeft(out);
    ASSERT_EQ(left.size(), 72000u);
    for (int i = 0; i < 3; ++i)
    {
        const double pitch = 220.0 * std::pow(2.0, (kNotes[i] - 60) / 12.0);
        const size_t from = size_t(i) * 24000 + 1200;
        const auto spectrum = testsig::magnitudeSpectrum(left, from, 16384);
        EXPECT_NEAR(testsig::spectralPeak(left, from, 16384, 48000.0, 50.0, 5000.0), pitch, pitch * 0.01)
            << i;
        // The saw's harmonics: the second near half the first, nothing at the file's own 150 Hz.
        const double first = wavetest::levelNear(spectrum, pitch, 16384);
        EXPECT_GT(wavetest::levelNear(spectrum, 2.0 * pitch, 16384) / first, 0.25) << i;
        EXPECT_LT(wavetest::levelNear(spectrum, 150.0, 16384) / first, 0.05) << i;
    }
    const auto saved = mwaveOf(hostrun::componentState(scratch.file("saved.state")));
    EXPECT_TRUE(saved.contains("name=\"saw150\"")) << saved.substring(0, 200);
    EXPECT_EQ(saved, mwaveOf(ours));
}
