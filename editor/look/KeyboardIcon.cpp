/*
 * Draws a keyboard glyph: ten white keys share the width evenly, then black keys are painted over
 * the boundaries between them, so the black keys sit on top.
 */
#include "editor/look/KeyboardIcon.h"

#include <algorithm>

void drawKeyboardIcon(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    const auto d = area.getWidth() / 10.0f;
    for (int i = 0; i < 10; ++i)
    {
        // Each white key is a tenth of the width less one pixel, which leaves a gap between keys;
        // the max calls keep the size from going negative in a tiny area.
        const juce::Rectangle<float> key(area.getX() + float(i) * d + 0.5f, area.getY(), std::max(d - 1.0f, 0.0f),
                                         std::max(area.getHeight(), 0.0f));
        g.setColour(colour.withAlpha(0.28f));
        g.fillRoundedRectangle(key, 1.5f);
        g.setColour(colour.withAlpha(0.75f));
        g.drawRoundedRectangle(key, 1.5f, 1.0f);
    }
    // An octave has no black key after its third and seventh white keys (E and B).
    for (int i = 0; i < 9; ++i)
    {
        if (i % 7 == 2 || i % 7 == 6) continue;
        // A black key is 0.6 of a white key's width, centred on the line after white key i.
        const juce::Rectangle<float> key(area.getX() + (float(i) + 1.0f) * d - 0.3f * d, area.getY(), 0.6f * d,
                                         0.6f * area.getHeight());
        g.setColour(colour.darker(0.6f));
        g.fillRoundedRectangle(key, 1.5f);
        g.setColour(colour);
        g.drawRoundedRectangle(key, 1.5f, 1.0f);
    }
}
