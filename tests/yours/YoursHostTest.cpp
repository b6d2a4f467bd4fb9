// Through the built bundle in the headless host: a project state holding a SOUND plays METAL notes
// whose spectrum follows the loaded sound's partials.

#include "YoursFixture.h"
#include "common/HostRun.h"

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
