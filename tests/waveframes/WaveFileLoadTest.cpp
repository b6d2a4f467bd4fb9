/*
 * Tests loading sound files with loadWaveFile. Each test writes real 24-bit WAV files with JUCE's
 * WavAudioFormat, loads them into a processor, and checks the caption, the "m_wave" parameter, the
 * four corner materials and the path saved in the MWAVE element. A good load selects wave 95 and
 * puts material 4 on exactly one corner. A file that gives no frames, or cannot be read at all,
 * must leave the caption, wave and corners from the load before it untouched.
 */
#include "WaveFrameFixture.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

using namespace wavetest;

namespace
{
// Writes the channels (all of one length) as a 24-bit WAV file in the test's private HOME.
juce::File writeWav(const juce::String& name, const std::vector<std::vector<float>>& channels,
                    double rate = 48000.0)
{
    const auto dir = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile("waves");
    dir.createDirectory();
    const auto file = dir.getChildFile(name);
    // The output stream from createOutputStream writes after any existing content, so a file left
    // by an earlier run is deleted first; otherwise a second WAV would be appended to the old one.
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(file.createOutputStream().release(), rate, unsigned(channels.size()), 24, {}, 0));
    // If no writer can be made, the file is returned as it is, so the caller's load assertion
    // fails instead of this helper dereferencing null.
    if (writer == nullptr) return file;
    std::vector<const float*> pointers;
    for (const auto& c : channels) pointers.push_back(c.data());
    // The length is taken from the first channel, so channels must be non-empty and all of one
    // length. The writer finishes the file when the unique_ptr destroys it on return, before
    // anything loads it.
    writer->writeFromFloatArrays(pointers.data(), int(channels.size()), int(channels[0].size()));
    return file;
}

// Taken by value and flipped in sign, so a channel and its negation sum to zero sample by sample.
std::vector<float> negated(std::vector<float> x)
{
    for (auto& v : x) v = -v;
    return x;
}
} // namespace

TEST(WaveFileLoad, ASawFileLoadsAsFramesNamedAfterTheFile)
{
    AyTumboProcessor p;
    const auto file = writeWav("saw220.wav", {saw(220.0, 1.0, 48000.0, 0.8), saw(220.0, 1.0, 48000.0, 0.4)});
    ASSERT_TRUE(p.loadWaveFile(file));
    EXPECT_EQ(p.waveFileText(), "\"saw220\"  32 frames  (220 Hz)");
    EXPECT_EQ(p.paramValue("m_wave"), 95.0f);
    int fromFile = 0;
    // Counts the corners holding material 4; the load must set exactly one of them.
    for (const char* id : {"m_mat_a", "m_mat_b", "m_mat_c", "m_mat_d"}) fromFile += p.paramValue(id) == 4.0f;
    EXPECT_EQ(fromFile, 1);
    juce::MemoryBlock state;
    p.getStateInformation(state);
    const auto doc = juce::AudioProcessor::getXmlFromBinary(state.getData(), int(state.getSize()));
    EXPECT_EQ(doc->getChildByName("MWAVE")->getStringAttribute("path"), file.getFullPathName());

    // As many channels as a file may have.
    ASSERT_TRUE(p.loadWaveFile(writeWav("wide.wav", std::vector<std::vector<float>>(64, saw(220.0, 0.1)))));
    EXPECT_EQ(p.waveFileText(), "\"wide\"  32 frames  (220 Hz)");

    // At 44.1 kHz the frames are cut at the file's own rate.
    ASSERT_TRUE(p.loadWaveFile(writeWav("low.wav", {saw(100.0, 1.0, 44100.0)}, 44100.0)));
    EXPECT_EQ(p.waveFileText(), "\"low\"  32 frames  (100 Hz)");
}

TEST(WaveFileLoad, FilesThatGiveNoFramesChangeNothing)
{
    const auto dir = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    const auto garbage = dir.getChildFile("garbage.wav");
    garbage.replaceWithText("this is not a sound");
    // 20.5 s of silence, then 1 s of saw; the case expects no frames, so nothing after the first
    // 20 s may count.
    std::vector<float> lateSaw(size_t(20.5 * 48000.0), 0.0f);
    const auto tail = saw(220.0, 1.0);
    lateSaw.insert(lateSaw.end(), tail.begin(), tail.end());
    const auto s = saw(220.0, 1.0, 48000.0, 0.5);
    // One channel more than any file may have, each a good saw: refused before anything is read.
    const auto tooMany = writeWav("many.wav", std::vector<std::vector<float>>(65, saw(220.0, 0.1)));
    // 65 channels of 0.1 s at 48 kHz in 3 bytes a sample give 65 × 4800 × 3 bytes, so the file
    // really holds its data and the refusal can only come from the channel count.
    ASSERT_GT(tooMany.getSize(), 65 * 4800 * 3);

    struct Case
    {
        const char* what;
        juce::File file;
    };
    const Case cases[] = {
        {"missing", dir.getChildFile("missing.wav")},
        {"not a sound file", garbage},
        {"silent", writeWav("silent.wav", {std::vector<float>(48000, 0.0f)})},
        {"a 5 ms burst", writeWav("burst.wav", {saw(220.0, 0.005)})},
        {"channels that cancel", writeWav("cancel.wav", {s, negated(s)})},
        {"the saw after the first 20 s", writeWav("late.wav", {lateSaw})},
        {"65 channels", tooMany},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        AyTumboProcessor p;
        // Each case starts from a good load, then moves the wave and corner A off what a load
        // would set, so any change by the failed load would show.
        ASSERT_TRUE(p.loadWaveFile(writeWav("before.wav", {sine(110.0, 1.0)})));
        p.setParam("m_wave", 12.0f);
        p.setParam("m_mat_a", 0.0f);
        EXPECT_FALSE(p.loadWaveFile(c.file));
        EXPECT_EQ(p.waveFileText(), "\"before\"  32 frames  (110 Hz)");
        EXPECT_EQ(p.paramValue("m_wave"), 12.0f);
        EXPECT_EQ(p.paramValue("m_mat_a"), 0.0f);
    }
}
