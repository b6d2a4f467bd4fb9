/*
 * Shows the machine materials from firstWave to kMachineLastMaterial as a grid of wave thumbnails
 * inside a call-out box. Hovering reports the material id through onHover, and a click writes id -
 * paramOffset to the parameter, then closes the box. paint reads the parameter back and adds the
 * offset to outline the current material.
 */
#include "editor/widgets/WavePicker.h"

#include "editor/look/Fonts.h"
#include "editor/look/Palette.h"
#include "editor/panel/ParamRead.h"
#include "editor/widgets/WaveThumb.h"
#include "engine/machine/MachineHit.h"
#include "plugin/AyTumboProcessor.h"
#include "plugin/ChoiceLists.h"

namespace
{
// Cells are placed every 108 px across and every 54 px down, starting below the title strip.
constexpr int kPitchX = 108, kPitchY = 54; // cell to cell, a 4 px gap
constexpr int kGridTop = 22, kGridLeft = 4;
} // namespace

WavePicker::WavePicker(AyTumboProcessor& p, const juce::String& id, int first, int offset, int frameIndex,
                       const juce::String& heading, std::function<void(int)> hover)
    : processor(&p), paramId(id), firstWave(first), paramOffset(offset), title(heading), onHover(std::move(hover))
{
    // A negative first is raised to 0, so each cell's id is a valid material index.
    for (int material = std::max(firstWave, 0); material <= aytumbo::kMachineLastMaterial; ++material)
    {
        WaveCell cell;
        cell.id = material;
        cell.frames = processor->materialFrames(material, cell.frameCount);
        // With a valid frameIndex, each cell keeps only that one frame; otherwise it keeps all of
        // the material's frames and their count.
        if (frameIndex >= 0 && frameIndex < cell.frameCount)
        {
            const auto from = cell.frames.begin() + ptrdiff_t(frameIndex) * kThumbFrameLength;
            cell.frames = std::vector<float>(from, from + kThumbFrameLength);
            cell.frameCount = 1;
        }
        cells.push_back(std::move(cell));
    }
    const int rows = (int(cells.size()) + 2) / kColumns;
    // The height is the rows times the pitch, plus 26 px: 22 px for the title above kGridTop and a
    // 4 px margin below.
    setSize(328, rows * kPitchY + 26);
}

WavePicker::~WavePicker()
{
    // Reporting -1 makes the owner drop its hover preview when the box closes.
    if (onHover) onHover(-1); // a preview ends when the box closes
}

juce::Rectangle<int> WavePicker::cellBounds(int i)
{
    // Cells are laid out row by row, with kColumns cells to each row.
    return {(i % kColumns) * kPitchX + kGridLeft, (i / kColumns) * kPitchY + kGridTop, kCellWidth, kCellHeight};
}

int WavePicker::indexAt(juce::Point<int> p) const
{
    for (int i = 0; i < int(cells.size()); ++i)
        if (cellBounds(i).contains(p)) return i;
    return -1;
}

void WavePicker::setHovered(int cell)
{
    hovered = cell;
    repaint();
    // The callback receives the material id, not the cell index, and -1 when no cell is hovered.
    if (onHover) onHover(cell < 0 ? -1 : cells[size_t(cell)].id);
}

void WavePicker::mouseMove(const juce::MouseEvent& e)
{
    const int i = indexAt(e.getPosition());
    // Reports only when the hovered cell changes, so moving within one cell sends no repeat
    // callbacks.
    if (i != hovered) setHovered(i);
}

void WavePicker::mouseExit(const juce::MouseEvent&)
{
    setHovered(-1);
}

void WavePicker::mouseUp(const juce::MouseEvent& e)
{
    const int i = indexAt(e.getPosition());
    if (i < 0 || e.mouseWasDraggedSinceMouseDown()) return;
    // This is the reverse of paint's mapping: with paramOffset equal to firstWave, the first cell
    // writes 0.
    processor->setParam(paramId, float(cells[size_t(i)].id - paramOffset));
    // Dismisses only when the picker is inside a call-out box.
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>()) box->dismiss();
}

void WavePicker::paint(juce::Graphics& g)
{
    g.setColour(Palette::text);
    g.setFont(uiFont(12.0f, true));
    g.drawText(title, juce::Rectangle<int>(6, 2, std::max(getWidth() - 8, 0), 18), juce::Justification::centredLeft,
               true);
    const int value = rawParamInt(processor->getParameterTree(), paramId, -1000);
    // The parameter value plus the offset gives the material id, which decides which cell gets the
    // outline.
    const int currentId = value + paramOffset;
    for (int i = 0; i < int(cells.size()); ++i) paintCell(g, i, currentId);
}

void WavePicker::paintCell(juce::Graphics& g, int i, int currentId) const
{
    const auto& cell = cells[size_t(i)];
    const auto r = cellBounds(i).toFloat();
    const auto x = r.getX(), y = r.getY();
    g.setColour(Palette::surface.brighter(i == hovered ? 0.35f : 0.12f));
    g.fillRoundedRectangle(r, 4.0f);
    if (cell.id == currentId)
    {
        g.setColour(laneColours[aytumbo::kMachine]);
        g.drawRoundedRectangle(x + 0.5f, y + 0.5f, 103.0f, 49.0f, 4.0f, 2.0f);
    }
    // Materials below kMachineFromFile are drawn in dim colours, both thumbnail and name.
    const bool texture = cell.id < aytumbo::kMachineFromFile; // no wave of its own
    drawWaveThumb(g, {x + 6.0f, y + 15.0f, 92.0f, 32.0f}, cell.id, cell.frames, cell.frameCount,
                  texture ? Palette::dimText : laneColours[aytumbo::kMachine].brighter(0.35f));
    g.setColour(texture ? Palette::dimText : Palette::text);
    g.setFont(uiFont(10.5f, true));
    g.drawText(machineMaterialNames()[cell.id], juce::Rectangle<float>(x + 6.0f, y + 2.0f, 92.0f, 14.0f),
               juce::Justification::centredLeft, true);
}
