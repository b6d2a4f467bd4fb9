#pragma once

// A small integer control: a left and a right arrow with a caption between them ("5 hits",
// "rot 2"). The arrows and the mouse wheel propose value - 1 or value + 1; `onChange` applies the
// proposal and answers the value that was accepted. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class Stepper : public juce::Component, public juce::SettableTooltipClient
{
public:
    // nameFirst false: the caption is the value, a blank, the name; true: the name first.
    Stepper(const juce::String& name, bool nameFirst);
    ~Stepper() override = default;

    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint(juce::Graphics&) override;
    void resized() override;
    // The tip shows over the arrows too, not only between them.
    void setTooltip(const juce::String& tip) override;

    void updateLabel();
    // Sets the value shown, without asking onChange.
    void setValue(int v);
    int getValue() const noexcept { return value; }
    // What an arrow or a wheel step does: the proposal through onChange, then the caption.
    void propose(int proposed);

    juce::ArrowButton lessButton{"less", 0.5f, juce::Colour(0xffc8c8c8)};
    juce::ArrowButton moreButton{"more", 0.0f, juce::Colour(0xffc8c8c8)};
    juce::Label label;
    juce::String name;
    bool nameFirst;
    int value = 0;
    // Given a proposed value, applies it and returns the value that was accepted; may be empty.
    std::function<int(int)> onChange;

    // The arrows repeat while held: first after this many milliseconds, then at this interval.
    static constexpr int kRepeatDelayMs = 350, kRepeatIntervalMs = 90;

    JUCE_DECLARE_NON_COPYABLE(Stepper)
};

// The step a wheel event proposes: +1, -1, or 0 when it moves neither way. The larger of the two
// deltas counts (a sideways wheel to the right counts as down).
int wheelStep(const juce::MouseWheelDetails& wheel);
