#pragma once

// The grid of waves shown in a call-out box: for a MACHINE corner (every material with all its
// frames) or for the Wave source of BODY, SNARE and HIHAT (the wave families, frame 8 of each).
// Hovering reports the material under the mouse; a click sets the bound parameter in one change
// gesture and closes the box. Owned by its call-out box. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class AyTumboProcessor;

class WavePicker : public juce::Component
{
public:
    // The frame index that keeps every frame of each material.
    static constexpr int kAllFrames = -1;
    static constexpr int kColumns = 3, kCellWidth = 104, kCellHeight = 50;

    struct WaveCell
    {
        int id = 0; // MACHINE material id
        int frameCount = 0;
        std::vector<float> frames;
    };

    // Lists the materials from `firstWave` to the last one. A pick sets `paramId` to the material
    // id minus `paramOffset`. With 0 <= frameIndex < a material's frame count only that frame is
    // kept. `onHover` gets the hovered material id, or -1 (also when the picker goes).
    WavePicker(AyTumboProcessor& processor, const juce::String& paramId, int firstWave, int paramOffset,
               int frameIndex, const juce::String& title, std::function<void(int)> onHover);
    ~WavePicker() override;

    // The cell whose rectangle holds the point, or -1.
    int indexAt(juce::Point<int> p) const;
    static juce::Rectangle<int> cellBounds(int i);
    const std::vector<WaveCell>& getCells() const noexcept { return cells; }
    int hoveredCell() const noexcept { return hovered; }
    const juce::String& getTitle() const noexcept { return title; }
    const juce::String& getParamId() const noexcept { return paramId; }

    void mouseMove(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

private:
    void setHovered(int cell);
    void paintCell(juce::Graphics&, int i, int currentId) const;

    AyTumboProcessor* processor;
    juce::String paramId;
    int firstWave, paramOffset;
    juce::String title;
    std::function<void(int)> onHover;
    int hovered = -1;
    std::vector<WaveCell> cells;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(WavePicker)
};
