// The FX & MASTER box (effect sections, GRIND, every lane's sends, the key list) and the header
// row (clock, tempo, swing, gate, kit browser, SAVE KIT, GENERATOR, theme dots).

#include "editor/panel/AyTumboPanel.h"

#include "editor/panel/BarTexts.h"
#include "editor/panel/PanelTables.h"
#include "editor/look/Palette.h"
#include "engine/fx/FxBus.h"
#include "plugin/AyTumboProcessor.h"

void AyTumboPanel::buildEffects()
{
    // Sections whose index is below fxKnobs.size() fill fxKnobs; any later section feeds grindKnob
    // and grindToneKnob instead.
    for (size_t s = 0; s < std::size(panel::fxSections); ++s)
    {
        const auto& section = panel::fxSections[s];
        int k = 0;
        for (const auto* id : section.knobs)
        {
            auto* knob = makeKnob(id);
            // Knobs sit 54 apart from x 1494 at the section's own y, so the third knob (k 2) lands
            // at 1602; k is incremented here, before the test below.
            place(*knob, {1494 + 54 * k++, section.y, 54, 72});
            // Because k was already incremented, k == 1 marks a section's first knob, which goes
            // to grindKnob; every later one goes to grindToneKnob.
            if (s < fxKnobs.size()) fxKnobs[s].push_back(knob);
            else (k == 1 ? grindKnob : grindToneKnob) = knob;
        }
    }

    for (int lane = 0; lane < aytumbo::kNumLanes; ++lane)
        for (int j = 0; j < aytumbo::kNumSendEffects; ++j)
        {
            // Every lane gets one send knob per send effect, captioned from sendCaptions and kept
            // in its strip's sends array.
            auto* send = makeKnob(aytumbo::kLaneIds[lane].sends[j]);
            send->label.setText(panel::sendCaptions[j], juce::dontSendNotification);
            send->slider.setTooltip("How much of " + laneStrips[lane].name + " goes to the " +
                                    aytumbo::effectName(j) + " (the effect's knobs are in FX & MASTER).");
            // Sends follow the lane's 294-wide column: lane 1, send 2 sits at 294 + 22 + 108 =
            // 424, y 616.
            place(*send, {294 * lane + 22 + 54 * j, 616, 54, 72});
            laneStrips[lane].sends[j] = send;
        }

    setupLabel(keysLabel, 11.0f, Palette::dimText, {1614, 468, 144, 306});
    keysLabel.setJustificationType(juce::Justification::topLeft);
    keysLabel.setText("KEYS\nC0 - B1  BODY\nC2 - B2  SNARE\nC3 - B3  MACHINE\nC4 - B4  METAL\nC5 up   HIHAT\n\n"
                      "MIDI channel 1 plays a lane's dot, channels 2 - 5 its corners A - D.",
                      juce::dontSendNotification);
}

void AyTumboPanel::buildHeader()
{
    setupButton(transportButton, "PLAY",
                "The sequencer's own clock (Standalone, or while the host is stopped). In a playing host it "
                "follows the host (SYNC).",
                {210, 15, 72, 26});
    setupButton(kitPrevButton, "<", "The previous kit.", {700, 15, 26, 26});
    setupButton(kitNextButton, ">", "The next kit.", {729, 15, 26, 26});
    setupButton(kitNameButton, {},
                "The kit: the whole Tumbo (every lane, the effects, GRIND, tempo, the pattern). Click for the list.",
                {759, 15, 220, 26});
    setupButton(saveKitButton, "SAVE KIT", "Save the whole Tumbo as a kit.", {983, 15, 84, 26});
    setupButton(generatorButton, "GENERATOR",
                "GENERATOR: a new Tumbo from a few choices (style, steps, tempo, busy, flying dots, wild).",
                {1079, 15, 104, 26});
    // The same "hot" flag the MUTATE buttons carry.
    generatorButton.getProperties().set("hot", true);

    themeDots = std::make_unique<ThemeDots>();
    // A picked dot's index goes to pickTheme along with this panel.
    themeDots->onPick = [this](int index) { pickTheme(index, *this); };
    addAndMakeVisible(*themeDots);
    const auto w = ThemeDots::preferredWidth();
    // The dots end at x 1704, whatever their preferred width.
    place(*themeDots, {1704 - w, 12, w, 32});

    // Added hidden: the save and new-bank requests show it through nameAsk.show.
    addChildComponent(nameAsk);

    // References to the slider and to its attachment slot let one loop set up all three bars.
    struct Bar
    {
        juce::Slider& slider;
        std::unique_ptr<juce::SliderParameterAttachment>& attachment;
        const char* id;
        int x;
        const char* tip;
    };
    const Bar bars[] = {
        {bpmSlider, bpmAttachment, "bpm", 290,
         "Tempo of the internal clock (a playing host's tempo wins). Drag, or double-click to type."},
        {swingSlider, swingAttachment, "swing", 418, "Every second step later (straight rates)."},
        {gateSlider, gateAttachment, "gate", 546, "How long a step holds its lane's envelope before Release."},
    };
    for (const auto& bar : bars)
    {
        // setupHeaderSlider drops the old attachment first, then replaces setupBar's value texts
        // with the header's own writer and reader for this id.
        setupHeaderSlider(bar.slider, bar.attachment, bar.id, headerBarText(bar.id), headerBarValue(bar.id));
        bar.slider.setTooltip(bar.tip);
        // Bars are 120 wide and 128 apart on the header row.
        place(bar.slider, {bar.x, 15, 120, 26});
    }
}
