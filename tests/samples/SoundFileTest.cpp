// The one sound-file reader: every format, channels averaged, the length asked for, and the files
// it must refuse without allocating for what a header claims.

#include "library/samples/SoundFile.h"
#include "SameSamples.h"
#include "SoundFiles.h"

#include <gtest/gtest.h>

using namespace aytumbo;
using namespace soundfiles;

TEST(SoundFile, ReadsEachFormatAsTheMeanOfItsChannelsAtItsOwnRate)
{
    struct Case
    {
        Kind kind;
        double rate;
        std::vector<float> levels; // one constant per channel
        float mean;
    };
    const Case cases[] = {
        {Kind::wav, 44100.0, {0.5f}, 0.5f},
        {Kind::aiff, 48000.0, {0.5f, -0.1f}, 0.2f},
        {Kind::flac, 96000.0, {0.1f, 0.2f, 0.3f, 0.4f}, 0.25f},
        {Kind::wav, 8000.0, {0.1f, 0.2f, 0.3f, 0.4f}, 0.25f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << extensionOf(c.kind) << " " << c.levels.size() << " channels");
        Channels channels;
        for (float level : c.levels) channels.push_back(std::vector<float>(1000, level));
        const auto file = write("mean", c.kind, c.rate, channels);
        // Ten seconds is far more than the 1000 frames hold even at 8000 Hz (80000 samples), so
        // the whole file comes back and `fileLength` and the sample count agree.
        const SoundFile sound = readSoundFile(file, 10.0);
        ASSERT_TRUE(sound.ok) << sound.error;
        EXPECT_EQ(sound.sampleRate, c.rate);
        EXPECT_EQ(sound.fileLength, 1000);
        ASSERT_EQ(sound.samples.size(), 1000u);
        // The first, middle and last frames are checked; for the stereo AIFF, 0.5 and -0.1 average
        // to 0.2, and the 24-bit rounding in `write` stays well inside the 1e-6 tolerance.
        for (size_t i : {size_t(0), size_t(500), size_t(999)}) EXPECT_NEAR(sound.samples[i], c.mean, 1e-6);
    }
}

// The 24000 frames at 8000 Hz last 3 s. Asking for 1 s yields 8000 samples, while `fileLength`
// still reports all 24000.
TEST(SoundFile, ReadsAtMostTheLengthItIsAskedFor)
{
    const auto file = writeMono("long", Kind::wav, 8000.0, std::vector<float>(24000, 0.25f));
    const SoundFile sound = readSoundFile(file, 1.0);
    ASSERT_TRUE(sound.ok);
    EXPECT_EQ(sound.samples.size(), 8000u);
    EXPECT_EQ(sound.fileLength, 24000);

    // A header that claims 4 GB of data: only what the file holds is read.
    const auto liar = writeRawWav("liar", 1, 8000, std::vector<int16_t>(100, 8000), 0xfffffff0u);
    // Six seconds at 8000 Hz would allow 48000 samples, and the header claims more still. Only the
    // 100 frames actually written come back, so the claimed size never decides how much is read.
    const SoundFile bounded = readSoundFile(liar, 6.0);
    ASSERT_TRUE(bounded.ok) << bounded.error;
    EXPECT_EQ(bounded.samples.size(), 100u);
}

// Each case must fail with exactly its message and leave `samples` empty, so a caller can show the
// error without checking for partial data.
TEST(SoundFile, RefusesWhatItCannotReadAndSaysWhy)
{
    const auto garbage = scratch("garbage.wav");
    garbage.replaceWithText("this is not a sound file at all, only some words");
    const auto empty = scratch("empty.wav");
    empty.replaceWithText("");
    const char* const unreadable = "The file is not a sound file that can be read.";

    struct Case
    {
        const char* what;
        juce::File file;
        double seconds;
        const char* error;
    };
    // The rows sit one step past the limits accepted at the end of this test: 65 channels against
    // 64, and 768001 Hz against 768000. A length of 0 seconds and a NaN length give the same
    // "Nothing to read."
    const Case cases[] = {
        {"a missing file", scratch("missing.wav"), 6.0, "The file does not exist."},
        {"a folder", scratch("folder.wav"), 6.0, "The file does not exist."},
        {"text named .wav", garbage, 6.0, unreadable},
        {"a file of no bytes", empty, 6.0, unreadable},
        {"a header without samples", writeRawWav("headerOnly", 1, 44100, {}), 6.0, "The file is empty."},
        {"65 channels", writeRawWav("channels65", 65, 44100, std::vector<int16_t>(65 * 10, 1000)), 6.0,
         "The file has too many channels."},
        {"768001 Hz", writeRawWav("fast", 1, 768001, std::vector<int16_t>(100, 1000)), 6.0,
         "The file's sample rate is not supported."},
        {"0 Hz", writeRawWav("still", 1, 0, std::vector<int16_t>(100, 1000)), 6.0, unreadable},
        {"no length asked for", writeRawWav("fine", 1, 44100, std::vector<int16_t>(100, 1000)), 0.0,
         "Nothing to read."},
        {"a NaN length", writeRawWav("fine", 1, 44100, std::vector<int16_t>(100, 1000)),
         std::numeric_limits<double>::quiet_NaN(), "Nothing to read."},
    };
    // The folder is made after the cases are built but before any read. It is reported as a file
    // that does not exist, just like the missing one.
    scratch("folder.wav").createDirectory();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const SoundFile sound = readSoundFile(c.file, c.seconds);
        EXPECT_FALSE(sound.ok);
        EXPECT_EQ(sound.error, c.error);
        EXPECT_TRUE(sound.samples.empty());
    }

    // The limits themselves are accepted.
    EXPECT_TRUE(
        readSoundFile(writeRawWav("channels64", 64, 44100, std::vector<int16_t>(64 * 10, 1000)), 1.0).ok);
    EXPECT_TRUE(readSoundFile(writeRawWav("fastest", 1, 768000, std::vector<int16_t>(100, 1000)), 1.0).ok);
}

TEST(SoundFile, AFrameWhoseMeanIsNotFiniteReadsAsSilence)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* what;
        int channels;
        int bits; // of the floats
        std::vector<double> samples;
        std::vector<float> mono;
    };
    // Tracing the stereo row frame by frame: (NaN, 0.5) and (inf, 0.25) have non-finite means. In
    // (inf, -inf) the sum is NaN. All three therefore read as 0. Then (0.5, 0.25) gives 0.375.
    const Case cases[] = {
        {"mono, 32-bit", 1, 32, {0.5, nan, inf, -inf, -0.25}, {0.5f, 0.0f, 0.0f, 0.0f, -0.25f}},
        // A frame of one NaN or infinite channel is silent as a whole; two largest floats of one
        // sign have a finite mean.
        {"stereo, 32-bit",
         2,
         32,
         {nan, 0.5, inf, 0.25, inf, -inf, 0.5, 0.25, 3e38, 3e38},
         {0.0f, 0.0f, 0.0f, 0.375f, 3e38f}},
        // A double beyond float's range is infinite once read as a float.
        {"mono, 64-bit", 1, 64, {nan, 1e300, -1e300, 0.75}, {0.0f, 0.0f, 0.0f, 0.75f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Pcm pcm;
        pcm.channels = c.channels;
        pcm.bits = c.bits;
        // With `real` set, the WAV holds floats of `bits` width taken from `reals`. Every case
        // holds only a few frames, so the 1 s limit at 48000 Hz never cuts any off.
        pcm.real = true;
        pcm.reals = c.samples;
        const SoundFile sound = readSoundFile(writeBytes("nonFinite.wav", wavFile(pcm, 48000)), 1.0);
        ASSERT_TRUE(sound.ok) << sound.error;
        expectSameSamples(sound.samples, c.mono, "samples");
    }
}
