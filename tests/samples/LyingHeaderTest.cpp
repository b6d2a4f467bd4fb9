// Sound files whose headers claim more than the files hold: every loader reads what the file has,
// so a few kilobytes that claim gigabytes at the highest rate and channel count answer at once
// instead of reading seconds of zeros, and a file cut short loads what is left of it.

#include "SoundFiles.h"
#include "common/ProcessorHarness.h"
#include "library/samples/SoundFile.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace aytumbo;
using namespace soundfiles;

namespace
{
// `frames` frames of `channels` equal values: a 24 kHz tone (a period of 32 frames at 768 kHz).
std::vector<int16_t> toneFrames(int channels, int frames)
{
    std::vector<int16_t> x;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            x.push_back(int16_t(std::lround(20000.0 * std::sin(2.0 * M_PI * double(i) / 32.0))));
    return x;
}

std::vector<float> toneSeconds(double rate, double seconds)
{
    std::vector<float> x(size_t(rate * seconds));
    for (size_t i = 0; i < x.size(); ++i) x[i] = float(0.5 * std::sin(2.0 * M_PI * 440.0 * double(i) / rate));
    return x;
}

// About 4 KB: 64 channels of 16-bit samples, 31 frames.
constexpr int kWideChannels = 64;
constexpr int kSmallFrames = 31;

// A FLAC file of 8 channels at 384 kHz (FLAC's most channels) holding `frames`, which claims
// 2^36 - 1 frames.
juce::File lyingFlac(int frames)
{
    Channels channels(8, std::vector<float>(size_t(frames), 0.0f));
    for (auto& c : channels)
        for (size_t i = 0; i < c.size(); ++i) c[i] = float(0.6 * std::sin(2.0 * M_PI * double(i) / 32.0));
    const auto file = write("lyingFlac", Kind::flac, 384000.0, channels);
    claimFlacFrames(file, (uint64_t(1) << 36) - 1);
    return file;
}

// A 1 s mono FLAC at 48 kHz whose last 40 % of bytes are cut away.
juce::File cutFlac()
{
    const auto file = writeMono("cutFlac", Kind::flac, 48000.0, toneSeconds(48000.0, 1.0));
    truncate(file, size_t(file.getSize() * 6 / 10));
    return file;
}
} // namespace

TEST(LyingHeaders, EachFormatReadsOnlyTheFramesTheFileHolds)
{
    const auto wide = toneFrames(kWideChannels, kSmallFrames);
    const auto mono = toneFrames(1, 1000);
    struct Case
    {
        const char* what;
        juce::File file;
        double rate;
        juce::int64 frames; // -1: fewer than the whole, more than none
    };
    const Case cases[] = {
        {"WAV, 4 KB claiming 4 GB, 64 channels at 768 kHz",
         writeRawWav("lyingWav", kWideChannels, 768000, wide, 0xfffffff0u), 768000.0, kSmallFrames},
        {"WAV whose data chunk was cut short", writeRawWav("cutWav", 1, 44100, mono, 2000 * 2), 44100.0,
         1000},
        {"AIFF, 4 KB claiming 4 GB, 64 channels at 768 kHz",
         writeRawAiff("lyingAiff", kWideChannels, 768000, wide, 0x7fffffffu, 0xfffffff0u), 768000.0,
         kSmallFrames},
        {"AIFF whose sound data was cut short", writeRawAiff("cutAiff", 1, 96000, mono, 2000, 2000 * 2),
         96000.0, 1000},
        {"FLAC claiming 2^36 frames, 8 channels at 384 kHz", lyingFlac(3000), 384000.0, 3000},
        {"FLAC cut in the middle of its stream", cutFlac(), 48000.0, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.file.existsAsFile());
        for (double seconds : {6.0, 10.0, 20.0}) // what a lane sample, METAL and MACHINE read
        {
            const SoundFile sound = readSoundFile(c.file, seconds);
            ASSERT_TRUE(sound.ok) << sound.error;
            EXPECT_EQ(sound.sampleRate, c.rate);
            if (c.frames >= 0)
            {
                EXPECT_EQ(juce::int64(sound.samples.size()), c.frames);
                EXPECT_EQ(sound.fileLength, c.frames);
            }
            else
            {
                EXPECT_GT(sound.samples.size(), 48000u * 3 / 10);
                EXPECT_LT(sound.samples.size(), 48000u - 4096u);
            }
            // Every channel is still read and averaged: the tone is all there.
            float peak = 0.0f;
            for (float x : sound.samples) peak = std::max(peak, std::abs(x));
            EXPECT_GT(peak, 0.4f);
        }
    }
}

TEST(LyingHeaders, EveryLoaderTakesOnlyWhatTheFileHolds)
{
    const auto lying =
        writeRawWav("lyingAll", kWideChannels, 768000, toneFrames(kWideChannels, kSmallFrames), 0xfffffff0u);
    testproc::ProcessorHarness h;
    auto& proc = h.processor();

    // A lane sample: the 31 frames (trimmed at its onset), not 4 s of silence after them.
    ASSERT_TRUE(proc.loadLaneSample(1, lying));
    const LaneSample* sample = proc.laneSample(1);
    ASSERT_NE(sample, nullptr);
    EXPECT_LE(sample->samples.size(), size_t(kSmallFrames));
    EXPECT_GE(sample->samples.size(), 16u);

    // METAL's loaded sound and MACHINE's frames: 40 microseconds of sound give neither.
    EXPECT_FALSE(proc.loadSoundFile(lying));
    EXPECT_FALSE(proc.loadWaveFile(lying));
    EXPECT_EQ(proc.waveFileFrameCount(), 0);

    // A state's SOUND without samples re-reads its path: the excerpt is what the file holds.
    juce::XmlElement yours("YOURS");
    auto* sound = yours.createNewChildElement("SOUND");
    sound->setAttribute("name", "lying");
    sound->setAttribute("path", lying.getFullPathName());
    proc.readSoundXml(*sound);
    EXPECT_TRUE(proc.loadedSound().loaded);
    EXPECT_LE(proc.loadedSound().excerpt.size(), size_t(kSmallFrames));
    EXPECT_GT(proc.loadedSound().excerpt.size(), 0u);
}
