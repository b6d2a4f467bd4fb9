#pragma once

// Shared by the kit tests: a fresh HOME for each test (the preset tests' fixture), the factory
// kits' names and the values each must hold, and small file helpers.

#include "presets/PresetFixture.h"

#include "library/presets/ContentFolders.h"

#include <juce_core/juce_core.h>

namespace kittest
{

// The factory kits in archive order with their tempo, swing, gate, grind and lane lengths and
// rates, BODY .. HIHAT.
struct FactoryKit
{
    const char* name;
    float bpm, swing, gate, grind;
    int lengths[5], rates[5];
};

inline const std::vector<FactoryKit>& factoryKits()
{
    static const std::vector<FactoryKit> kits = {
        {"Steel Factory", 128, 0, 0.45f, 0.32f, {32, 32, 32, 32, 32}, {2, 2, 2, 2, 2}},
        {"Broken Clock", 96, 0, 0.35f, 0, {30, 27, 29, 30, 29}, {3, 3, 3, 3, 3}},
        {"Vox House", 124, 0.25f, 0.5f, 0, {32, 32, 32, 32, 32}, {2, 2, 2, 2, 2}},
        {"Electro Wire", 128, 0, 0.4f, 0, {32, 32, 32, 32, 32}, {2, 2, 2, 2, 2}},
        {"Trap Spiral", 140, 0, 0.5f, 0, {32, 32, 32, 32, 32}, {2, 2, 2, 2, 2}},
        {"Swing Shop", 104, 0.6f, 0.6f, 0, {32, 32, 32, 32, 32}, {2, 2, 2, 2, 2}},
        {"Tribal Engine", 118, 0.18f, 0.5f, 0, {32, 32, 32, 32, 32}, {2, 2, 2, 2, 2}},
        {"Hyper Pulse", 150, 0, 0.5f, 0.22f, {32, 32, 32, 32, 32}, {2, 2, 4, 2, 2}},
        {"Gabber Ghost", 180, 0, 0.5f, 0.5f, {32, 32, 32, 32, 32}, {2, 2, 2, 2, 2}},
        {"Liquid Drum", 172, 0.12f, 0.5f, 0, {32, 32, 32, 32, 32}, {2, 2, 2, 2, 2}},
        {"Acid Rain", 132, 0, 0.5f, 0.18f, {32, 32, 32, 32, 32}, {2, 2, 2, 2, 2}},
        {"Arcade Crush", 140, 0, 0.5f, 0, {32, 32, 32, 32, 32}, {2, 2, 2, 2, 2}},
        {"Glass Garden", 100, 0, 0.8f, 0, {32, 32, 32, 32, 32}, {2, 2, 2, 2, 2}},
        {"Rust Belt", 108, 0, 0.5f, 0.25f, {32, 32, 32, 32, 32}, {2, 2, 2, 2, 2}},
        {"Dub Chamber", 84, 0.3f, 0.5f, 0, {32, 32, 32, 32, 32}, {2, 2, 2, 2, 2}},
        {"Noise Cathedral", 76, 0, 0.7f, 0, {32, 32, 32, 32, 32}, {2, 2, 2, 2, 2}},
    };
    return kits;
}

inline juce::File factoryKitFile(const char* name)
{
    return AyTumboProcessor::kitsFolder().getChildFile("Factory").getChildFile(juce::String(name) + ".atkit");
}

inline juce::File factoryPresetFile(int lane, const char* name)
{
    return AyTumboProcessor::laneFolder(lane).getChildFile("Factory").getChildFile(juce::String(name) +
                                                                                   ".atpreset");
}

inline juce::MemoryBlock bytesOf(const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData(block);
    return block;
}

// Every file below the folder, recursively, hidden ones (temporary files) included.
inline int countFiles(const juce::File& folder)
{
    return folder.findChildFiles(juce::File::findFiles, true).size();
}

class Kits : public presettest::FreshHome {};
class FactoryContent : public presettest::FreshHome
{
protected:
    void SetUp() override
    {
        presettest::FreshHome::SetUp();
        ASSERT_EQ(AyTumboProcessor::installFactoryContent(aytumbo::presetsRoot()), 96);
    }
};

} // namespace kittest
