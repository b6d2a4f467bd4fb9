#pragma once

// The small picture of one MACHINE corner's material next to its corner box: the material's first
// frame bold over its last one faint, or a stand-in picture for a texture. A click opens the
// corner's wave picker through `onClick`. The panel's timer keeps what it shows up to date.
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class CornerThumb : public juce::Component, public juce::SettableTooltipClient
{
public:
    // Until the first refresh the thumbnail draws this stand-in (a swept tone).
    static constexpr int kPlaceholderWave = 3;

    explicit CornerThumb(int corner);
    ~CornerThumb() override;

    // Takes the material and its frames; true (and a repaint) when any of them differs from what
    // is shown. A NaN sample counts as different.
    bool show(int materialId, std::vector<float> frames, int frameCount);

    int getCorner() const noexcept { return corner; }
    int shownMaterial() const noexcept { return materialId; }
    int shownFrameCount() const noexcept { return frameCount; }

    std::function<void()> onClick; // a click (press and release without a drag)

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

private:
    int corner;
    int materialId = -1;
    int frameCount = -1;
    std::vector<float> frames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CornerThumb)
};
