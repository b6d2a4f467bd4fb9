// Ogg Vorbis files, chained ones above all (JUCE's Ogg reader crashes on a second link with fewer
// channels than the first), are refused by every loader of sound files whatever their name, with
// the answer any unreadable file gets, and change nothing.

#include "SoundFiles.h"
#include "common/ProcessorHarness.h"
#include "library/samples/LaneSampleFile.h"
#include "library/samples/SoundFile.h"
#include "yours/YoursFixture.h"

#include <gtest/gtest.h>

#include <functional>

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

// Everything a refused load could have changed: the BODY sample, METAL's sound, MACHINE's frames
// and every parameter.
struct Held
{
    const LaneSample* bodySample = nullptr; // while BODY plays its sample
    uint32_t bodyGeneration = 0;
    juce::String bodyName;
    LoadedSound sound;
    size_t playableSound = 0;
    juce::String waveText;
    std::vector<float> waveFrames;
    std::vector<float> parameters;
};

Held heldBy(AyTumboProcessor& p)
{
    Held held;
    held.bodySample = p.laneSample(0);
    held.bodyGeneration = p.laneSampleGeneration(0);
    held.bodyName = p.laneSampleName(0);
    held.sound = p.loadedSound();
    held.playableSound = p.playableSoundLength();
    held.waveText = p.waveFileText();
    int frames = 0;
    held.waveFrames = p.materialFrames(kMachineFromFile, frames);
    for (auto* parameter : p.getParameters()) held.parameters.push_back(parameter->getValue());
    return held;
}

void expectSame(const Held& after, const Held& before)
{
    EXPECT_EQ(after.bodySample, before.bodySample);
    EXPECT_EQ(after.bodyGeneration, before.bodyGeneration);
    EXPECT_EQ(after.bodyName, before.bodyName);
    EXPECT_EQ(after.sound.name, before.sound.name);
    EXPECT_EQ(after.sound.path, before.sound.path);
    EXPECT_EQ(after.sound.excerpt, before.sound.excerpt);
    EXPECT_TRUE(yourstest::sameMaterial(after.sound.material, before.sound.material));
    EXPECT_EQ(after.playableSound, before.playableSound);
    EXPECT_EQ(after.waveText, before.waveText);
    EXPECT_EQ(after.waveFrames, before.waveFrames);
    EXPECT_EQ(after.parameters, before.parameters);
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
    const auto bell = writeMono("bell", Kind::wav, 48000.0, yourstest::bell());
    testproc::ProcessorHarness h;
    auto& p = h.processor();
    ASSERT_TRUE(p.loadLaneSample(0, bell));
    ASSERT_TRUE(p.loadSoundFile(bell));
    ASSERT_TRUE(p.loadWaveFile(bell));
    // Parameters a load that went through would set: METAL's source and MACHINE's wave and corners.
    h.set("source", 0.0f);
    h.set("m_wave", 12.0f);
    for (const char* corner : {"m_mat_a", "m_mat_b", "m_mat_c", "m_mat_d"}) h.set(corner, 0.0f);
    const Held before = heldBy(p);
    ASSERT_NE(before.bodySample, nullptr);
    ASSERT_FALSE(before.sound.excerpt.empty());
    ASSERT_FALSE(before.waveFrames.empty());

    const struct
    {
        const char* what;
        std::function<bool(AyTumboProcessor&, const juce::File&)> load;
    } loaders[] = {
        {"BODY's sample", [](AyTumboProcessor& q, const juce::File& f) { return q.loadLaneSample(0, f); }},
        {"METAL's sound", [](AyTumboProcessor& q, const juce::File& f) { return q.loadSoundFile(f); }},
        {"MACHINE's wave", [](AyTumboProcessor& q, const juce::File& f) { return q.loadWaveFile(f); }},
    };
    for (const auto& file : oggFiles(oneSecondTone()))
        for (const auto& loader : loaders)
        {
            SCOPED_TRACE(juce::String(loader.what) + ", " + file.what);
            EXPECT_FALSE(loader.load(p, file.file));
            expectSame(heldBy(p), before);
        }
}
