#include "plugin/WaveTexts.h"

#include "engine/waves/LaneNames.h"
#include "engine/waves/WaveBank.h"
#include "plugin/TypedText.h"

#include <cmath>

namespace
{
constexpr int kLabelOffset = 32;                   // a label's number is the wave's index + 32
constexpr int kFileWave = aytumbo::kBankWaveCount; // "m_wave" after the built-in waves: the loaded frames
constexpr int kFirstFamilyMaterial = 5;            // MACHINE material of wave family 0
constexpr int kFamilies = aytumbo::kNumMachineMaterials - kFirstFamilyMaterial;

// The text after the longest wave category name it starts with ("42" of "TRI-SAW 42"), or the
// whole text.
juce::String withoutCategory(const juce::String& text)
{
    int longest = 0;
    for (int wave = 0; wave < aytumbo::kBankWaveCount; ++wave)
    {
        const juce::String name = aytumbo::waveCategoryName(wave);
        if (name.length() > longest && text.startsWithIgnoreCase(name)) longest = name.length();
    }
    return text.substring(longest);
}
} // namespace

juce::String waveLabel(int wave)
{
    return juce::String(aytumbo::waveCategoryName(wave)) + " " + juce::String(wave + kLabelOffset);
}

juce::String machineWaveText(int wave)
{
    return wave == kFileWave ? juce::String("CUSTOM") : waveLabel(wave);
}

// The lanes' Wave source plays the wave families, which are the MACHINE materials from index 5 on.
juce::String sourceWaveText(int wave)
{
    return aytumbo::machineMaterialName(wave + kFirstFamilyMaterial);
}

int waveFromText(const juce::String& text)
{
    const auto number = typedNumber(withoutCategory(text.trim()));
    if (!number || number->rest.isNotEmpty()) return kUnreadableInt;
    const double wave = std::round(number->value) - kLabelOffset;
    return int(juce::jlimit(0.0, double(aytumbo::kBankWaveCount - 1), wave));
}

int machineWaveFromText(const juce::String& text)
{
    return text.trim().equalsIgnoreCase("CUSTOM") ? kFileWave : waveFromText(text);
}

int sourceWaveFromText(const juce::String& text)
{
    const auto name = text.trim();
    for (int wave = 0; wave < kFamilies; ++wave)
        if (name.equalsIgnoreCase(sourceWaveText(wave))) return wave;
    return kUnreadableInt;
}
