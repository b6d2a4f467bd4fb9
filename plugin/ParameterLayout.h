#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The instrument's 201 automatable parameters, in their host index order. Called once, by the
// processor's constructor.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

constexpr int kNumParameters = 201;
