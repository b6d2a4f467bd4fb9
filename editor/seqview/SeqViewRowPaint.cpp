// A sequencer row's picture: the cells inside and past the lane's length, the on-steps as bars
// (height = chance, brightness = velocity, dim when the lane is muted) with their corner letter,
// pitch and ratchet marks, the playhead and the selected step.

#include "editor/seqview/SeqView.h"

#include "editor/look/Fonts.h"
#include "plugin/AyTumboProcessor.h"

namespace
{

// Marks are drawn in translucent black over the lane-coloured bar.
void drawStepMarks(juce::Graphics& g, const aytumbo::seq::Step& step, juce::Rectangle<float> cell)
{
    g.setColour(juce::Colours::black.withAlpha(0.75f));
    // Corner 0 (the dot) gets no letter, and corners 1..4 are shown as A..D.
    if (step.corner > 0 && step.corner <= 4)
    {
        g.setFont(uiFont(11.0f, true));
        g.drawText(juce::String::charToString(juce::juce_wchar('A' + step.corner - 1)),
                   juce::Rectangle<float>(cell.getX(), 3.0f, cell.getWidth(), 15.0f).toNearestInt(),
                   juce::Justification::centred, false);
    }
    if (step.pitch != 0)
    {
        g.setFont(uiFont(9.5f));
        g.drawText((step.pitch > 0 ? "+" : "") + juce::String(int(step.pitch)),
                   juce::Rectangle<float>(cell.getX(), 17.0f, cell.getWidth(), 12.0f).toNearestInt(),
                   juce::Justification::centred, false);
    }
    // A ratchet above 4 draws as 4, and 0 or 1 draws nothing. Ratchet 3 puts 3 px squares at the
    // cell's x + 3, + 8 and + 13, 6 px above its bottom.
    const int ratchet = juce::jmin(int(step.ratchet), 4);
    for (int j = 0; ratchet > 1 && j < ratchet; ++j)
        g.fillRect(cell.getX() + 3.0f + 5.0f * float(j), cell.getBottom() - 6.0f, 3.0f, 3.0f);
}

} // namespace

void SeqView::Row::paintCell(juce::Graphics& g, const aytumbo::seq::LanePattern& lp, int i, int current)
{
    const auto& palette = view->getColours();
    const auto cell = cellBounds(i);
    const bool inside = i < lp.length;
    const auto& step = lp.steps[i];

    // Cells inside the length are lighter, and every fourth one from step 0 is a little lighter
    // still. Cells past the length are darker.
    g.setColour(inside ? palette.surface.brighter(i % 4 == 0 ? 0.2f : 0.12f) : palette.surface.darker(0.3f));
    g.fillRoundedRectangle(cell, 3.0f);

    if (inside && step.on != 0)
    {
        const float chance = float(juce::jlimit(0, 100, int(step.chance)));
        // Chance 0 still draws 30 % of the cell's height, and 100 fills it. Chance 50 gives 0.65
        // of the height.
        const float barHeight = (chance * 0.7f / 100.0f + 0.3f) * cell.getHeight();
        const bool muted = muteValue != nullptr && muteValue->load() > 0.5f;
        // Velocity 127 gives alpha 1.0, and velocity 1 gives about 0.355. A muted lane draws every
        // on-step at 0.25.
        const float alpha =
            muted ? 0.25f : float(juce::jlimit(0, 127, int(step.velocity))) * 0.65f / 127.0f + 0.35f;
        g.setColour(palette.laneColours[size_t(lane)].withAlpha(alpha));
        g.fillRoundedRectangle(cell.withTop(cell.getBottom() - barHeight), 3.0f);
        drawStepMarks(g, step, cell);
    }
    // current is -1 while stopped, so no cell gets the playhead ring. A playhead past the length
    // is not drawn either.
    if (inside && i == current)
    {
        g.setColour(palette.text);
        g.drawRoundedRectangle(cell.getX() + 0.5f, 3.5f, juce::jmax(0.0f, cell.getWidth() - 1.0f),
                               juce::jmax(0.0f, cell.getHeight() - 1.0f), 3.0f, 1.8f);
    }
    // The selection ring is 1 px larger than the cell and is drawn even past the lane's length.
    if (view->getSelectedLane() == lane && view->getSelectedStep() == i)
    {
        g.setColour(palette.text.withAlpha(0.6f));
        g.drawRoundedRectangle(cell.getX() - 1.0f, 2.0f, cell.getWidth() + 2.0f, cell.getHeight() + 2.0f,
                               3.0f, 1.0f);
    }
}

void SeqView::Row::paint(juce::Graphics& g)
{
    // Each paint takes its own copy of the pattern, so a timer repaint shows edits made since the
    // last one.
    const auto pattern = view->getProcessor().copyPattern();
    const auto& lp = pattern.lanes[lane];
    const int current = view->getProcessor().currentStep(lane); // -1 while stopped

    g.setColour(view->getColours().surface);
    g.fillRoundedRectangle(getLocalBounds().toFloat(), 5.0f);
    for (int i = 0; i < aytumbo::seq::kMaxSteps; ++i) paintCell(g, lp, i, current);
}
