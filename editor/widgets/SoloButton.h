#pragma once

// The lane's S button. Its parameter attachment sets the toggle state with a click notice, so
// onClick also runs for every solo change that does not come from this button; userClick() tells
// the user's own click (mouse, keys, accessibility, triggerClick) from those. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

class SoloButton : public juce::TextButton
{
public:
    bool userClick() const noexcept { return inUserClick; }

protected:
    // Every click of the user passes here; the attachment's toggle changes do not.
    void internalClickCallback(const juce::ModifierKeys& modifiers) override
    {
        const juce::ScopedValueSetter<bool> clicking(inUserClick, true);
        juce::TextButton::internalClickCallback(modifiers);
    }

private:
    bool inUserClick = false;
};
