// What the panel shows about the processor besides the parameters: polled at 30 Hz (envelope
// pictures, captions, the clock button) or refreshed when the processor reports a change.

#include "editor/panel/AyTumboPanel.h"

#include "plugin/AyTumboProcessor.h"

namespace
{
void setTextIfChanged(juce::Button& button, const juce::String& text)
{
    if (button.getButtonText() != text) button.setButtonText(text);
}
} // namespace

juce::String kitCaption(const juce::String& kitName)
{
    return "KIT:  " + (kitName.isEmpty() ? juce::String("- none -") : kitName);
}

juce::String presetCaption(const juce::String& bankName, const juce::String& presetName)
{
    return (bankName.isEmpty() ? juce::String() : bankName + " / ") +
           (presetName.isEmpty() ? juce::String("- no preset -") : presetName);
}

juce::String transportCaption(bool clockRunning, bool playing)
{
    return clockRunning ? "STOP" : playing ? "SYNC" : "PLAY";
}

void AyTumboPanel::timerCallback()
{
    refreshWaveViews();
    for (auto& strip : laneStrips)
        if (strip.envCurve->takeChangedValues()) strip.envCurve->repaint();
    refreshPads();
    refreshCaptions();
}

void AyTumboPanel::refreshCaptions()
{
    // The names are read through the processor's locked getters: a host thread may be loading a
    // state and writing them at this moment.
    const auto& library = processor.library();
    setTextIfChanged(kitNameButton, kitCaption(library.currentKitName()));
    for (int lane = 0; lane < aytumbo::kNumLanes; ++lane)
        setTextIfChanged(laneStrips[lane].presetNameButton,
                         presetCaption(library.laneBankName(lane), library.lanePresetName(lane)));

    const bool playing = processor.isPlaying();
    setTextIfChanged(transportButton, transportCaption(processor.isClockRunning(), playing));
    if (bool(transportButton.getProperties()["hot"]) != playing)
    {
        transportButton.getProperties().set("hot", playing);
        transportButton.repaint(); // a hot button is drawn lit
    }
}

void AyTumboPanel::refreshFromProcessor()
{
    refreshCaptions(); // a load or a kit change shows its names at once, not a tick later
    refreshSourceCaptions();
    for (int lane = 0; lane < aytumbo::kNumLanes; ++lane)
        laneStrips[lane].undoButton.setEnabled(!processor.library().laneHistories[lane].empty());
    for (auto& strip : laneStrips) strip.pad->forgetShownPath(); // a load may have brought a new path
    // A state load replaces the pattern too: the lengths, rates and the selected step follow.
    if (seqView != nullptr) seqView->refresh();
}
