/*
 * Draws a clickable picture of one MACHINE corner's material and keeps the material ID, frame
 * count and samples it last drew. show compares a new set against the kept one sample by sample,
 * and only on a difference stores it and repaints. A caller polling on a timer therefore causes no
 * repaints while nothing changes. paint hands the kept data to drawWaveThumb, using the ID
 * kPlaceholderWave while materialId is still negative. Hovering repaints for a lighter background,
 * and a release without a drag calls onClick.
 */
#include "editor/widgets/CornerThumb.h"

#include "editor/look/Palette.h"
#include "editor/widgets/WaveThumb.h"
#include "engine/machine/MachineHit.h"

CornerThumb::CornerThumb(int c) : corner(c) {}

CornerThumb::~CornerThumb() = default;

bool CornerThumb::show(int id, std::vector<float> newFrames, int count)
{
    // Sizes are compared before samples, so the loop never indexes past either vector.
    bool same = id == materialId && count == frameCount && newFrames.size() == frames.size();
    for (size_t i = 0; same && i < frames.size(); ++i) same = newFrames[i] == frames[i];
    if (same) return false;
    materialId = id;
    frameCount = count;
    frames = std::move(newFrames);
    repaint();
    return true;
}

void CornerThumb::mouseEnter(const juce::MouseEvent&)
{
    repaint();
}

void CornerThumb::mouseExit(const juce::MouseEvent&)
{
    repaint();
}

void CornerThumb::mouseUp(const juce::MouseEvent& e)
{
    if (!e.mouseWasDraggedSinceMouseDown() && onClick) onClick();
}

void CornerThumb::paint(juce::Graphics& g)
{
    const auto r = getLocalBounds().toFloat();
    // Lighter while hovered. mouseEnter and mouseExit repaint so that this follows the pointer.
    g.setColour(juce::Colours::black.withAlpha(isMouseOver() ? 0.2f : 0.4f));
    g.fillRoundedRectangle(r, 3.0f);
    g.setColour(laneColours[aytumbo::kMachine].withAlpha(0.55f));
    g.drawRoundedRectangle(r.getX() + 0.5f, r.getY() + 0.5f, r.getWidth() - 1.0f, r.getHeight() - 1.0f, 3.0f, 1.0f);

    const juce::Rectangle<float> wave(r.getX() + 3.0f, r.getY() + 4.0f, std::max(r.getWidth() - 6.0f, 0.0f),
                                      std::max(r.getHeight() - 8.0f, 0.0f));
    // The textures have no wave: they are drawn dim (as is the stand-in before the first refresh).
    const auto colour = materialId < aytumbo::kMachineFromFile
                            ? Palette::dimText
                            : laneColours[aytumbo::kMachine].brighter(0.3f);
    drawWaveThumb(g, wave, materialId < 0 ? kPlaceholderWave : materialId, frames, frameCount, colour);
}
