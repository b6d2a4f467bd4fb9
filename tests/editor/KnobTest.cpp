// Knobs and choice boxes: captions, value texts, colours, level knobs and their places on the
// panel; choice boxes filled from their parameters and bound to them.

#include "EditorSupport.h"

namespace
{

// The panel's knob whose bounds are these, or null.
Knob* knobAt(AyTumboPanel& panel, juce::Rectangle<int> bounds)
{
    // Only the panel's direct children are searched, and the first Knob whose bounds match exactly
    // is returned.
    for (auto* child : panel.getChildren())
        if (auto* knob = dynamic_cast<Knob*>(child); knob != nullptr && knob->getBounds() == bounds) return knob;
    return nullptr;
}

} // namespace

using EditorKnobs = ThemeFixture;

TEST_F(EditorKnobs, CaptionsDropLaneAndSectionWords)
{
    AyTumboProcessor processor;
    auto& tree = processor.getParameterTree();
    struct Case
    {
        const char* id;
        const char* caption;
    } cases[] = {
        {"growl", "GROWL"},          {"growl_cut", "CUTOFF"},  {"space_size", "SIZE"}, {"reverb_shimmer", "SHIMMER"},
        {"seed", "SCRAP"},           {"b_env_a", "ATTACK"},    {"s_room_size", "SIZE"}, {"ring_hz", "RING FREQ"},
        {"grind", "GRIND"},          {"tape_time", "TIME"},    {"h_choke", "CHOKE"},   {"x_env_r", "RELEASE"},
    };
    // Each caption drops the lane and section words from the parameter's name and is upper-cased;
    // for example, growl_cut reads CUTOFF. The slider's tooltip is the parameter's name taken at
    // up to 60 characters, and the caption itself has no tooltip.
    for (const auto& c : cases)
    {
        Knob knob(tree, c.id, juce::Colours::white);
        EXPECT_EQ(knob.label.getText(), c.caption) << c.id;
        EXPECT_EQ(knob.slider.getTooltip(), tree.getParameter(c.id)->getName(60)) << c.id;
        EXPECT_TRUE(knob.label.getTooltip().isEmpty());
    }
    // A word is kept when nothing would be left after it.
    EXPECT_EQ(knobCaption("Reverb "), "REVERB ");
    // "Body" is dropped but "Env" stays because nothing would follow it. The trailing space is
    // kept in the upper-cased result.
    EXPECT_EQ(knobCaption("Body Env "), "ENV ");
}

TEST_F(EditorKnobs, ValueTextsShowNumbersWithUnitsOrTheParametersOwnText)
{
    AyTumboProcessor processor;
    auto& tree = processor.getParameterTree();
    // Reading the top of x_env_r's range from the parameter keeps the "Hold" case right if that
    // range changes.
    const auto topOf = [&](const char* id) { return double(tree.getParameter(id)->getNormalisableRange().end); };
    struct Case
    {
        const char* id;
        double value;
        juce::String text;
    } cases[] = {
        {"b_tune", 7, "7 st"},
        {"s_length", 0.6, "0.60 s"},
        {"ring_hz", 1234.5, "1234 Hz"}, // a half goes to the even neighbour
        {"ring_hz", 1235.5, "1236 Hz"},
        {"ring_hz", 55.5, "55.5 Hz"},
        {"ring_hz", 440, "440 Hz"},
        {"b_fm", 1, "1"},
        {"b_fm", 0.35, "0.35"},
        {"b_tune", -12, "-12 st"},
        {"x_env_r", topOf("x_env_r"), "Hold"},
        {"s_gate", 1, "Off"},
        {"growl_type", 1, "Fat"},
        {"seed", 7, "7"},
    };
    // Each case gives a value in the parameter's own units and its expected text. ring_hz shows
    // whole hertz at 1234.5 ("1234") but one decimal at 55.5. Choice parameters and the top of a
    // release range show the parameter's own words, such as "Fat", "Off" and "Hold".
    for (const auto& c : cases)
        EXPECT_EQ(knobValueText(*tree.getParameter(c.id), c.id, c.value), c.text) << c.id << " " << c.value;

    // Through a knob bound to its parameter: its text box follows a change of the parameter.
    const auto* tape = tree.getParameter("tape_time");
    // The knob exists before setParam, so its text box must follow the parameter. tape_time is the
    // one case checked against the parameter's own getText; the others are checked against
    // knobValueText.
    for (const auto& [id, value] : {std::pair{"s_length", 0.6f}, {"tape_time", 3.0f}, {"s_gate", 1.0f}})
    {
        Knob knob(tree, id, juce::Colours::white);
        processor.setParam(id, value);
        const auto* param = tree.getParameter(id);
        EXPECT_EQ(knob.slider.getTextFromValue(knob.slider.getValue()),
                  param == tape ? param->getText(param->convertTo0to1(value), 0)
                                : knobValueText(*param, id, value))
            << id;
    }
}

TEST_F(EditorKnobs, ColoursFollowThePartOfTheInstrument)
{
    AyTumboProcessor processor;
    AyTumboPanel panel(processor); // its look sets the palette
    struct Case
    {
        const char* id;
        juce::Colour fill;
        bool big;
    } cases[] = {
        {"b_tune", laneColours[0], false},       {"grind", laneColours[0], false},
        {"grind_tone", laneColours[0], false},   {"growl_cut", laneColours[0], false},
        {"s_tune", laneColours[1], false},       {"m_scan", laneColours[2], false},
        {"shimmer", laneColours[2], false},      {"space", laneColours[2], false},
        {"tune", laneColours[3], false},         {"x_send_delay", laneColours[3], false},
        {"h_decay", laneColours[4], false},      {"chorus_rate", Palette::accent.brighter(0.25f), false},
        {"reverb_shimmer", Palette::accent.brighter(0.25f), false},
        {"b_velocity", laneColours[0], false},   {"m_level", Palette::red, true},
        {"level", Palette::red, true},           {"b_level", Palette::red, true},
    };
    // makeKnob gives every knob 54 × 72 with a caption strip 12 px high at the top, level knobs
    // included. Level knobs are marked "big", filled red and captioned in a brighter red; the rest
    // take their lane's colour or the effects accent, with dim captions.
    for (const auto& c : cases)
    {
        auto* knob = panel.makeKnob(c.id);
        EXPECT_EQ(knob->slider.findColour(juce::Slider::rotarySliderFillColourId), c.fill) << c.id;
        EXPECT_EQ(bool(knob->slider.getProperties()["big"]), c.big) << c.id;
        EXPECT_EQ(knob->label.findColour(juce::Label::textColourId),
                  c.big ? Palette::red.brighter(0.2f) : Palette::dimText)
            << c.id;
        EXPECT_EQ(knob->getBounds().getWidth(), 54);
        EXPECT_EQ(knob->getBounds().getHeight(), 72);
        EXPECT_EQ(knob->label.getBounds(), juce::Rectangle<int>(0, 0, 54, 12));
        EXPECT_EQ(&knob->getLookAndFeel(), &panel.getLookAndFeel());
    }
}

TEST_F(EditorKnobs, SitOnThePanelWhereTheLayoutPutsThem)
{
    AyTumboProcessor processor;
    AyTumboPanel panel(processor);
    struct Case
    {
        juce::Rectangle<int> bounds;
        const char* caption;
        juce::String tooltip;
    } cases[] = {
        {{76, 448, 54, 72}, "HOLD", "Growl Hold"},
        {{234, 446, 62, 78}, "LEVEL", "Body Level"},
        {{1066, 520, 54, 72}, "DRY", "Dry"},
        {{1116, 518, 62, 78}, "LEVEL", "Level"},
        {{370, 616, 54, 72}, "TAPE", "How much of SNARE goes to the Tape Echo (the effect's knobs are in FX & MASTER)."},
        {{1198, 616, 54, 72}, "CHORUS",
         "How much of HIHAT goes to the Chorus (the effect's knobs are in FX & MASTER)."},
        {{1360, 704, 54, 72}, "RELEASE", "Hihat Env Release"},
        {{1548, 198, 54, 72}, "FEEDBACK", "Tape Feedback"},
        {{1548, 468, 54, 72}, "TONE", "Grind Tone"},
    };
    for (const auto& c : cases)
    {
        auto* knob = knobAt(panel, c.bounds);
        ASSERT_NE(knob, nullptr) << c.bounds.toString();
        EXPECT_EQ(knob->label.getText(), c.caption) << c.bounds.toString();
        EXPECT_EQ(knob->slider.getTooltip(), c.tooltip) << c.bounds.toString();
        EXPECT_EQ(knob->label.getBounds().getHeight(), 12);
        // The slider fills the rest below the caption. For example, the 62 × 78 level knob at
        // (234, 446) has its slider at (0, 12, 62, 66).
        EXPECT_EQ(knob->slider.getBounds(), juce::Rectangle<int>(0, 12, c.bounds.getWidth(), c.bounds.getHeight() - 12));
    }
}

TEST_F(EditorKnobs, ChoiceBoxHoldsTheChoicesAndFollowsTheParameter)
{
    AyTumboProcessor processor;
    AyTumboPanel panel(processor);
    auto* box = panel.makeChoiceBox("growl_type");
    // Item ids are the choice index plus one, because a JUCE ComboBox does not allow id 0. The
    // first choice, Raw, is selected by default.
    ASSERT_EQ(box->getNumItems(), 2);
    EXPECT_EQ(box->getItemText(0), "Raw");
    EXPECT_EQ(box->getItemId(0), 1);
    EXPECT_EQ(box->getItemText(1), "Fat");
    EXPECT_EQ(box->getItemId(1), 2);
    EXPECT_EQ(box->getTooltip(), "Growl Type");
    EXPECT_EQ(box->getSelectedId(), 1);

    // The box is bound both ways: a parameter value of 1 selects id 2, and selecting id 1 writes 0
    // back to the parameter.
    processor.setParam("growl_type", 1.0f);
    EXPECT_EQ(box->getSelectedId(), 2);
    box->setSelectedId(1, juce::sendNotificationSync);
    EXPECT_EQ(processor.paramValue("growl_type"), 0.0f);
}
