#pragma once

// The GENERATOR pop-up: style, steps, tempo, busy, flying and wild, which halves run, GENERATE and
// UNDO. It keeps no options of its own: it edits the kit generator's generatorOptions directly, so
// the choices stay for the next opening while the instance lives. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class AyTumboProcessor;
class KitGenerator;

class GeneratorPanel : public juce::Component
{
public:
    static constexpr int kWidth = 420, kHeight = 318;
    static constexpr int kStyleButtons = 12;
    static constexpr int stepValues[4] = {8, 16, 24, 32};

    // `onChanged` runs after GENERATE and after UNDO (the panel refreshes what it shows).
    GeneratorPanel(AyTumboProcessor* processor, std::function<void()> onChanged);

    // Shows the options on the buttons (toggle states without notifications) and enables UNDO
    // exactly when there is a state to go back to.
    void refresh();

    void parentHierarchyChanged() override;
    void paint(juce::Graphics&) override;
    void resized() override;

    AyTumboProcessor* processor; // not owned; outlives the pop-up while the panel lives
    KitGenerator& generator;     // the processor's: its options, GENERATE and UNDO
    std::function<void()> onChanged;
    juce::TextButton styleButtons[kStyleButtons];
    juce::TextButton stepButtons[4];
    juce::TextButton soundsButton, rhythmButton, generateButton, undoButton;
    juce::Slider tempoSlider, busySlider, flyingSlider, wildSlider;

private:
    void pickStyle(int index);
    void toggleHalf(bool& half, bool& otherHalf);
    void setupBar(juce::Slider& slider, double lo, double hi, double value,
                  std::function<juce::String(double)> text, std::function<void(double)> store,
                  const juce::String& tip);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GeneratorPanel)
};

// The tempo bar's text: the value rounded (halves to the even neighbour) and " BPM"; the tempo it
// stores is rounded with halves away from zero. The amount bars: 100 x value rounded, " %".
juce::String generatorTempoText(double bpm);
float generatorTempoValue(double bpm);
juce::String generatorAmountText(double amount);
