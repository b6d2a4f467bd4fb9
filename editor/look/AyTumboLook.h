#pragma once

// The editor's look: the current theme's colours on JUCE's standard colour ids, and knobs,
// buttons, combo boxes and slider text boxes drawn in the instrument's own style. Building one
// copies the current theme into the Palette.
//
// Properties read from components: on buttons "tint" (int ARGB: the lit colour instead of accent)
// and "hot" (bool: drawn lit whatever the toggle state); on sliders "big" (bool: a level knob).
// A value bar (a slider in the linear-bar style) shows its own Slider::backgroundColourId, when it
// has one, under the part its value leaves unfilled; its value text opens a text field on a
// double-click only, so a single click never does anything and a drag sets the value.

#include <juce_gui_basics/juce_gui_basics.h>

class AyTumboLook : public juce::LookAndFeel_V4
{
public:
    AyTumboLook();

    // buttons
    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                              bool highlighted, bool down) override;
    // pop-up menus
    juce::Font getPopupMenuFont() override;
    // combo boxes
    void drawComboBox(juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                      int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont(juce::ComboBox&) override;
    void positionComboBoxText(juce::ComboBox&, juce::Label&) override;
    // sliders
    void drawRotarySlider(juce::Graphics&, int x, int y, int width, int height, float position,
                          float startAngle, float endAngle, juce::Slider&) override;
    void drawLinearSlider(juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                          float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                          juce::Slider&) override;
    juce::Label* createSliderTextBox(juce::Slider&) override;

    // The fill of a button as drawn (before the outline), for its state.
    static juce::Colour buttonFill(const juce::Button&, bool highlighted, bool down);
};

// The ARGB colour stored in a component property such as "tint".
inline juce::var colourProperty(juce::Colour c) { return juce::var(int(c.getARGB())); }
