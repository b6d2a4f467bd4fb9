// Ogg Vorbis files, chained ones above all (JUCE's Ogg reader crashes on a second link with fewer
// channels than the first), are refused by every loader of sound files whatever their name, with
// the answer any unreadable file gets, and change nothing.

#include "HeldContent.h"
#include "SoundFiles.h"
#include "common/ProcessorHarness.h"
#include "library/samples/LaneSampleFile.h"
#include "library/samples/SoundFile.h"
#include "yours/YoursFixture.h"

#include <gtest/gtest.h>

using namespace aytumbo;
using namespace soundfiles;

namespace
{
const char* const kUnreadable = "The file is not a sound file that can be read.";

// 1 s of a decaying tone at 48 kHz: every loader takes it from a WAV file.
std::vector<float> oneSecondTone()
{
    return hitAfterSilence(48000.0, 0, 1.0, 0.5f);
}
} // namespace

TEST(OggFiles, AreNotSoundFilesTheReaderReadsWhateverTheirNameOrLinks)
{
    for (const auto& c : oggFiles(oneSecondTone()))
    {
        SCOPED_TRACE(c.what);
        ASSERT_GT(c.file.getSize(), 0);
        for (double seconds : {6.0, 10.0, 20.0}) // what a lane sample, METAL and MACHINE read
        {
            const SoundFile sound = readSoundFile(c.file, seconds);
            EXPECT_FALSE(sound.ok);
            EXPECT_EQ(sound.error, kUnreadable);
            EXPECT_TRUE(sound.samples.empty());
        }
        const LaneSampleLoad load = loadLaneSampleFile(c.file);
        EXPECT_EQ(load.sample, nullptr);
        EXPECT_EQ(load.error, kUnreadable);
    }
}

TEST(OggFiles, EveryLoaderRefusesThemAndKeepsWhatItHad)
{
    testproc::ProcessorHarness h;
    auto& p = h.processor();
    holdABell(h);
    const Held before = heldBy(p);
    ASSERT_NE(before.bodySample, nullptr);
    ASSERT_FALSE(before.sound.excerpt.empty());
    ASSERT_FALSE(before.waveFrames.empty());

    for (const auto& file : oggFiles(oneSecondTone()))
        for (const auto& loader : fileLoaders())
        {
            SCOPED_TRACE(juce::String(loader.what) + ", " + file.what);
            EXPECT_FALSE(loader.load(p, file.file));
            expectSame(heldBy(p), before);
        }
}
