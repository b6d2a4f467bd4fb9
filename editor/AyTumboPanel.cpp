/*
 * Builds the whole panel once, at construction: each lane's corner boxes, knob grid, sends and
 * envelope, then the effect knobs, each made by makeKnob or makeChoiceBox and recorded with fixed
 * bounds through place. resized only applies those recorded bounds. paint draws boxes, labels and
 * rules whose offsets line up with those control rows. A theme pick goes through pickTheme, which
 * stores it and calls onLookChanged.
 */
#include "editor/AyTumboPanel.h"

#include "editor/Fonts.h"
#include "editor/Palette.h"
#include "engine/fx/FxBus.h"
#include "plugin/AyTumboProcessor.h"

namespace
{

using IdList = std::initializer_list<const char*>;

// Each lane's knob grid in grid order; the last one is the lane's level knob.
const IdList laneGrids[aytumbo::kNumLanes] = {
    {"b_tune", "b_decay", "b_tone", "b_fm", "b_punch", "b_noise", "b_drive", "b_velocity", "growl", "growl_cut",
     "growl_reso", "growl_hold", "b_level"},
    {"s_tune", "s_body", "s_body_decay", "s_punch", "s_snap", "s_wires", "s_length", "s_tone", "s_buzz", "s_drive",
     "s_room", "s_room_size", "s_gate", "s_velocity", "s_level"},
    {"m_scan", "m_spread", "m_fold", "m_tune", "m_attack", "m_decay", "m_tone", "m_rate", "m_sweep", "m_crush",
     "m_velocity", "space", "space_size", "space_decay", "shimmer", "m_level"},
    {"tune", "decay", "damping", "position", "brightness", "hardness", "noise", "noise_len", "rattle",
     "rattle_time", "ring", "ring_hz", "drive", "drop", "seed", "wave", "stretch", "through", "dry", "level"},
    {"h_tune", "h_decay", "h_tone", "h_metal", "h_sizzle", "h_drive", "h_choke", "h_velocity", "h_level"},
};

// Per lane, the four corner material choice parameters, shown as a column of boxes 26 px apart at
// x + 138 of the lane.
const char* const cornerIds[aytumbo::kNumLanes][4] = {
    {"b_mat_a", "b_mat_b", "b_mat_c", "b_mat_d"}, {"s_mat_a", "s_mat_b", "s_mat_c", "s_mat_d"},
    {"m_mat_a", "m_mat_b", "m_mat_c", "m_mat_d"}, {"mat_a", "mat_b", "mat_c", "mat_d"},
    {"h_mat_a", "h_mat_b", "h_mat_c", "h_mat_d"},
};

// One row of the FX & MASTER box: y is the top of its knob row, and paint puts the row's title 14
// px above it.
struct FxSection
{
    const char* title;
    int y;
    IdList knobs;
};

// paint derives titles and rules from the section index for five rows, 90 px apart, so these y
// values must keep that spacing and count.
const FxSection fxSections[] = {
    {"CHORUS", 108, {"chorus_rate", "chorus_depth", "chorus_type", "chorus_return"}},
    {"TAPE ECHO", 198, {"tape_time", "tape_feedback", "tape_tone", "tape_wow", "tape_return"}},
    {"DELAY", 288, {"delay_time", "delay_feedback", "delay_spread", "delay_return"}},
    {"REVERB", 378, {"reverb_size", "reverb_decay", "reverb_tone", "reverb_shimmer", "reverb_return"}},
    {"GRIND  (ALL LANES)", 468, {"grind", "grind_tone"}},
};

// Short captions that replace the send knobs' labels, in the same order as each lane's sends.
const char* const sendCaptions[aytumbo::kNumSendEffects] = {"CHORUS", "TAPE", "DELAY", "REVERB"};

// Same top and height as the lane boxes, 12 px right of lane 4's box, which ends at 1474.
const juce::Rectangle<int> fxBox(1486, 60, 278, 720);

void drawSectionBox(juce::Graphics& g, juce::Rectangle<int> box, juce::Colour colour)
{
    // The outline is inset half a pixel so its 1 px stroke covers whole pixels; the colour strip
    // is inset 6 px from each end to clear the rounded corners.
    const auto r = box.toFloat();
    g.setColour(Palette::surface);
    g.fillRoundedRectangle(r, 6.0f);
    g.setColour(Palette::lines);
    g.drawRoundedRectangle(r.getX() + 0.5f, r.getY() + 0.5f, r.getWidth() - 1.0f, r.getHeight() - 1.0f, 6.0f, 1.0f);
    g.setColour(colour);
    g.fillRoundedRectangle(r.getX() + 6.0f, r.getY(), r.getWidth() - 12.0f, 3.0f, 1.5f);
}

void drawSectionLabel(juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area)
{
    g.setColour(Palette::dimText);
    g.setFont(uiFont(9.5f, true));
    g.drawText(text, area, juce::Justification::centredLeft, true);
}

void drawRule(juce::Graphics& g, int y, int x0, int x1)
{
    g.setColour(Palette::lines);
    g.drawHorizontalLine(y, float(x0), float(x1));
}

} // namespace

AyTumboPanel::AyTumboPanel(AyTumboProcessor& p) : processor(p)
{
    setLookAndFeel(&look);
    for (int lane = 0; lane < aytumbo::kNumLanes; ++lane) buildLaneControls(lane);
    buildEffectKnobs();

    themeDots = std::make_unique<ThemeDots>();
    themeDots->onPick = [this](int index) { pickTheme(index, *this); };
    addAndMakeVisible(*themeDots);

    sendLookAndFeelChange();
    // setSize runs resized, which places every recorded control and dereferences themeDots, so all
    // of them must exist before this call.
    setSize(kWidth, kHeight);
}

AyTumboPanel::~AyTumboPanel()
{
    // Drops the pointer to the `look` member before members are torn down; JUCE asserts when a
    // LookAndFeel still in use is deleted.
    setLookAndFeel(nullptr);
}

juce::Rectangle<int> AyTumboPanel::laneBox(int lane)
{
    // Lanes are 282 px wide on a 294 px stride from x = 16, so lane 2 spans 604 to 886.
    return {16 + 294 * lane, 60, 282, 720};
}

void AyTumboPanel::buildLaneControls(int lane)
{
    const int x = 294 * lane;
    const auto& ids = aytumbo::kLaneIds[lane];

    for (int j = 0; j < 4; ++j)
    {
        auto* box = makeChoiceBox(cornerIds[lane][j]);
        place(box, {x + 138, 122 + 26 * j, lane == 2 ? 122 : 152, 23});
    }
    if (lane == 0)
    {
        auto* growlType = makeChoiceBox("growl_type");
        growlType->setTooltip(
            "Growl: Raw is sharp (it jumps an octave down when pushed), Fat is darker and thicker.");
        place(growlType, {186, 466, 50, 24});
    }
    if (lane == 3)
    {
        auto* source = makeChoiceBox("source");
        source->setTooltip("What the \"Yours\" material is made of: a Plindor wave or a sound you load.");
        place(source, {906, 258, 128, 22});
    }

    const auto& grid = laneGrids[lane];
    const int n = int(grid.size());
    int k = 0;
    for (const auto* id : grid)
    {
        const bool last = k == n - 1;
        // Five knobs per row, 72 px apart from y 304; the level knob is larger and pinned at x +
        // 234 on its own row. For lane 0, level is k = 12, row 2, so it lands at (234, 446).
        place(makeKnob(id), last ? juce::Rectangle<int>(x + 234, 302 + 72 * (k / 5), 62, 78)
                                 : juce::Rectangle<int>(x + 22 + 54 * (k % 5), 304 + 72 * (k / 5), 54, 72));
        ++k;
    }

    for (int j = 0; j < aytumbo::kNumSendEffects; ++j)
    {
        auto* send = makeKnob(ids.sends[j]);
        send->label.setText(sendCaptions[j], juce::dontSendNotification);
        send->slider.setTooltip(juce::String("How much of ") + ids.name + " goes to the " + aytumbo::effectName(j) +
                                " (the effect's knobs are in FX & MASTER).");
        // Sends sit at y 616 and envelope knobs at 704, just below the labels paint draws at lane
        // top + 542 and + 630.
        place(send, {x + 22 + 54 * j, 616, 54, 72});
    }

    const char* envelope[4] = {ids.envAttack, ids.envDecay, ids.envSustain, ids.envRelease};
    for (int j = 0; j < 4; ++j) place(makeKnob(envelope[j]), {x + 22 + 54 * j, 704, 54, 72});
}

void AyTumboPanel::buildEffectKnobs()
{
    for (const auto& section : fxSections)
    {
        int k = 0;
        for (const auto* id : section.knobs) place(makeKnob(id), {1494 + 54 * k++, section.y, 54, 72});
    }
}

AyTumboPanel::Knob* AyTumboPanel::makeKnob(const juce::String& id)
{
    // Each knob is owned through a unique_ptr, so the returned pointer stays valid as ownedKnobs
    // grows, until the panel is destroyed.
    ownedKnobs.push_back(std::make_unique<Knob>(processor.getParameterTree(), id, knobFillColour(id)));
    auto* knob = ownedKnobs.back().get();
    addAndMakeVisible(*knob);
    knob->sendLookAndFeelChange();
    return knob;
}

juce::ComboBox* AyTumboPanel::makeChoiceBox(const juce::String& id)
{
    auto* box = boxes.add(std::make_unique<juce::ComboBox>(juce::String()));
    auto* param = dynamic_cast<juce::AudioParameterChoice*>(processor.getParameterTree().getParameter(id));
    jassert(param != nullptr); // only choice parameters get a box
    if (param != nullptr)
    {
        // Item ids start at 1 because a ComboBox id of 0 means no selection.
        box->addItemList(param->choices, 1);
        box->setTooltip(param->getName(40));
    }
    addAndMakeVisible(*box);
    // Attached only after the items exist, so it can show the current choice; boxAttachments is
    // declared after boxes, so it is destroyed first, before the box it listens to.
    if (param != nullptr) boxAttachments.add(std::make_unique<juce::ComboBoxParameterAttachment>(*param, *box));
    return box;
}

void AyTumboPanel::resized()
{
    for (const auto& placed : placedKnobs) placed.knob->setBounds(placed.bounds);
    for (const auto& placed : placedBoxes) placed.box->setBounds(placed.bounds);
    const auto w = ThemeDots::preferredWidth();
    themeDots->setBounds(1704 - w, 12, w, 32);
}

void AyTumboPanel::paint(juce::Graphics& g)
{
    g.fillAll(Palette::background);

    g.setColour(Palette::text);
    g.setFont(uiFont(24.0f, true));
    g.drawText("AY TUMBO", juce::Rectangle<int>(20, 12, 170, 32), juce::Justification::centredLeft, true);
    g.setColour(Palette::dimText);
    g.setFont(uiFont(11.0f));
    g.drawText("KELPO", juce::Rectangle<int>(1710, 12, 54, 32), juce::Justification::centredRight, true);

    for (int lane = 0; lane < aytumbo::kNumLanes; ++lane)
    {
        const auto box = laneBox(lane);
        drawSectionBox(g, box, laneColours[lane]);
        drawSectionLabel(g, "SENDS TO THE EFFECTS", {box.getX() + 8, box.getY() + 542, 200, 12});
        drawSectionLabel(g, "ENVELOPE", {box.getX() + 8, box.getY() + 630, 200, 12});
        for (const int dy : {540, 628}) drawRule(g, box.getY() + dy, box.getX() + 8, box.getRight() - 8);
    }

    drawSectionBox(g, fxBox, Palette::accent);
    g.setColour(Palette::text);
    g.setFont(uiFont(12.5f, true));
    g.drawText("FX  &  MASTER", juce::Rectangle<int>(1496, 68, 200, 18), juce::Justification::centredLeft, true);
    for (int s = 0; s < 5; ++s)
    {
        drawSectionLabel(g, fxSections[s].title, {1496, 94 + 90 * s, 200, 12});
        drawRule(g, 91 + 90 * s, 1494, 1756);
    }

    drawSectionLabel(g, "GROWL", {186, 452, 50, 12});

    g.setColour(Palette::lines);
    // Frames the area below the lane and FX boxes, from lane 0's left edge at 16 to the FX box's
    // right edge at 1764.
    g.drawRoundedRectangle(15.5f, 789.5f, 1749.0f, 283.0f, 6.0f, 1.0f);
}

void pickTheme(int index, AyTumboPanel& panel)
{
    const int count = int(getThemes().size());
    // Clamps into range, e.g. 9 with four themes gives 3 and -1 gives 0.
    index = index < 0 ? 0 : std::min(index, count - 1);
    currentThemeIndex() = index;
    writeThemeFile(index); // a failure only loses the pick for the next run
    // Called last, after the pick is stored, because the rebuilt panel reads its colours when it
    // is built.
    if (panel.onLookChanged) panel.onLookChanged();
}
