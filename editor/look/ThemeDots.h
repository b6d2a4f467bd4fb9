#pragma once

// The header's strip of theme dots: one dot per theme, half its background and half its accent,
// with a ring around the current one. Clicking another theme's dot calls onPick with its index.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ThemeDots : public juce::Component, public juce::SettableTooltipClient
{
public:
    ThemeDots();

    std::function<void(int)> onPick;

    void mouseMove(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

    // The theme whose dot area holds the point, or -1. The areas of neighbouring dots touch.
    int indexAt(juce::Point<float> point) const;
    static int preferredWidth();

    static constexpr int kPitch = 25, kDot = 16;
};
