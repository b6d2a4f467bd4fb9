#pragma once

// The MACHINE lane's picture of the wave its corners play at the dot: up to 16 frames stacked
// front to back the way SCAN moves through them in a hit, or, while a corner's wave picker is
// hovered, the hovered material's frames under its name. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class AyTumboProcessor;

class WaveView : public juce::Component, public juce::SettableTooltipClient
{
public:
    static constexpr int kMaxTraces = 16;

    explicit WaveView(AyTumboProcessor& processor);
    ~WaveView() override;

    // Unless previewing: takes the live morph frames when they differ from the ones held, and
    // repaints then.
    void refresh();
    // Shows the frames of MACHINE material `id` under its name; -1 ends the preview and goes back
    // to the live frames at once.
    void preview(int id);

    bool isPreviewing() const noexcept { return previewing; }
    int shownFrameCount() const noexcept { return frameCount; }

    void paint(juce::Graphics&) override;

private:
    void paintStack(juce::Graphics&, juce::Rectangle<float> area) const;

    bool previewing = false;
    juce::String caption;
    AyTumboProcessor* processor;
    std::vector<float> frames;
    int frameCount = -1; // -1 until the first refresh, so that it always loads

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(WaveView)
};

// Which of `frameCount` frames the trace n (0 = front) of a stack of m traces shows: the traces
// sample the frames evenly from the first (front) to the last (back).
int waveStackFrame(int frameCount, int m, int n);
