#include "plugin/WaveTexts.h"

#include "engine/waves/LaneNames.h"
#include "engine/waves/WaveBank.h"

juce::String waveLabel(int wave)
{
    return juce::String(aytumbo::waveCategoryName(wave)) + " " + juce::String(wave + 32);
}

juce::String machineWaveText(int wave)
{
    return wave == 95 ? juce::String("CUSTOM") : waveLabel(wave);
}

// The lanes' Wave source plays the wave families, which are the MACHINE materials from index 5 on.
juce::String sourceWaveText(int wave)
{
    return aytumbo::machineMaterialName(wave + 5);
}
