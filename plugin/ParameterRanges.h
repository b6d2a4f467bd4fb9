#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Range builders of the parameter set. Every continuous float parameter's normalised value is
// quantised to multiples of 2^-20, so a value a host writes back reads back identically.

// Linear start..end skewed so that `centre` maps to normalised 0.5 (skew computed in float).
juce::NormalisableRange<float> rangeWithCentre(float start, float end, float centre);

// The quantised mapping: keeps a stepped range (interval > 0) as it is; otherwise the same
// start, end and skew with the normalised value rounded to the nearest multiple of 2^-20.
juce::NormalisableRange<float> powerRange(const juce::NormalisableRange<float>& range);
