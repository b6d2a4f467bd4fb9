// Through the built bundle in the headless host: a project state holding a SOUND plays METAL notes
// whose spectrum follows the loaded sound's partials.

#include "YoursFixture.h"
#include "common/HostRun.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
std::vector<float> readLeft(const juce::File& wav)
{
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader(format.createReaderFor(wav.createInputStream().release(), true));
    if (reader == nullptr) return {};
    juce::AudioBuffer<float> buffer(int(reader->numChannels), int(reader->lengthInSamples));
    reader->read(&buffer, 0, buffer.getNumSamples(), 0, true, true);
    return {buffer.getReadPointer(0), buffer.getReadPointer(0) + buffer.getNumSamples()};
}
} // namespace

TEST(YoursHost, AStateWithASoundPlaysItsPartialsOnMetal)
{
    hostrun::ScratchDir scratch;
    testproc::ProcessorHarness h;
    yourstest::plainYours(h);
    ASSERT_TRUE(h.processor().loadSound(yourstest::bell(), 48000.0, "bell", {}));
    const auto loaded = h.processor().loadedSound();
    const float* ratio = loaded.material.ratio;

    // The instrument's block as the component's state, the way JUCE's VST3 hosting keeps it.
    juce::MemoryBlock block;
    h.processor().getStateInformation(block);
    juce::XmlElement host("VST3PluginState");
    host.createNewChildElement("IComponent")->addTextElement(block.toBase64Encoding());
    juce::MemoryBlock hostBlock;
    juce::AudioProcessor::copyXmlToBinary(host, hostBlock);
    ASSERT_TRUE(scratch.file("in.state").replaceWithData(hostBlock.getData(), hostBlock.getSize()));

    // One METAL note (72: the material at 220 Hz) at the start.
    juce::MidiMessageSequence notes;
    notes.addEvent(juce::MidiMessage::noteOn(1, 72, juce::uint8(127)), 0);
    notes.addEvent(juce::MidiMessage::noteOff(1, 72), 960);
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote(480);
    midi.addTrack(notes);
    {
        juce::FileOutputStream stream(scratch.file("note.mid"));
        ASSERT_TRUE(stream.openedOk());
        ASSERT_TRUE(midi.writeTo(stream, 1));
    }

    const auto result = hostrun::runHost({"render", hostrun::bundle().getFullPathName(), "--out",
                                          scratch.file("out.wav").getFullPathName(), "--seconds", "1", "--midi",
                                          scratch.file("note.mid").getFullPathName(), "--state-in",
                                          scratch.file("in.state").getFullPathName()});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const auto out = readLeft(scratch.file("out.wav"));
    ASSERT_EQ(out.size(), 48000u);

    constexpr size_t kFft = 16384;
    const auto spectrum = testsig::magnitudeSpectrum(out, 480, kFft);
    double strongest = -1000.0;
    int strongestPartial = -1;
    for (int k = 0; k < 3; ++k)
    {
        const double level = yourstest::levelNear(spectrum, 220.0 * ratio[k], 48000.0, kFft);
        const double between = 220.0 * (ratio[k] + (k < 2 ? ratio[k + 1] : ratio[k] * 1.4)) / 2.0;
        EXPECT_GT(level, yourstest::levelNear(spectrum, between, 48000.0, kFft) + 20.0) << k;
        if (level > strongest) strongest = level, strongestPartial = k;
    }
    // The strongest of the sound (its first partial) is the strongest of the note too.
    EXPECT_EQ(strongestPartial, 0);
    EXPECT_NEAR(testsig::spectralPeak(out, 480, kFft, 48000.0, 100.0, 2000.0), 220.0, 2.0);
}
