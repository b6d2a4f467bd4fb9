// The five lane boxes: the row of buttons, the pad and corners, the lane's own extras, the knob
// grid, the motion row, the sends and the envelope.

#include "editor/panel/AyTumboPanel.h"

#include "editor/look/Fonts.h"
#include "editor/panel/PanelTables.h"
#include "editor/look/Palette.h"
#include "engine/fx/FxBus.h"
#include "plugin/AyTumboProcessor.h"

namespace
{
// Tints for toggled states: muteTint also colours REC, while soloTint colours only S.
const juce::Colour muteTint(0xffc0443a), soloTint(0xffd9b44a);

juce::String utf8(const char* text)
{
    // Reads the bytes as UTF-8, so the escaped symbols in the button texts below come out as
    // single characters instead of being taken byte by byte.
    return juce::String(juce::CharPointer_UTF8(text));
}
} // namespace

void AyTumboPanel::setupButton(juce::TextButton& button, const juce::String& text, const juce::String& tip,
                               juce::Rectangle<int> bounds)
{
    button.setButtonText(text);
    button.setTooltip(tip);
    addAndMakeVisible(button);
    place(button, bounds);
}

void AyTumboPanel::setupLabel(juce::Label& label, float fontHeight, juce::Colour colour, juce::Rectangle<int> bounds)
{
    label.setFont(uiFont(fontHeight));
    label.setColour(juce::Label::textColourId, colour);
    addAndMakeVisible(label);
    place(label, bounds);
}

// Makes a LinearBar bound to the parameter with this id and returns its attachment; the caller
// must keep it, since the bar stops following the parameter once the attachment is destroyed.
std::unique_ptr<juce::SliderParameterAttachment> AyTumboPanel::setupBar(juce::Slider& slider, const char* id,
                                                                        juce::Colour track)
{
    slider.setSliderStyle(juce::Slider::LinearBar);
    // The track is the given colour at 45 % opacity, over a slightly brightened surface.
    slider.setColour(juce::Slider::trackColourId, track.withAlpha(0.45f));
    slider.setColour(juce::Slider::backgroundColourId, Palette::surface.brighter(0.08f));
    addAndMakeVisible(slider);
    auto* param = processor.getParameterTree().getParameter(id);
    // Made before the lines below, so the double-click setting and the text function set next
    // replace what the attachment installs.
    auto attachment = std::make_unique<juce::SliderParameterAttachment>(*param, slider);
    // A bar's double-click opens its text field; the attachment's return to the default would
    // also fire on it and throw the value away.
    slider.setDoubleClickReturnValue(false, slider.getDoubleClickReturnValue());
    // The knobs' value texts until the bars get texts of their own.
    slider.textFromValueFunction = [param, key = juce::String(id)](double v) { return knobValueText(*param, key, v); };
    // Rewrites the shown text at once with the new function.
    slider.updateText();
    return attachment;
}

void AyTumboPanel::buildLaneRow(int lane)
{
    auto& strip = laneStrips[lane];
    const auto& ids = aytumbo::kLaneIds[lane];
    // Name, keys and colour are stored first: the tooltips here and the later depth bar and
    // envelope setup read them.
    strip.name = ids.name;
    strip.keys = panel::laneKeys[lane];
    strip.colour = laneColours[lane];
    // Each lane owns a 294-wide column: lane 3 starts at 882, and every control below is offset
    // from it.
    const int x = 294 * lane;

    setupButton(strip.playButton, utf8("\xe2\x96\xb6  ") + strip.name,
                "Play this lane. Keys: " + strip.keys + ".", {x + 24, 67, 100, 22});
    strip.playButton.getProperties().set("tint", colourProperty(strip.colour));
    // Only lane 3's tip adds the new material.
    setupButton(strip.mutateButton, "MUTATE",
                "A new " + strip.name + " sound: its knobs, corners and dot shuffled" +
                    (lane == 3 ? " and a new material" : "") +
                    ". Shift-click: only a little. The envelope and level stay.",
                {x + 127, 67, 66, 22});
    strip.mutateButton.getProperties().set("tint", colourProperty(strip.colour));
    strip.mutateButton.getProperties().set("hot", true);
    setupButton(strip.undoButton, utf8("\xe2\x86\xb6"), "Undo the last Mutate of this lane.",
                {x + 195, 67, 24, 22});

    setupButton(strip.presetPrevButton, "<", "The previous preset of this lane.", {x + 24, 94, 22, 21});
    setupButton(strip.presetNextButton, ">", "The next preset of this lane.", {x + 48, 94, 22, 21});
    setupButton(strip.presetNameButton, {},
                "The " + strip.name +
                    " preset: click for the list (Init, your presets, Save as..., the folder).",
                {x + 73, 94, 161, 21});
    setupButton(strip.presetSaveButton, "SAVE",
                "Save this " + strip.name +
                    " sound as a preset (its knobs, corners, dot, Motion, envelope, level).",
                {x + 238, 94, 52, 21});

    setupButton(strip.muteButton, "M", "Mute " + strip.name + ".", {x + 232, 67, 26, 22});
    setupButton(strip.soloButton, "S",
                "Solo " + strip.name + ": only soloed lanes play (Alt-click: solo this one alone).",
                {x + 261, 67, 26, 22});
    auto& tree = processor.getParameterTree();
    // soloButton is cast so that both entries of the list share one pointer type.
    for (juce::TextButton* button : {&strip.muteButton, static_cast<juce::TextButton*>(&strip.soloButton)})
    {
        // Toggling buttons carry the parameter's on/off state through the attachments made below.
        button->setClickingTogglesState(true);
        button->getProperties().set("tint",
                                    colourProperty(button == &strip.muteButton ? muteTint : soloTint));
    }
    // The strip keeps both attachments, so the buttons follow their parameters for as long as the
    // strip lives.
    strip.muteAttachment =
        std::make_unique<juce::ButtonParameterAttachment>(*tree.getParameter(ids.mute), strip.muteButton);
    strip.soloAttachment =
        std::make_unique<juce::ButtonParameterAttachment>(*tree.getParameter(ids.solo), strip.soloButton);
}

void AyTumboPanel::buildLaneBody(int lane)
{
    auto& strip = laneStrips[lane];
    const int x = 294 * lane;
    // buildPad makes strip.pad, which the placement here and buildMotionRow later dereference.
    buildPad(lane);
    place(*strip.pad, {x + 24, 122, 104, 104});
    for (int j = 0; j < 4; ++j)
    {
        strip.cornerBoxes[j] = makeChoiceBox(panel::cornerIds[lane][j]);
        // Four corner boxes sit 26 apart from y 122, the last at 200; lane 2's boxes are 122 wide
        // instead of 152.
        place(*strip.cornerBoxes[j], {x + 138, 122 + 26 * j, lane == 2 ? 122 : 152, 23});
    }
    buildLaneExtras(lane);

    const auto& grid = panel::laneGrids[lane];
    const int n = int(grid.size());
    int k = 0;
    for (const auto* id : grid)
    {
        auto* knob = makeKnob(id);
        strip.knobs.push_back(knob);
        // Five knobs to a row, 54 apart, with rows 72 apart from y 304; the grid's last knob is
        // larger and pinned at x + 234, two pixels higher. In a nine-knob grid, k 7 goes to (x +
        // 130, 376) and the last, k 8, to (x + 234, 374).
        place(*knob, k == n - 1 ? juce::Rectangle<int>(x + 234, 302 + 72 * (k / 5), 62, 78)
                                : juce::Rectangle<int>(x + 22 + 54 * (k % 5), 304 + 72 * (k / 5), 54, 72));
        ++k;
    }
    // Lane 2's and lane 3's extra controls use absolute positions that fall inside their own
    // columns, from 588 and from 882 onwards.
    if (lane == 2)
    {
        buildWaveView();
        setupButton(loadFileButton, "LOAD FILE",
                    "Your own wave from a sound file (WAV / AIFF): it is cut into single cycles that a \"From "
                    "file\" corner plays.",
                    {770, 258, 108, 22});
        setupLabel(waveFileLabel, 10.5f, laneColours[2].brighter(0.3f), {768, 282, 112, 20});
        // Long file names may shrink to 60 % of their width before they are cut.
        waveFileLabel.setMinimumHorizontalScale(0.6f);
    }
    if (lane == 3)
    {
        sourceBox = makeChoiceBox("source");
        sourceBox->setTooltip("What the \"Yours\" material is made of: a Plindor wave or a sound you load.");
        place(*sourceBox, {906, 258, 128, 22});
        setupButton(loadWavButton, "LOAD WAV",
                    "Load a WAV / AIFF: it becomes the \"Yours\" material; THROUGH lets the sound itself strike "
                    "the metal.",
                    {1038, 258, 134, 22});
        setupButton(resetButton, "RESET", "The \"Yours\" material back to its source (forgets the mutations).",
                    {1120, 282, 52, 20});
        setupLabel(yoursLabel, 11.0f, laneColours[3].brighter(0.3f), {906, 282, 210, 20});
    }
}

// Only lanes 0, 1 and 2 get extras here; the other lanes pass through untouched.
void AyTumboPanel::buildLaneExtras(int lane)
{
    if (lane == 0)
    {
        growlTypeBox = makeChoiceBox("growl_type");
        growlTypeBox->setTooltip(
            "Growl: Raw is sharp (it jumps an octave down when pushed), Fat is darker and thicker.");
        // x 186 lies inside lane 0's column.
        place(*growlTypeBox, {186, 466, 50, 24});
    }
    if (lane == 1)
    {
        // A fixed help text placed in lane 1's column at x 320.
        setupLabel(snareHelp, 11.0f, Palette::dimText, {320, 530, 262, 70});
        snareHelp.setJustificationType(juce::Justification::topLeft);
        snareHelp.setText("The corners: snare types, the knobs move the blend. LENGTH: the wires' tail (up to 4 s). "
                          "BUZZ: the shell shakes the wires. ROOM with GATE: the big room cut short (the gated "
                          "snare).",
                          juce::dontSendNotification);
    }
    if (lane == 2)
    {
        buildCornerThumbsAndSources();
    }
}

// Reads strip.pad and strip.colour, so it must run after buildLaneRow and buildLaneBody for the
// same lane.
void AyTumboPanel::buildMotionRow(int lane)
{
    auto& strip = laneStrips[lane];
    const auto& ids = aytumbo::kLaneIds[lane];
    const int x = 294 * lane;
    strip.motionBox = makeChoiceBox(ids.motion);
    strip.motionBox->setTooltip("Motion: the dot moves by itself (Plindor's shapes, in time with the song); "
                                "Recorded: the path drawn with REC.");
    place(*strip.motionBox, {x + 24, 232, 86, 22});
    strip.motionRateBox = makeChoiceBox(ids.motionRate);
    strip.motionRateBox->setTooltip("How long one cycle of the motion takes.");
    place(*strip.motionRateBox, {x + 113, 232, 60, 22});

    // The depth bar uses the lane colour; wireActions later replaces its value texts with the
    // depth bar's own.
    strip.depthAttachment = setupBar(strip.depthSlider, ids.motionDepth, strip.colour);
    strip.depthSlider.setTooltip("How far the motion moves the dot.");
    place(strip.depthSlider, {x + 176, 232, 76, 22});

    setupButton(
        strip.recButton, "REC",
        "Record a motion: switch on, then draw a path on the pad with the mouse. It loops once per Rate.",
        {x + 255, 232, 35, 22});
    // REC is a toggle with no parameter attachment here, tinted like mute.
    strip.recButton.setClickingTogglesState(true);
    strip.recButton.getProperties().set("tint", colourProperty(muteTint));
    connectRec(lane);

    buildSendsAndEnvelope(lane);
    // The pad, placed in buildLaneBody, is made visible only now, after the motion row, the sends
    // and the envelope.
    addAndMakeVisible(*strip.pad);
}

void AyTumboPanel::buildSendsAndEnvelope(int lane)
{
    auto& strip = laneStrips[lane];
    const auto& ids = aytumbo::kLaneIds[lane];
    const int x = 294 * lane;
    // Kept in A, D, S, R order: the knobs and envParams follow the same order, and EnvCurve is
    // given envParams in that order.
    const char* envelope[4] = {ids.envAttack, ids.envDecay, ids.envSustain, ids.envRelease};
    std::array<juce::RangedAudioParameter*, 4> envParams{};
    for (int j = 0; j < 4; ++j)
    {
        auto* knob = makeKnob(envelope[j]);
        strip.envKnobs.push_back(knob);
        // Four knobs from x + 22, 54 apart, end at x + 238, where the curve starts.
        place(*knob, {x + 22 + 54 * j, 704, 54, 72});
        // The same parameters are looked up again by id, for the curve to draw.
        envParams[size_t(j)] = processor.getParameterTree().getParameter(envelope[j]);
    }
    strip.envCurve = std::make_unique<EnvCurve>(envParams, strip.colour);
    auto& curve = *strip.envCurve;
    curve.setTooltip("The lane's envelope: A, D to S while a key (or a step's Gate) holds, R after. R at its top = "
                     "Hold: the hits ring out.");
    addAndMakeVisible(curve);
    place(curve, {x + 238, 712, 54, 56});
}
