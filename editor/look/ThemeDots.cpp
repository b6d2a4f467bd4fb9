/*
 * Lays the theme dots out at a fixed pitch of kPitch pixels and maps pointer positions to a dot's
 * slot. It shows a tooltip naming the theme under the pointer and reports a click on any dot but
 * the current one through onPick.
 */
#include "editor/look/ThemeDots.h"

#include "editor/look/Palette.h"

ThemeDots::ThemeDots()
{
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

int ThemeDots::preferredWidth()
{
    // The last slot's trailing pixel is left off, so four themes give 25 × 4 − 1 = 99 pixels.
    return kPitch * int(getThemes().size()) - 1;
}

int ThemeDots::indexAt(juce::Point<float> point) const
{
    const auto top = float(getHeight() - kDot) / 2.0f;
    // The hit band runs from 6 pixels above the 16-pixel dot to 6 pixels below it, because 22 − 16
    // = 6.
    if (point.y < top - 6.0f || point.y >= top + 22.0f) return -1;
    for (int i = 0; i < int(getThemes().size()); ++i)
    {
        const auto left = float(kPitch * i) - 0.5f;
        if (point.x >= left && point.x < left + float(kPitch)) return i;
    }
    return -1;
}

void ThemeDots::mouseMove(const juce::MouseEvent& e)
{
    const auto i = indexAt(e.position);
    setTooltip(i < 0 ? juce::String()
                     : "Colours: " + getThemes()[size_t(i)].name + " (only the look, remembered for every Tumbo)");
}

void ThemeDots::mouseDown(const juce::MouseEvent& e)
{
    const auto i = indexAt(e.position);
    // A click on the current theme's dot does not call onPick.
    if (i >= 0 && i != currentThemeIndex() && onPick) onPick(i);
}

void ThemeDots::paint(juce::Graphics& g)
{
    const auto& themes = getThemes();
    const auto y = float(getHeight() - kDot) / 2.0f;
    for (int i = 0; i < int(themes.size()); ++i)
    {
        const auto& theme = themes[size_t(i)];
        const juce::Rectangle<float> dot(float(kPitch * i + 4), y, float(kDot), float(kDot));
        g.setColour(theme.background);
        g.fillEllipse(dot);
        juce::Path half;
        half.addPieSegment(dot, 0.0f, juce::MathConstants<float>::pi, 0.0f);
        g.setColour(theme.accent);
        g.fillPath(half);
        g.setColour(theme.text.withAlpha(0.35f));
        g.drawEllipse(dot.getX() + 0.5f, dot.getY() + 0.5f, 15.0f, 15.0f, 1.0f);
        if (i == currentThemeIndex())
        {
            g.setColour(Palette::text);
            g.drawEllipse(dot.getX() - 3.0f, dot.getY() - 3.0f, 22.0f, 22.0f, 1.5f);
        }
    }
}
