#pragma once

// Where the sound of BODY, SNARE or HIHAT comes from: the lane's own synth, a built-in wave or a
// loaded sample (the lane's "source" parameter, 0 Synth, 1 Wave, 2 Sample). Three buttons switch
// it, LOAD (shown for Sample) opens the file chooser, and the box on the right previews what the
// lane plays; a click there opens the wave picker or the chooser. The panel's timer calls
// refresh(false) on every tick. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <vector>

class AyTumboProcessor;

class LaneSource : public juce::Component, public juce::SettableTooltipClient
{
public:
    static constexpr int kBoxX = 160;   // the preview box: from here to the right edge
    static constexpr int kOverviewBuckets = 64;
    static constexpr int kPickerFrame = 8; // the frame of each wave family shown in the picker

    // `panel` is the call-out box's parent; lane 0, 1 or 4.
    LaneSource(juce::Component& panel, AyTumboProcessor& processor, int lane);
    ~LaneSource() override;

    // Re-reads the source, the wave and the sample, and rebuilds the view when any of them (or
    // the wave hovered in an open picker) changed, or always when forced.
    void refresh(bool force);
    // Sets the lane's parameter prefix + `name` to a real value in one change gesture.
    void setParam(const juce::String& name, float value);
    int sourceChoice();
    void chooseSample();
    void sampleChosen(const juce::File& file);
    // The picker of the lane's wave families in a call-out box over the preview box.
    void openWavePicker();

    juce::TextButton& sourceButton(int i) noexcept { return sourceButtons[i]; }
    juce::TextButton& getLoadButton() noexcept { return loadButton; }
    juce::Label& getCaption() noexcept { return caption; }
    int getHoverWave() const noexcept { return hoverWave; }

    void mouseMove(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    void resized() override;

private:
    juce::String paramId(const juce::String& name) const;
    juce::Rectangle<int> boxArea() const;
    void setHover(bool over);
    juce::Point<float> boxSize() const; // the preview box's width and height, never below 0
    void paintPreview(juce::Graphics&);

    juce::Component* panel;
    AyTumboProcessor* processor;
    int lane;
    juce::TextButton sourceButtons[3];
    juce::TextButton loadButton{"LOAD"};
    juce::Label caption;
    std::vector<float> frame;    // 128 samples of the Wave source, or none
    std::vector<float> overview; // the sample's bucket peaks, or none
    int lastSource = -1, lastWave = -1;
    int hoverWave = -1, shownHover = -1;
    juce::String lastName;
    uint32_t lastSample = 0; // the sample's generation: a new sample under an old name counts as new
    bool hover = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LaneSource)
};

// The caption under the buttons for a source (0 Synth, 1 Wave, 2 Sample), wave (0..15) and sample
// name.
juce::String laneSourceCaption(int source, int wave, const juce::String& sampleName);
