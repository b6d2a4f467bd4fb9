// The panel's part of the wave pictures and the lane sources: building the MACHINE wave view, the
// corner thumbnails and the three source choosers, keeping them up to date, and the corner's wave
// picker with its preview in the wave view.

#include "editor/panel/AyTumboPanel.h"

#include "editor/panel/ParamRead.h"
#include "editor/panel/PanelTables.h"
#include "editor/widgets/WavePicker.h"
#include "plugin/AyTumboProcessor.h"

void AyTumboPanel::buildWaveView()
{
    // The view reads the processor itself; refreshWaveViews and refreshSourceCaptions both call
    // its refresh after a null check.
    waveView = std::make_unique<WaveView>(processor);
    waveView->setTooltip("What the wave corners play at the dot, front to back the way SCAN moves through it "
                         "in a hit. Pick a wave on a corner (Saw Rip, Fold Fire, Vox...) or From file. SPREAD, "
                         "FOLD: thicker, harsher.");
    addAndMakeVisible(*waveView);
    place(*waveView, {612, 256, 150, 48});
}

void AyTumboPanel::buildCornerThumbsAndSources()
{
    // Corners A to D are stacked 26 pixels apart, so corner D's thumbnail starts at y = 122 + 3 *
    // 26 = 200.
    for (int j = 0; j < 4; ++j)
    {
        cornerThumbs[j] = std::make_unique<CornerThumb>(j);
        auto& thumb = *cornerThumbs[j];
        thumb.setTooltip(juce::String("Corner ") + char('A' + j) + ": click to see every wave and pick one.");
        thumb.setMouseCursor(juce::MouseCursor::PointingHandCursor);
        // The corner index is captured by value, so each thumbnail opens the picker for its own
        // corner; the raw this is used because the panel owns the thumbnails.
        thumb.onClick = [this, j] { openCornerWavePicker(j, *cornerThumbs[j]); };
        addAndMakeVisible(thumb);
        place(thumb, {850, 122 + 26 * j, 28, 23});
    }
    // Only lanes 0, 1 and 4 get a source chooser; laneSources[s] serves sourceLanes[s] and sits 8
    // pixels inside that lane's box.
    const int sourceLanes[3] = {0, 1, 4};
    for (int s = 0; s < 3; ++s)
    {
        laneSources[s] = std::make_unique<LaneSource>(*this, processor, sourceLanes[s]);
        addAndMakeVisible(*laneSources[s]);
        place(*laneSources[s], {laneBox(sourceLanes[s]).getX() + 8, 256, 266, 48});
    }
}

void AyTumboPanel::refreshWaveViews()
{
    if (waveView != nullptr) waveView->refresh();
    for (int c = 0; c < 4; ++c)
    {
        if (cornerThumbs[c] == nullptr) continue;
        // Row 2 of cornerIds is m_mat_a to m_mat_d, so these thumbnails show the MACHINE lane's
        // corners; a missing or non-finite parameter yields -1, which is passed on unchanged.
        const int id = rawParamInt(processor.getParameterTree(), panel::cornerIds[2][c]);
        int count = 0;
        auto frames = processor.materialFrames(id, count);
        cornerThumbs[c]->show(id, std::move(frames), count);
    }
    for (auto& source : laneSources)
        if (source != nullptr) source->refresh(false);
}

void AyTumboPanel::refreshSourceCaptions()
{
    const auto yours = "Yours: " + processor.metalSound().yoursSourceText();
    yoursLabel.setText(yours, juce::dontSendNotification);
    yoursLabel.setTooltip(yours); // for when the label is too short to show it all
    waveFileLabel.setText(processor.waveFileText(), juce::dontSendNotification);
    if (waveView != nullptr) waveView->refresh();
}

void AyTumboPanel::openCornerWavePicker(int corner, juce::Component& thumbnail)
{
    // The thumbnail's bounds are converted to panel coordinates because the call-out box is
    // launched with the panel as its parent.
    const auto area = getLocalArea(&thumbnail, thumbnail.getLocalBounds());
    auto picker = std::make_unique<WavePicker>(
        processor, panel::cornerIds[2][corner], 0, 0, WavePicker::kAllFrames,
        juce::String("MACHINE  corner ") + char('A' + corner),
        [safe = juce::Component::SafePointer<AyTumboPanel>(this)](int id)
        {
            // The SafePointer becomes null once the panel is deleted, so a pick arriving after
            // that is dropped.
            if (auto* p = safe.getComponent()) p->previewCornerWave(id);
        });
    juce::CallOutBox::launchAsynchronously(std::move(picker), area, this);
}

void AyTumboPanel::previewCornerWave(int id)
{
    // Every negative id reaches the view as -1; for example, -5 and -1 give the same preview.
    if (waveView != nullptr) waveView->preview(id < 0 ? -1 : id);
}
