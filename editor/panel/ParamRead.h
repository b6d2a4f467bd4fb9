#pragma once

// The editor's reading of a choice or integer parameter: its current raw value truncated to an
// int. A host may push anything through automation, so a value that is not finite (or a missing
// parameter) gives `fallback`. Message thread.

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

inline int rawParamInt(juce::AudioProcessorValueTreeState& tree, const juce::String& id, int fallback = -1)
{
    const auto* raw = tree.getRawParameterValue(id);
    if (raw == nullptr) return fallback;
    const float v = raw->load();
    return std::isfinite(v) && std::abs(v) < 1.0e6f ? int(v) : fallback;
}
