#pragma once

#include <juce_core/juce_core.h>

// Texts of the wave choices, and their inverses.
juce::String waveLabel(int wave);       // "wave": the wave's category and the number wave + 32
juce::String machineWaveText(int wave); // "m_wave": waveLabel, or "CUSTOM" for 95 (frames from a file)
juce::String sourceWaveText(int wave);  // "*_wave": the wave family's name, "Saw Rip" .. "Stack"

// The wave a typed text names, or kUnreadableInt (TypedText.h): a label's number, after a wave
// category name or alone (in any case), and nothing after it. The number in a label is the
// label's number, not the index: "SAW 42" and "42" are wave 10; numbers beyond the labels read as
// the first or last built-in wave.
int waveFromText(const juce::String& text);
// waveFromText, or 95 for "CUSTOM" (in any case).
int machineWaveFromText(const juce::String& text);
// The family whose name the text is (in any case), 0 .. 15.
int sourceWaveFromText(const juce::String& text);
