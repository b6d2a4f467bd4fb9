// The sequencer view as a whole: the five rows, the selected step and the strip that edits it.
// The rows themselves are in SeqViewRow.cpp and SeqViewRowPaint.cpp.

#include "editor/seqview/SeqView.h"

#include "editor/look/Fonts.h"
#include "plugin/AyTumboProcessor.h"

const char* const SeqView::helpText =
    "Click a step: on / off.  Right-click: select.  Height = chance, brightness = velocity, letter = corner.";

// Turns the zero-based step into the one-based number shown, so step index 4 reads as 5. An off
// step gets " (off)" appended.
juce::String stepCaption(int lane, int step, bool on)
{
    return "STEP  " + AyTumboProcessor::laneName(lane) + " " + juce::String(step + 1) + (on ? "" : " (off)");
}

// Only positive values get a "+". A negative value carries its own minus, and 0 reads "PITCH 0".
juce::String pitchText(int semitones)
{
    return "PITCH " + juce::String(semitones > 0 ? "+" : "") + juce::String(semitones);
}

juce::String velocityText(int velocity)
{
    return "VELOCITY " + juce::String(velocity);
}

juce::String chanceText(int percent)
{
    return "CHANCE " + juce::String(percent) + " %";
}

// The rows are made before buildEditorStrip and loadEditor because loadEditor refreshes every row
// through the rows array. The timer starts last, so no repaint runs before the rows and controls
// exist.
SeqView::SeqView(AyTumboProcessor& p, SeqColours c) : processor(&p), colours(c)
{
    for (int lane = 0; lane < 5; ++lane)
    {
        rows[size_t(lane)] = std::make_unique<Row>(*this, lane);
        addAndMakeVisible(*rows[size_t(lane)]);
    }
    buildEditorStrip();
    loadEditor();
    startTimerHz(kRefreshHz);
}

SeqView::~SeqView()
{
    // Stops the repaint timer first, so no timerCallback reaches the rows while the view is being
    // destroyed.
    stopTimer();
}

void SeqView::buildEditorStrip()
{
    stepLabel.setFont(uiFont(12.5f, true));
    stepLabel.setColour(juce::Label::textColourId, colours.text);
    addAndMakeVisible(stepLabel);

    // Item IDs map onto the step's corner field as id - 1. ID 1 (the dot) stores 0, and IDs 2..5
    // store corners A..D as 1..4.
    cornerBox.addItem("Plays: the dot", 1);
    for (int c = 0; c < 4; ++c)
        cornerBox.addItem("Plays: corner " + juce::String::charToString(juce::juce_wchar('A' + c)), c + 2);
    cornerBox.setTooltip(
        "What the step plays: the lane's dot, or one corner of its vector (BODY: A a kick, B a "
        "snare...). ");
    cornerBox.onChange = [this]
    {
        // getSelectedId is 0 when no item is selected. That case, and any change made while
        // loadEditor runs, is ignored.
        const int id = cornerBox.getSelectedId();
        if (loading || id < 1) return;
        editSelectedStep([id](aytumbo::seq::Step& s) { s.corner = uint8_t(id - 1); });
    };

    // Here the ID is the hit count itself: ID 1 means one hit, and IDs 2..4 mean ratchet x2..x4.
    // The ID is stored unchanged in the step's ratchet field.
    ratchetBox.addItem("No ratchet", 1);
    for (int r = 2; r <= 4; ++r) ratchetBox.addItem("Ratchet x" + juce::String(r), r);
    ratchetBox.setTooltip("Hits within the step.");
    ratchetBox.onChange = [this]
    {
        const int id = ratchetBox.getSelectedId();
        if (loading || id < 1) return;
        editSelectedStep([id](aytumbo::seq::Step& s) { s.ratchet = uint8_t(id); });
    };

    setUpSlider(pitchSlider, -12, 12, pitchText);
    setUpSlider(velocitySlider, 1, 127, velocityText);
    setUpSlider(chanceSlider, 0, 100, chanceText);
    // The sliders move in whole steps inside their ranges, so the truncated values fit the fields.
    pitchSlider.onValueChange = [this]
    {
        if (loading) return;
        const int v = int(pitchSlider.getValue());
        editSelectedStep([v](aytumbo::seq::Step& s) { s.pitch = int8_t(juce::jlimit(-12, 12, v)); });
    };
    velocitySlider.onValueChange = [this]
    {
        if (loading) return;
        const int v = int(velocitySlider.getValue());
        editSelectedStep([v](aytumbo::seq::Step& s) { s.velocity = uint8_t(juce::jlimit(1, 127, v)); });
    };
    chanceSlider.onValueChange = [this]
    {
        if (loading) return;
        const int v = int(chanceSlider.getValue());
        editSelectedStep([v](aytumbo::seq::Step& s) { s.chance = uint8_t(juce::jlimit(0, 100, v)); });
    };

    addAndMakeVisible(cornerBox);
    addAndMakeVisible(ratchetBox);
}

void SeqView::setUpSlider(juce::Slider& slider, int minimum, int maximum,
                          std::function<juce::String(int)> text)
{
    // Interval 1.0 keeps the value whole. The text function receives the value truncated to int,
    // and the caller's formatter turns it into the shown text.
    slider.setSliderStyle(juce::Slider::LinearBar);
    slider.setRange(minimum, maximum, 1.0);
    slider.textFromValueFunction = [text = std::move(text)](double v) { return text(int(v)); };
    slider.setColour(juce::Slider::trackColourId, colours.accent.withAlpha(0.45f));
    slider.setColour(juce::Slider::textBoxTextColourId, colours.text);
    // Redraws the text now, so the new textFromValueFunction is used before the first value
    // change.
    slider.updateText();
    addAndMakeVisible(slider);
}

void SeqView::refresh()
{
    loadEditor();
    repaintRows();
}

void SeqView::selectStep(int lane, int step)
{
    // Out-of-range input is clamped rather than refused: lane 7 selects lane 4, and a negative
    // step selects step 0.
    selectedLane = juce::jlimit(0, 4, lane);
    selectedStep = juce::jlimit(0, aytumbo::seq::kMaxSteps - 1, step);
    loadEditor();
    repaintRows();
}

void SeqView::loadEditor()
{
    // One copy serves both the editor controls and every row's refresh, so all of them show the
    // same state of the pattern.
    const auto pattern = processor->copyPattern();
    const auto& step = pattern.lanes[selectedLane].steps[selectedStep];
    // Without notifications: JUCE would otherwise deliver them later, after `loading` is cleared,
    // and the handlers would write the loaded values back.
    const juce::ScopedValueSetter<bool> guard(loading, true);
    stepLabel.setText(stepCaption(selectedLane, selectedStep, step.on != 0), juce::dontSendNotification);
    // The corner is clamped to 0..4 before the +1, so the ID lands in 1..5. The ratchet is clamped
    // to 1..4, so a stored 0 shows as "No ratchet".
    cornerBox.setSelectedId(juce::jlimit(0, 4, int(step.corner)) + 1, juce::dontSendNotification);
    ratchetBox.setSelectedId(juce::jlimit(1, 4, int(step.ratchet)), juce::dontSendNotification);
    pitchSlider.setValue(step.pitch, juce::dontSendNotification);
    velocitySlider.setValue(step.velocity, juce::dontSendNotification);
    chanceSlider.setValue(step.chance, juce::dontSendNotification);
    for (auto& r : rows) r->refresh(pattern);
}

void SeqView::editSelectedStep(const std::function<void(aytumbo::seq::Step&)>& edit)
{
    // Lane and step are read once into locals that the closure uses. Only that lane's row is
    // repainted. The controls are not reloaded, since the control that called this already shows
    // the new value.
    const int lane = selectedLane, index = selectedStep;
    processor->editPattern([&](aytumbo::seq::Pattern& p) { edit(p.lanes[lane].steps[index]); });
    rows[size_t(lane)]->repaint();
}

void SeqView::repaintRows()
{
    for (auto& r : rows) r->repaint();
}

// Runs kRefreshHz (30) times a second. While the view is not on screen, nothing is repainted.
void SeqView::timerCallback()
{
    // The playhead: the rows read the current steps when they paint.
    if (isShowing()) repaintRows();
}

void SeqView::resized()
{
    // Worked example: a height of 400 gives h = 70. The rows sit at y 0, 73, 146, 219 and 292, the
    // last ending at 362, and the editor strip sits at y 370 below them.
    const int h = (getHeight() - 48) / 5;
    for (int i = 0; i < 5; ++i) rows[size_t(i)]->setBounds(0, i * (h + 3), getWidth(), h);
    const int y = getHeight() - 30;
    stepLabel.setBounds(6, y, 160, 24);
    cornerBox.setBounds(170, y, 150, 24);
    ratchetBox.setBounds(326, y, 110, 24);
    pitchSlider.setBounds(444, y, 130, 24);
    velocitySlider.setBounds(580, y, 130, 24);
    chanceSlider.setBounds(716, y, 130, 24);
}

void SeqView::paint(juce::Graphics& g)
{
    g.setColour(colours.dimText);
    g.setFont(uiFont(10.5f));
    // The box is 514 wide and ends 6 px before the right edge, level with the strip. Text too long
    // for it is cut with an ellipsis.
    g.drawText(helpText, juce::Rectangle<int>(getWidth() - 520, getHeight() - 26, 514, 16),
               juce::Justification::centredRight, true);
}
