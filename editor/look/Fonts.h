#pragma once

// The editor's one way to make a font: the default sans-serif at a height, plain or bold.

#include <juce_graphics/juce_graphics.h>

inline juce::Font uiFont(float height, bool bold = false)
{
    return juce::Font(height, bold ? juce::Font::bold : juce::Font::plain);
}
