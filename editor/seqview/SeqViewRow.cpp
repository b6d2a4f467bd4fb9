// One lane's strip of the sequencer view: its controls, the Euclid filler, CLEAR and the clicks on
// its step cells. Its painting is in SeqViewRowPaint.cpp.

#include "editor/seqview/SeqView.h"

#include "editor/look/AyTumboLook.h"
#include "editor/look/Fonts.h"
#include "plugin/AyTumboProcessor.h"
#include "generator/Euclid.h"

namespace
{
// Tints stored on the M and S buttons' "tint" property through colourProperty.
const juce::Colour muteTint(0xffc0443a), soloTint(0xffd9b44a);
// Captions for rate indices 0..kNumRates-1. rateBox gives index r the item ID r + 1, and rateBox's
// handler stores id - 1 back.
const char* const rateNames[aytumbo::seq::kNumRates] = {"1/8", "1/8T", "1/16", "1/16T", "1/32"};
} // namespace

// The length is capped at kMaxSteps for euclidHits, and a length of 0 or below returns without
// writing. Only the on flag of each step the result covers is written, so corner, pitch, velocity,
// chance and ratchet stay.
void euclidFill(aytumbo::seq::LanePattern& lane, int hits, int rotation)
{
    const int n = lane.length;
    if (n <= 0) return;
    const auto on = aytumbo::seq::euclidHits(hits, juce::jmin(n, aytumbo::seq::kMaxSteps), rotation);
    for (size_t i = 0; i < on.size(); ++i) lane.steps[i].on = on[i] ? 1 : 0;
}

// buildControls runs before refresh, because refresh selects items that buildControls adds to the
// length and rate boxes.
SeqView::Row::Row(SeqView& owner, int laneIndex) : view(&owner), lane(laneIndex)
{
    buildControls();
    refresh();
}

SeqView::Row::~Row() = default;

void SeqView::Row::buildControls()
{
    const auto& palette = view->getColours();
    nameLabel.setText(AyTumboProcessor::laneName(lane), juce::dontSendNotification);
    nameLabel.setFont(uiFont(12.5f, true));
    nameLabel.setColour(juce::Label::textColourId, palette.laneColours[size_t(lane)]);
    euclidLabel.setText("EUCLID", juce::dontSendNotification);
    euclidLabel.setFont(uiFont(10.0f, true));
    euclidLabel.setJustificationType(juce::Justification::centredRight);
    euclidLabel.setColour(juce::Label::textColourId, palette.text.withAlpha(0.45f));

    // The item ID equals the length, so lengthBox's selected ID is written straight into the
    // lane's length.
    for (int n = 1; n <= aytumbo::seq::kMaxSteps; ++n) lengthBox.addItem(juce::String(n), n);
    for (int r = 0; r < aytumbo::seq::kNumRates; ++r) rateBox.addItem(rateNames[r], r + 1);
    lengthBox.setTooltip(
        "Steps in this lane's pattern. Lanes of different lengths drift apart and meet again "
        "(polyrhythm).");
    rateBox.setTooltip("Step rate.");
    hits.setTooltip(
        "Euclid: how many hits, spread as evenly as they go over the lane (at once; the steps keep "
        "their corner, pitch and the rest).");
    rot.setTooltip("Euclid: turn the hits by steps (at once).");

    muteButton.setButtonText("M");
    soloButton.setButtonText("S");
    clearButton.setButtonText("CLEAR");
    muteButton.setTooltip("Mute this lane (also on its strip).");
    soloButton.setTooltip("Solo: only soloed lanes play.");
    // Both buttons act as toggles. Their toggle state is what the parameter attachments below read
    // and write.
    for (auto* button : {&muteButton, &soloButton}) button->setClickingTogglesState(true);
    muteButton.getProperties().set("tint", colourProperty(muteTint));
    soloButton.getProperties().set("tint", colourProperty(soloTint));

    for (juce::Component* c :
         std::initializer_list<juce::Component*>{&nameLabel, &muteButton, &soloButton, &clearButton,
                                                 &euclidLabel, &lengthBox, &rateBox, &hits, &rot})
        addAndMakeVisible(c);

    // The same parameters as the lane box's M and S: the two pairs of buttons follow each other.
    auto& tree = view->getProcessor().getParameterTree();
    const auto& ids = aytumbo::kLaneIds[lane];
    muteAttachment =
        std::make_unique<juce::ButtonParameterAttachment>(*tree.getParameter(ids.mute), muteButton);
    soloAttachment =
        std::make_unique<juce::ButtonParameterAttachment>(*tree.getParameter(ids.solo), soloButton);
    // The raw value of the mute parameter, read by paintCell to dim the on-steps. paintCell checks
    // it for null before reading.
    muteValue = tree.getRawParameterValue(ids.mute);

    // Both handlers return the value actually used after clamping or wrapping.
    hits.onChange = [this](int v) { return onHitsChange(v); };
    rot.onChange = [this](int v) { return onRotChange(v); };
    muteButton.onClick = [this] { repaint(); }; // the on-steps dim at once
    clearButton.onClick = [this] { clear(); };
    lengthBox.onChange = [this]
    {
        // Skips changes made while the view is loading and the ID 0 of an empty selection. The
        // repaint is needed because cells past the length are drawn differently.
        const int id = lengthBox.getSelectedId();
        if (view->isLoading() || id < 1) return;
        view->getProcessor().editPattern([this, id](aytumbo::seq::Pattern& p) { p.lanes[lane].length = id; });
        repaint();
    };
    rateBox.onChange = [this]
    {
        // The rate index is id - 1. There is no repaint, since the cells do not show the rate.
        const int id = rateBox.getSelectedId();
        if (view->isLoading() || id < 1) return;
        view->getProcessor().editPattern([this, id](aytumbo::seq::Pattern& p)
                                         { p.lanes[lane].rate = id - 1; });
    };
}

void SeqView::Row::refresh()
{
    // Takes a fresh copy of the pattern when the row refreshes on its own, as in the constructor.
    refresh(view->getProcessor().copyPattern());
}

void SeqView::Row::refresh(const aytumbo::seq::Pattern& pattern)
{
    const auto& lp = pattern.lanes[lane];
    // The length is clamped to 1..kMaxSteps, so the selected ID matches an item of lengthBox.
    const int length = juce::jlimit(1, aytumbo::seq::kMaxSteps, int(lp.length));
    lengthBox.setSelectedId(length, juce::dontSendNotification);
    rateBox.setSelectedId(juce::jlimit(0, aytumbo::seq::kNumRates - 1, int(lp.rate)) + 1,
                          juce::dontSendNotification);
    // Hits are counted only among the first length steps. For example, length 8 with steps 0, 4
    // and 12 on gives 2.
    int on = 0;
    for (int i = 0; i < length; ++i) on += lp.steps[i].on != 0 ? 1 : 0;
    hits.setValue(on);
}

void SeqView::Row::applyEuclid(int hitCount, int rotation)
{
    // loadEditor follows the fill because the selected step's on flag may have changed, and the
    // caption shows "(off)".
    view->getProcessor().editPattern([&](aytumbo::seq::Pattern& p)
                                     { euclidFill(p.lanes[lane], hitCount, rotation); });
    view->loadEditor();
    repaint();
}

int SeqView::Row::onHitsChange(int proposed)
{
    const int length = view->getProcessor().copyPattern().lanes[lane].length;
    // Negative proposals become 0, and larger ones become the lane's length. With length 16 and 16
    // hits shown, proposing 17 gives r = 16, which equals the current count and differs from the
    // proposal, so nothing is applied. Proposing 5 applies 5 hits.
    const int r = proposed < 0 ? 0 : juce::jmin(proposed, length);
    // "more" at the length and "less" at 0 are refused without touching the pattern.
    if (r != hits.getValue() || proposed == r) applyEuclid(r, rot.getValue());
    return r;
}

int SeqView::Row::onRotChange(int proposed)
{
    const int length = view->getProcessor().copyPattern().lanes[lane].length;
    // Wraps into 0..length-1, negative proposals included: with length 16, -1 becomes 15 and 17
    // becomes 1. A length of 0 or 1 uses m = 1, so every proposal becomes 0.
    const int m = length < 2 ? 1 : length;
    const int r = (m + proposed % m) % m;
    applyEuclid(hits.getValue(), r);
    return r;
}

void SeqView::Row::clear()
{
    // Resets every step of the lane to a default Step, including steps past its length. The length
    // and rate stay.
    view->getProcessor().editPattern(
        [this](aytumbo::seq::Pattern& p)
        {
            for (auto& step : p.lanes[lane].steps) step = aytumbo::seq::Step{};
        });
    view->loadEditor();
    repaint();
}

int SeqView::Row::cellAt(juce::Point<float> point) const
{
    // g is the width of one cell slot. With a width of 876 and 32 cells it is (876 - 236 - 6) / 32
    // ≈ 19.8. Points within 3 px of the top or bottom edge hit no cell.
    const float g = float(getWidth() - kCellsX - 6) / float(aytumbo::seq::kMaxSteps);
    if (point.y < 3.0f || point.y >= float(getHeight() - 3)) return -1;
    // Slots are half-open ranges, so a point on a boundary goes to the right-hand cell, and a
    // point past the last slot returns -1.
    for (int i = 0; i < aytumbo::seq::kMaxSteps; ++i)
        if (point.x >= float(kCellsX) + float(i) * g && point.x < float(kCellsX) + float(i + 1) * g) return i;
    return -1;
}

juce::Rectangle<float> SeqView::Row::cellBounds(int i) const
{
    const float g = float(getWidth() - kCellsX - 6) / float(aytumbo::seq::kMaxSteps);
    // The drawn cell is inset 1 px on each side of its slot and 3 px top and bottom. A click in
    // the 2 px gap between two drawn cells therefore still lands on a cell in cellAt.
    return {float(kCellsX) + float(i) * g + 1.0f, 3.0f, juce::jmax(0.0f, g - 2.0f),
            juce::jmax(0.0f, float(getHeight() - 6))};
}

void SeqView::Row::mouseDown(const juce::MouseEvent& e)
{
    const int i = cellAt(e.position);
    if (i < 0) return;
    // A right-click or Ctrl-click only selects; a left click also turns the step on or off, even
    // one past the lane's length (it keeps its flag until the length grows to it).
    if (!e.mods.isRightButtonDown() && !e.mods.isCtrlDown())
        view->getProcessor().editPattern(
            [this, i](aytumbo::seq::Pattern& p)
            { p.lanes[lane].steps[i].on = p.lanes[lane].steps[i].on != 0 ? 0 : 1; });
    // selectStep reloads the editor and repaints all rows, which also shows the toggled flag.
    view->selectStep(lane, i);
}

void SeqView::Row::resized()
{
    // Fixed layout to the left of kCellsX (236), ending by x 228. The name, M, S, CLEAR and the
    // EUCLID label sit on the top line; length, rate, hits and rot sit on the second.
    nameLabel.setBounds(6, 2, 62, 18);
    muteButton.setBounds(68, 3, 22, 18);
    soloButton.setBounds(92, 3, 22, 18);
    clearButton.setBounds(118, 3, 48, 18);
    euclidLabel.setBounds(168, 3, 60, 18);
    lengthBox.setBounds(6, 24, 40, 20);
    rateBox.setBounds(48, 24, 56, 20);
    hits.setBounds(106, 24, 64, 20);
    rot.setBounds(172, 24, 56, 20);
}
