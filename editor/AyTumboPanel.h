#pragma once

// The one component that holds the whole user interface, at a fixed logical size of 1780 x 1082
// (the editor scales it). Its colours are taken when it is built; a theme pick asks the editor,
// through onLookChanged, to build a new panel.

#include "editor/AyTumboLook.h"
#include "editor/Knob.h"
#include "editor/ThemeDots.h"

#include <functional>
#include <memory>
#include <vector>

class AyTumboProcessor;

class AyTumboPanel : public juce::Component
{
public:
    using Knob = ::Knob;

    static constexpr int kWidth = 1780, kHeight = 1082;

    explicit AyTumboPanel(AyTumboProcessor& processor);
    ~AyTumboPanel() override;

    void paint(juce::Graphics&) override;
    void resized() override;

    // Makes, owns and shows a knob for the parameter; the caller places it.
    Knob* makeKnob(const juce::String& id);
    // Makes, owns and shows a combo box holding the choice parameter's texts (item id = index + 1).
    juce::ComboBox* makeChoiceBox(const juce::String& id);

    // The lane box of lane 0..4 in panel pixels.
    static juce::Rectangle<int> laneBox(int lane);

    std::function<void()> onLookChanged; // set by the editor; called after a theme pick

private:
    struct PlacedKnob
    {
        Knob* knob;
        juce::Rectangle<int> bounds;
    };
    struct PlacedBox
    {
        juce::ComboBox* box;
        juce::Rectangle<int> bounds;
    };

    void buildLaneControls(int lane);
    void buildEffectKnobs();
    void place(Knob* knob, juce::Rectangle<int> bounds) { placedKnobs.push_back({knob, bounds}); }
    void place(juce::ComboBox* box, juce::Rectangle<int> bounds) { placedBoxes.push_back({box, bounds}); }

    AyTumboProcessor& processor;
    AyTumboLook look;
    juce::TooltipWindow tooltipWindow{this, 500};
    std::vector<std::unique_ptr<Knob>> ownedKnobs;
    std::unique_ptr<ThemeDots> themeDots;
    juce::OwnedArray<juce::ComboBox> boxes;
    juce::OwnedArray<juce::ComboBoxParameterAttachment> boxAttachments;
    std::vector<PlacedKnob> placedKnobs;
    std::vector<PlacedBox> placedBoxes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AyTumboPanel)
};

// Makes theme `index` (clamped) current, writes it to the theme file and asks the panel to be
// rebuilt. A failed write is ignored: the pick still holds for this process.
void pickTheme(int index, AyTumboPanel& panel);
