/*
 * Implements the small integer stepper: both arrows and the wheel turn into propose(value ± 1),
 * which lets onChange accept, clamp or refuse the proposal, then shows the accepted value in the
 * caption. The arrows auto-repeat while they are held down.
 */
#include "editor/widgets/Stepper.h"

#include "editor/look/Fonts.h"

#include <cmath>

int wheelStep(const juce::MouseWheelDetails& wheel)
{
    // The stronger axis wins, and a horizontal delta is negated.
    const float amount = std::abs(wheel.deltaY) > std::abs(wheel.deltaX) ? wheel.deltaY : -wheel.deltaX;
    if (amount == 0.0f) return 0;
    // A reversed wheel flips the direction; for example, deltaY 0.1 gives +1, or -1 when reversed.
    return (amount > 0.0f) != wheel.isReversed ? 1 : -1;
}

Stepper::Stepper(const juce::String& n, bool first) : name(n), nameFirst(first)
{
    for (auto* button : {&lessButton, &moreButton})
    {
        button->setRepeatSpeed(kRepeatDelayMs, kRepeatIntervalMs);
        addAndMakeVisible(*button);
    }
    lessButton.onClick = [this] { propose(value - 1); };
    moreButton.onClick = [this] { propose(value + 1); };

    label.setJustificationType(juce::Justification::centred);
    label.setFont(uiFont(10.5f, true));
    // The label lets clicks and wheel events fall through to the stepper, so the wheel works over
    // the caption.
    label.setInterceptsMouseClicks(false, false);
    addAndMakeVisible(label);
    updateLabel();
}

void Stepper::updateLabel()
{
    const juce::String number(value);
    label.setText(nameFirst ? name + " " + number : number + " " + name, juce::dontSendNotification);
}

void Stepper::setValue(int v)
{
    value = v;
    updateLabel();
}

void Stepper::propose(int proposed)
{
    // Without onChange, every proposal is taken as it is.
    value = onChange ? onChange(proposed) : proposed;
    updateLabel();
}

void Stepper::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (const int step = wheelStep(wheel)) propose(value + step);
}

void Stepper::setTooltip(const juce::String& tip)
{
    juce::SettableTooltipClient::setTooltip(tip);
    lessButton.setTooltip(tip);
    moreButton.setTooltip(tip);
}

void Stepper::paint(juce::Graphics& g)
{
    g.setColour(juce::Colours::black.withAlpha(0.28f));
    g.fillRoundedRectangle(getLocalBounds().toFloat(), 3.0f);
}

void Stepper::resized()
{
    auto area = getLocalBounds();
    // Each arrow is 11 px wide, or narrower if the component is too small; the label takes what
    // remains.
    lessButton.setBounds(area.removeFromLeft(juce::jmin(area.getWidth(), 11)));
    moreButton.setBounds(area.removeFromRight(juce::jmin(area.getWidth(), 11)));
    label.setBounds(area);
}
