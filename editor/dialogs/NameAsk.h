#pragma once

// The panel's own modal name dialog: a dimmed overlay over the whole panel with a box holding a
// title, a prompt line, a one-line field, an action button and "Cancel". It refuses an empty
// name and warns once before a taken name is used ("Replace"). Its colours are fixed, not
// themed; the two buttons are drawn by the panel's look. It is a keyboard focus container, so
// Tab moves only between its own controls while it covers the panel, and while it is shown the
// keyboard stays with it however it was opened (a button, a menu, a key). Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class NameAsk : public juce::Component, private juce::FocusChangeListener
{
public:
    static constexpr int kBoxWidth = 440, kBoxHeight = 170;

    NameAsk();
    ~NameAsk() override;

    // Shows the dialog over the parent's whole area with `initial` selected in the field.
    // `exists` tells whether a (trimmed) name is taken and may be empty (no "Replace" step);
    // `onConfirm` gets the accepted, trimmed name after the dialog has hidden itself. Showing it
    // while it is visible replaces everything.
    void show(const juce::String& title, const juce::String& prompt, const juce::String& initial,
              const juce::String& actionText, std::function<bool(const juce::String&)> exists,
              std::function<void(const juce::String&)> onConfirm);
    // Return in the field and the action button.
    void confirm();
    // Escape in the field, "Cancel", and an accepted confirm.
    void hide();

    // A click on the dimmed area does nothing: the dialog stays until confirm, Cancel or Escape.
    void mouseDown(const juce::MouseEvent&) override {}
    void paint(juce::Graphics&) override;
    void resized() override;

    juce::TextEditor& field() { return nameField; }
    juce::TextButton& action() { return actionButton; }
    juce::TextButton& cancel() { return cancelButton; }
    bool isWarning() const { return replacePending; }

private:
    juce::Rectangle<int> box() const;
    void takeKeyboard();
    void globalFocusChanged(juce::Component* focused) override;
    void textEdited();

    juce::String title, prompt, actionText;
    juce::TextEditor nameField;
    juce::TextButton actionButton, cancelButton{"Cancel"};
    std::function<bool(const juce::String&)> exists;
    std::function<void(const juce::String&)> onConfirm;
    bool replacePending = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NameAsk)
};
