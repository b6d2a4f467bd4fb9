// The lanes' pads: built at their place, their REC buttons, and the timer's look at the dots.

#include "editor/panel/AyTumboPanel.h"

#include "editor/look/Palette.h"
#include "plugin/AyTumboProcessor.h"

namespace
{
// What sits at the corners of each lane's pad, lane order BODY, SNARE, MACHINE, METAL, HIHAT.
const char* const cornerWords[5] = {"drums", "snare types", "textures", "materials", "hat types"};
} // namespace

void AyTumboPanel::buildPad(int lane)
{
    const auto& ids = aytumbo::kLaneIds[lane];
    laneStrips[lane].pad =
        std::make_unique<Pad>(processor, lane, ids.x, ids.y, laneColours[lane], cornerWords[lane]);
}

void AyTumboPanel::connectRec(int lane)
{
    // The button toggles itself; the pad follows it. A finished drawing switches REC off quietly,
    // so this handler does not run again.
    auto& strip = laneStrips[lane];
    strip.recButton.onClick = [&s = strip] { s.pad->setRecording(s.recButton.getToggleState()); };
    strip.pad->onRecorded = [&s = strip] { s.recButton.setToggleState(false, juce::dontSendNotification); };
}

void AyTumboPanel::refreshPads()
{
    for (auto& strip : laneStrips) strip.pad->refresh();
}
