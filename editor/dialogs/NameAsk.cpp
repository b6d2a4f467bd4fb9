#include "editor/dialogs/NameAsk.h"

#include "editor/look/Fonts.h"

namespace
{
// Fixed colours: the dialog looks the same under every theme.
const juce::Colour boxFill(0xff23262c), orange(0xffe07a2e), lightOrange(0xffffa050), promptGrey(0xffb8bcc4);
} // namespace

NameAsk::NameAsk()
{
    setWantsKeyboardFocus(false);
    // Tab and Shift-Tab stay among the field and the two buttons; the panel's controls beneath
    // are out of reach while the dialog is up.
    setFocusContainerType(FocusContainerType::keyboardFocusContainer);

    nameField.setMultiLine(false);
    nameField.setColour(juce::TextEditor::backgroundColourId, juce::Colour(0xff101216));
    nameField.setColour(juce::TextEditor::textColourId, juce::Colours::white);
    nameField.setColour(juce::TextEditor::highlightColourId, orange.withAlpha(0.5f));
    nameField.setColour(juce::TextEditor::outlineColourId, orange);
    nameField.setColour(juce::TextEditor::focusedOutlineColourId, lightOrange);
    nameField.setColour(juce::CaretComponent::caretColourId, juce::Colours::white);
    nameField.setFont(uiFont(18.0f));
    nameField.setIndents(8, 6);
    nameField.setTextToShowWhenEmpty("type a name here", juce::Colour(0xff808080));
    nameField.onReturnKey = [this] { confirm(); };
    nameField.onEscapeKey = [this] { hide(); };
    nameField.onTextChange = [this] { textEdited(); };

    actionButton.onClick = [this] { confirm(); };
    cancelButton.onClick = [this] { hide(); };

    addAndMakeVisible(nameField);
    addAndMakeVisible(actionButton);
    addAndMakeVisible(cancelButton);
    setVisible(false);
}

NameAsk::~NameAsk()
{
    juce::Desktop::getInstance().removeFocusChangeListener(this);
}

void NameAsk::show(const juce::String& newTitle, const juce::String& newPrompt, const juce::String& initial,
                   const juce::String& newActionText, std::function<bool(const juce::String&)> newExists,
                   std::function<void(const juce::String&)> newOnConfirm)
{
    title = newTitle;
    prompt = newPrompt;
    actionText = newActionText;
    exists = std::move(newExists);
    onConfirm = std::move(newOnConfirm);
    replacePending = false;
    actionButton.setButtonText(actionText);
    nameField.setText(initial, juce::dontSendNotification);
    nameField.selectAll();

    if (auto* parent = getParentComponent()) setBounds(parent->getLocalBounds());
    setVisible(true);
    toFront(false);
    repaint();
    juce::Desktop::getInstance().addFocusChangeListener(this); // a second add is ignored

    // The field takes the focus once the dialog is on screen (and a menu that opened it has
    // closed its window); the message does nothing when the dialog has gone by then.
    juce::MessageManager::callAsync(
        [safe = juce::Component::SafePointer<NameAsk>(this)]
        {
            if (auto* dialog = safe.getComponent(); dialog != nullptr && dialog->isVisible())
                dialog->takeKeyboard();
        });
}

void NameAsk::takeKeyboard()
{
    // Grabbing the field asks the window system for the window's input focus only when JUCE
    // does not count the field as focused already. That count goes stale when the window gets
    // the input focus and loses it again (a window manager or another program taking it back)
    // before it has read the news: JUCE then ignores both focus events, and keys go elsewhere
    // while the field looks focused. So ask for the window's input focus whenever the window
    // system says it is not there.
    if (auto* peer = getPeer(); peer != nullptr && !peer->isFocused()) peer->grabFocus();
    nameField.grabKeyboardFocus();
}

// When the window gets the input focus back, JUCE hands the keyboard to the control that had it
// before the window lost it (the menu's button, say), under the dialog. While the dialog is up,
// the keyboard belongs to it: a control of this window outside the dialog gives it back. Focus
// that leaves the window (another application) is left alone.
void NameAsk::globalFocusChanged(juce::Component* focused)
{
    if (!isVisible() || focused == nullptr || focused == this || isParentOf(focused)) return;
    if (focused->getTopLevelComponent() == getTopLevelComponent()) nameField.grabKeyboardFocus();
}

void NameAsk::confirm()
{
    const juce::String name = nameField.getText().trim();
    if (name.isEmpty())
    {
        nameField.grabKeyboardFocus();
        return;
    }
    if (!replacePending && exists && exists(name))
    {
        replacePending = true;
        actionButton.setButtonText("Replace");
        repaint();
        return;
    }
    // Hidden first, so the call-back may show the dialog again.
    auto accepted = onConfirm;
    hide();
    if (accepted) accepted(name);
}

void NameAsk::hide()
{
    setVisible(false);
    juce::Desktop::getInstance().removeFocusChangeListener(this);
    exists = nullptr;
    onConfirm = nullptr;
    replacePending = false;
}

void NameAsk::textEdited()
{
    if (!replacePending) return;
    replacePending = false;
    actionButton.setButtonText(actionText);
    repaint();
}

juce::Rectangle<int> NameAsk::box() const
{
    return {(getWidth() - kBoxWidth) / 2, (getHeight() - kBoxHeight) / 2, kBoxWidth, kBoxHeight};
}

void NameAsk::resized()
{
    const auto b = box();
    nameField.setBounds(b.getX() + 18, b.getY() + 64, 404, 36);
    actionButton.setBounds(b.getX() + 206, b.getY() + 124, 110, 30);
    cancelButton.setBounds(b.getX() + 326, b.getY() + 124, 96, 30);
}

void NameAsk::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black.withAlpha(0.55f));

    const auto b = box();
    const auto x0 = float(b.getX()), y0 = float(b.getY());
    g.setColour(boxFill);
    g.fillRoundedRectangle(b.toFloat(), 8.0f);
    g.setColour(orange);
    g.drawRoundedRectangle(x0 + 0.5f, y0 + 0.5f, 439.0f, 169.0f, 8.0f, 1.5f);

    g.setColour(juce::Colours::white);
    g.setFont(uiFont(17.0f, true));
    g.drawText(title, juce::Rectangle<int>(b.getX() + 18, b.getY() + 12, 404, 22),
               juce::Justification::centredLeft, true);

    g.setFont(uiFont(13.5f));
    g.setColour(replacePending ? lightOrange : promptGrey);
    const juce::String line = replacePending ? nameField.getText().trim().quoted() +
                                                   " already exists. Replace it, or change the name."
                                             : prompt;
    g.drawText(line, juce::Rectangle<int>(b.getX() + 18, b.getY() + 38, 404, 18),
               juce::Justification::centredLeft, true);
}
