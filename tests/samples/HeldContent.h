#pragma once

// The three loaders of a user's sound file, and everything a refused load could have changed in
// a processor (the BODY sample, METAL's loaded sound, MACHINE's frames and every parameter),
// taken before and compared after.

#include "SoundFiles.h"
#include "common/ProcessorHarness.h"
#include "yours/YoursFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace soundfiles
{

struct FileLoader
{
    const char* what;
    std::function<bool(AyTumboProcessor&, const juce::File&)> load;
};

inline const std::vector<FileLoader>& fileLoaders()
{
    static const std::vector<FileLoader> loaders{
        {"BODY's sample", [](AyTumboProcessor& p, const juce::File& f) { return p.loadLaneSample(0, f); }},
        {"METAL's sound", [](AyTumboProcessor& p, const juce::File& f) { return p.loadSoundFile(f); }},
        {"MACHINE's wave", [](AyTumboProcessor& p, const juce::File& f) { return p.loadWaveFile(f); }},
    };
    return loaders;
}

// Gives every loader's content something to lose: the bell loaded by all three, and the
// parameters a load that went through would set (METAL's source, MACHINE's wave and corners)
// elsewhere.
inline void holdABell(testproc::ProcessorHarness& h)
{
    const auto bell = writeMono("bell", Kind::wav, 48000.0, yourstest::bell());
    for (const auto& loader : fileLoaders()) ASSERT_TRUE(loader.load(h.processor(), bell)) << loader.what;
    h.set("source", 0.0f);
    h.set("m_wave", 12.0f);
    for (const char* corner : {"m_mat_a", "m_mat_b", "m_mat_c", "m_mat_d"}) h.set(corner, 0.0f);
}

struct Held
{
    const aytumbo::LaneSample* bodySample = nullptr; // while BODY plays its sample
    uint32_t bodyGeneration = 0;
    juce::String bodyName;
    aytumbo::LoadedSound sound;
    size_t playableSound = 0;
    juce::String waveText;
    std::vector<float> waveFrames;
    std::vector<float> parameters;
};

inline Held heldBy(AyTumboProcessor& p)
{
    Held held;
    held.bodySample = p.laneSample(0);
    held.bodyGeneration = p.laneSampleGeneration(0);
    held.bodyName = p.laneSampleName(0);
    held.sound = p.loadedSound();
    held.playableSound = p.playableSoundLength();
    held.waveText = p.waveFileText();
    int frames = 0;
    held.waveFrames = p.materialFrames(aytumbo::kMachineFromFile, frames);
    for (auto* parameter : p.getParameters()) held.parameters.push_back(parameter->getValue());
    return held;
}

inline void expectSame(const Held& after, const Held& before)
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

} // namespace soundfiles
