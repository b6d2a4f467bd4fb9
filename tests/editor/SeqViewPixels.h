#pragma once

// What the sequencer view draws where, for pixel checks of the view on its own and of the
// bundle's window: a cell's empty face and the bar of an on-step, in the Palette's colours.

#include "editor/look/Palette.h"
#include "seq/Pattern.h"

namespace seqpixels
{

constexpr float kCellPitch = (1740.0f - 236.0f - 6.0f) / 32.0f; // in a view 1740 px wide

// Cell i's empty face: brighter on every fourth step, darker past the lane's length.
inline juce::Colour cellFill(int i, int length)
{
    return i >= length ? Palette::surface.darker(0.3f) : Palette::surface.brighter(i % 4 == 0 ? 0.2f : 0.12f);
}

// An on-step's bar over the cell: brighter for a louder step, dim for every step of a muted lane.
inline juce::Colour barColour(const aytumbo::seq::Step& s, int lane, int i, bool muted)
{
    const float alpha = muted ? 0.25f : float(s.velocity) * 0.65f / 127.0f + 0.35f;
    return cellFill(i, 32).overlaidWith(laneColours[lane].withAlpha(alpha));
}

// What cell i of a lane shows low in the cell (clear of letters, pitch and ratchet marks).
inline juce::Colour lowCellColour(const aytumbo::seq::LanePattern& lane, int laneIndex, int i)
{
    const auto& s = lane.steps[i];
    return i < lane.length && s.on != 0 ? barColour(s, laneIndex, i, false) : cellFill(i, lane.length);
}

} // namespace seqpixels
