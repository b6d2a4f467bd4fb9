/*
 * Paints a dark rounded well with a thin line border inside the view's bounds, or nothing when
 * built without one.
 */
#include "editor/PlaceholderView.h"

#include "editor/Palette.h"

void PlaceholderView::paint(juce::Graphics& g)
{
    if (!well) return;
    const auto r = getLocalBounds().toFloat().reduced(0.5f);
    g.setColour(Palette::deepBackground);
    g.fillRoundedRectangle(r, 3.0f);
    g.setColour(Palette::lines);
    g.drawRoundedRectangle(r, 3.0f, 1.0f);
}
