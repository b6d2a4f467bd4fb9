// Through the built bundle in the headless host: a project state holding a SOUND plays METAL notes
// whose spectrum follows the loaded sound's partials, and one whose SOUND names a file the
// instrument does not read loads without it.

#include "YoursFixture.h"
#include "common/HostRun.h"
#include "samples/SoundFiles.h"

TEST(YoursHost, AStateWithASoundPlaysItsPartialsOnMetal)
{
    hostrun::ScratchDir scratch;
    testproc::ProcessorHarness h;
    yourstest::plainYours(h);
    ASSERT_TRUE(h.processor().loadSound(yourstest::bell(), 48000.0, "bell", {}));
    const auto loaded = h.processor().loadedSound();
    const float* ratio = loaded.material.ratio;

    juce::MemoryBlock block;
    h.processor().getStateInformation(block);
    ASSERT_TRUE(hostrun::writeHostState(scratch.file("in.state"), block));

    // One METAL note (72: the material at 220 Hz) at the start.
    juce::MidiMessageSequence notes;
    notes.addEvent(juce::MidiMessage::noteOn(1, 72, juce::uint8(127)), 0);
    notes.addEvent(juce::MidiMessage::noteOff(1, 72), 960);
    ASSERT_TRUE(hostrun::writeMidiFile(scratch.file("note.mid"), notes));

    const auto result = hostrun::runHost({"render", hostrun::bundle().getFullPathName(), "--out",
                                          scratch.file("out.wav").getFullPathName(), "--seconds", "1", "--midi",
                                          scratch.file("note.mid").getFullPathName(), "--state-in",
                                          scratch.file("in.state").getFullPathName()});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const auto out = hostrun::readWavLeft(scratch.file("out.wav"));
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

TEST(YoursHost, AStateNamingAChainedOggFileLoadsWithoutReadingIt)
{
    // A SOUND without usable samples whose path names an Ogg chain of a stereo then a mono link
    // (named .wav): the file is refused and the sound stays without an excerpt.
    hostrun::ScratchDir scratch;
    testproc::ProcessorHarness h;
    ASSERT_TRUE(h.processor().loadSound(yourstest::bell(), 48000.0, "bell", {}));
    const auto bell = yourstest::bell(48000.0, 1.0);
    const auto chain = soundfiles::writeChain(
        "chain.wav", {soundfiles::oggStream(48000.0, {bell, bell}), soundfiles::oggStream(48000.0, {bell})});
    juce::MemoryBlock block;
    h.processor().getStateInformation(block);
    auto doc = juce::AudioProcessor::getXmlFromBinary(block.getData(), int(block.getSize()));
    ASSERT_NE(doc, nullptr);
    auto* sound = doc->getChildByName("YOURS")->getChildByName("SOUND");
    ASSERT_NE(sound, nullptr);
    sound->removeAttribute("pcm");
    sound->setAttribute("path", chain.getFullPathName());
    juce::AudioProcessor::copyXmlToBinary(*doc, block);
    ASSERT_TRUE(hostrun::writeHostState(scratch.file("in.state"), block));

    const auto result = hostrun::runHost({"render", hostrun::bundle().getFullPathName(), "--out",
                                          scratch.file("out.wav").getFullPathName(), "--seconds", "0.1",
                                          "--state-in", scratch.file("in.state").getFullPathName(),
                                          "--state-out", scratch.file("out.state").getFullPathName()});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const auto saved = hostrun::componentState(scratch.file("out.state"));
    const auto back = juce::AudioProcessor::getXmlFromBinary(saved.getData(), int(saved.getSize()));
    ASSERT_NE(back, nullptr);
    const auto* kept = back->getChildByName("YOURS")->getChildByName("SOUND");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->getStringAttribute("path"), chain.getFullPathName());
    EXPECT_FALSE(kept->hasAttribute("pcm"));
}
