#pragma once

#include <juce_core/juce_core.h>

// Choice texts shared by the parameter layout and the editor. Built once per process on first use
// (thread-safe function-local statics) and returned by reference.
const juce::StringArray& metalMaterialNames();   // "Bar" .. "Yours"
const juce::StringArray& bodyMaterialNames();    // the BODY types "Kick" .. "Clap"
const juce::StringArray& machineMaterialNames(); // "Steam" .. "Stack"
const juce::StringArray& sourceNames();          // "Synth", "Wave", "Sample"
const juce::StringArray& motionShapeNames();     // "Off" .. "Recorded"
const juce::StringArray& motionRateNames();      // "4 bars" .. "1/8"
