#pragma once

#include <juce_graphics/juce_graphics.h>

// A small keyboard of ten white and seven black keys filling `area`, in shades of `colour`.
void drawKeyboardIcon(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour);
