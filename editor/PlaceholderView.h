#pragma once

// Stands at the size and place of a part of the panel that is not built yet (the pads, the wave
// views, the source choosers, the sequencer view, the name dialog): a quiet well, or nothing at
// all when it is `invisible`, and no mouse handling.

#include <juce_gui_basics/juce_gui_basics.h>

class PlaceholderView : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit PlaceholderView(const juce::String& what, bool drawsWell = true) : well(drawsWell)
    {
        setName(what);
        setInterceptsMouseClicks(false, false);
    }

    void paint(juce::Graphics& g) override;

private:
    bool well;
};
