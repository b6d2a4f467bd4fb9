#pragma once

#include <juce_core/juce_core.h>

// Texts of the wave choices.
juce::String waveLabel(int wave);       // "wave": the wave's category and the number wave + 32
juce::String machineWaveText(int wave); // "m_wave": waveLabel, or "CUSTOM" for 95 (frames from a file)
juce::String sourceWaveText(int wave);  // "*_wave": the wave family's name, "Saw Rip" .. "Stack"
