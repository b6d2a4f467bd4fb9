// The panel's controls where the layout puts them, with their texts, tooltips and bindings, and
// the colours they are drawn in for every theme.

#include "EditorSupport.h"

#include "editor/widgets/EnvCurve.h"

namespace
{

using Rect = juce::Rectangle<int>;

// Returns every direct child of the panel whose bounds equal the rectangle exactly, in child
// order. Callers expect exactly one match, so two controls stacked on the same place or a control
// that is one pixel off both fail the lookup instead of matching the wrong control.
std::vector<juce::Component*> childrenAt(AyTumboPanel& panel, Rect bounds)
{
    std::vector<juce::Component*> found;
    for (auto* child : panel.getChildren())
        if (child->getBounds() == bounds) found.push_back(child);
    return found;
}

// Knob is tested before the generic TooltipClient because a Knob's tooltip is read from its slider
// member. A component that is neither gives an empty string, which the tests treat as having no
// tooltip.
juce::String tooltipOf(juce::Component* c)
{
    if (auto* knob = dynamic_cast<Knob*>(c)) return knob->slider.getTooltip();
    if (auto* client = dynamic_cast<juce::TooltipClient*>(c)) return client->getTooltip();
    return {};
}

// Casts are tried in order: a Button gives its button text, a Knob its label member's text, and a
// plain Label its own text. Anything else gives an empty string.
juce::String textOf(juce::Component* c)
{
    if (auto* button = dynamic_cast<juce::Button*>(c)) return button->getButtonText();
    if (auto* knob = dynamic_cast<Knob*>(c)) return knob->label.getText();
    if (auto* label = dynamic_cast<juce::Label*>(c)) return label->getText();
    return {};
}

// Reads the bytes as UTF-8, so escaped multi-byte characters in expected texts compare equal to
// the panel's juce::String texts instead of being taken one byte per character.
juce::String utf8(const char* s)
{
    return juce::String(juce::CharPointer_UTF8(s));
}

// Expected tooltip of the envelope picture that the first test checks at its bounds.
const juce::String curveTip = "The lane's envelope: A, D to S while a key (or a step's Gate) holds, R after. R at "
                              "its top = Hold: the hits ring out.";

} // namespace

using PanelLayout = ThemeFixture;

// Each case gives exact bounds, the tooltip expected there and, optionally, a text. The expected
// texts assume the state of a freshly built processor, such as no preset and no kit loaded.
TEST_F(PanelLayout, ControlsStandWhereTheLayoutSaysWithTheirTextsAndTooltips)
{
    AyTumboProcessor processor;
    AyTumboPanel panel(processor);
    struct Case
    {
        Rect bounds;
        juce::String text, tooltip;
    };
    // An empty text skips the text check for that case, but the tooltip is compared in every case.
    const Case cases[] = {
        {{24, 67, 100, 22}, utf8("\xe2\x96\xb6  BODY"), "Play this lane. Keys: C0 - B1."},
        {{1200, 67, 100, 22}, utf8("\xe2\x96\xb6  HIHAT"), "Play this lane. Keys: C5 up."},
        {{421, 67, 66, 22}, "MUTATE",
         "A new SNARE sound: its knobs, corners and dot shuffled. Shift-click: only a little. The envelope and "
         "level stay."},
        {{1009, 67, 66, 22}, "MUTATE",
         "A new METAL sound: its knobs, corners and dot shuffled and a new material. Shift-click: only a little. "
         "The envelope and level stay."},
        {{783, 67, 24, 22}, utf8("\xe2\x86\xb6"), "Undo the last Mutate of this lane."},
        {{1408, 67, 26, 22}, "M", "Mute HIHAT."},
        {{261, 67, 26, 22}, "S", "Solo BODY: only soloed lanes play (Alt-click: solo this one alone)."},
        {{318, 94, 22, 21}, "<", "The previous preset of this lane."},
        {{955, 94, 161, 21}, "- no preset -",
         "The METAL preset: click for the list (Init, your presets, Save as..., the folder)."},
        {{532, 94, 52, 21}, "SAVE",
         "Save this SNARE sound as a preset (its knobs, corners, dot, Motion, envelope, level)."},
        {{549, 232, 35, 22}, "REC",
         "Record a motion: switch on, then draw a path on the pad with the mouse. It loops once per Rate."},
        {{701, 232, 60, 22}, {}, "How long one cycle of the motion takes."},
        {{1176 + 176, 232, 76, 22}, {}, "How far the motion moves the dot."},
        {{370, 616, 54, 72}, "TAPE",
         "How much of SNARE goes to the Tape Echo (the effect's knobs are in FX & MASTER)."},
        {{1360, 616, 54, 72}, "REVERB",
         "How much of HIHAT goes to the Reverb (the effect's knobs are in FX & MASTER)."},
        {{532, 712, 54, 56}, {}, curveTip},
        {{850, 200, 28, 23}, {}, "Corner D: click to see every wave and pick one."},
        {{186, 466, 50, 24}, {},
         "Growl: Raw is sharp (it jumps an octave down when pushed), Fat is darker and thicker."},
        {{906, 258, 128, 22}, {}, "What the \"Yours\" material is made of: a Plindor wave or a sound you load."},
        {{1038, 258, 134, 22}, "LOAD WAV",
         "Load a WAV / AIFF: it becomes the \"Yours\" material; THROUGH lets the sound itself strike the metal."},
        {{1120, 282, 52, 20}, "RESET", "The \"Yours\" material back to its source (forgets the mutations)."},
        {{770, 258, 108, 22}, "LOAD FILE",
         "Your own wave from a sound file (WAV / AIFF): it is cut into single cycles that a \"From file\" corner "
         "plays."},
        {{210, 15, 72, 26}, "PLAY",
         "The sequencer's own clock (Standalone, or while the host is stopped). In a playing host it follows the "
         "host (SYNC)."},
        {{418, 15, 120, 26}, {}, "Every second step later (straight rates)."},
        {{759, 15, 220, 26}, "KIT:  - none -",
         "The kit: the whole Tumbo (every lane, the effects, GRIND, tempo, the pattern). Click for the list."},
        {{983, 15, 84, 26}, "SAVE KIT", "Save the whole Tumbo as a kit."},
        {{1079, 15, 104, 26}, "GENERATOR",
         "GENERATOR: a new Tumbo from a few choices (style, steps, tempo, busy, flying dots, wild)."},
    };
    for (const auto& c : cases)
    {
        const auto found = childrenAt(panel, c.bounds);
        // ASSERT ends the test at the first place that holds no control or more than one, because
        // found[0] would otherwise be read from an empty vector. The tooltip in the message
        // identifies the failing case.
        ASSERT_EQ(found.size(), 1u) << c.bounds.toString() << " " << c.tooltip;
        EXPECT_EQ(tooltipOf(found[0]), c.tooltip) << c.bounds.toString();
        if (c.text.isNotEmpty())
        {
            EXPECT_EQ(textOf(found[0]), c.text) << c.bounds.toString();
        }
    }
}

// For each case, the named parameter is moved to 0.75 of its normalised range and the control at
// the given bounds must show that value. This checks both the control's position and which
// parameter it is attached to.
TEST_F(PanelLayout, KnobsAndBoxesAreBoundToTheirParametersAtTheirPlaces)
{
    AyTumboProcessor processor;
    AyTumboPanel panel(processor);
    auto& tree = processor.getParameterTree();
    struct Case
    {
        Rect bounds;
        const char* id;
    };
    const Case cases[] = {
        {{76, 448, 54, 72}, "growl_hold"},      {{234, 446, 62, 78}, "b_level"},
        {{1066, 520, 54, 72}, "dry"},           {{1116, 518, 62, 78}, "level"},
        {{1176 + 234, 374, 62, 78}, "h_level"}, {{826, 448, 54, 72}, "shimmer"},
        {{1710, 378, 54, 72}, "reverb_return"}, {{1548, 468, 54, 72}, "grind_tone"},
        {{1066, 704, 54, 72}, "x_env_r"},        {{726, 200, 122, 23}, "m_mat_d"},
        {{432, 122, 152, 23}, "s_mat_a"},       {{906, 232, 86, 22}, "x_motion"},
        {{290, 15, 120, 26}, "bpm"},
    };
    for (const auto& c : cases)
    {
        const auto found = childrenAt(panel, c.bounds);
        ASSERT_EQ(found.size(), 1u) << c.id;
        auto* param = tree.getParameter(c.id);
        // A null result means the id is not in the processor's tree, so the case stops before the
        // pointer is used.
        ASSERT_NE(param, nullptr) << c.id;
        // Move the parameter and see the control follow it.
        param->setValueNotifyingHost(0.75f);
        // Handles pending messages, so any update that the parameter change posted to the message
        // thread reaches the control before the control is read.
        runPendingMessages();
        // The expected value is read back and converted to real units instead of reusing 0.75,
        // because the stored value may snap. For example, a linear 20 to 300 range gives 230 when
        // the value is 0.75.
        const double expected = param->convertFrom0to1(param->getValue());
        // Knob is checked before Slider. The tolerance grows with the value: an expected 230
        // allows a difference of 0.231. For a box, the value is rounded to an item index, so a
        // choice parameter's index must follow the box's item order.
        if (auto* knob = dynamic_cast<Knob*>(found[0]))
            EXPECT_NEAR(knob->slider.getValue(), expected, 1e-3 * (1.0 + std::abs(expected))) << c.id;
        else if (auto* slider = dynamic_cast<juce::Slider*>(found[0]))
            EXPECT_NEAR(slider->getValue(), expected, 1e-3 * (1.0 + std::abs(expected))) << c.id;
        else if (auto* box = dynamic_cast<juce::ComboBox*>(found[0]))
            EXPECT_EQ(box->getSelectedItemIndex(), int(std::lround(expected))) << c.id;
        else
            ADD_FAILURE() << c.id << " is no knob, slider or box";
    }
}

// Counts the panel's direct children that are buttons, combo boxes, sliders or knobs. Each of them
// must have a nonempty tooltip and lie wholly inside the 1780 by 1082 rectangle at the origin.
TEST_F(PanelLayout, EveryControlSaysWhatItDoes)
{
    AyTumboProcessor processor;
    AyTumboPanel panel(processor);
    int controls = 0;
    for (auto* child : panel.getChildren())
    {
        const bool control = dynamic_cast<juce::Button*>(child) != nullptr ||
                             dynamic_cast<juce::ComboBox*>(child) != nullptr ||
                             dynamic_cast<juce::Slider*>(child) != nullptr || dynamic_cast<Knob*>(child) != nullptr;
        // Labels and painted-only children are skipped, so they need no tooltip.
        if (!control) continue;
        ++controls;
        EXPECT_TRUE(tooltipOf(child).isNotEmpty()) << child->getBounds().toString();
        // contains() requires the whole rectangle inside, so a control that sticks out past the
        // right or bottom edge fails even if it is partly visible.
        EXPECT_TRUE(Rect(0, 0, 1780, 1082).contains(child->getBounds())) << child->getBounds().toString();
    }
    EXPECT_GT(controls, 200); // the lanes, the effects and the header, not a part of them
}

// For each of the four theme indices, builds and paints a fresh panel and samples pixels inside
// chosen controls. Each sample is compared with the colour derived from the theme or from a lane
// colour.
TEST_F(PanelLayout, ControlsAreDrawnInEachThemesColours)
{
    AyTumboProcessor processor;
    for (int t = 0; t < 4; ++t)
    {
        // The index is set before the panel is constructed and painted, so each pass paints a
        // panel built under theme t.
        currentThemeIndex() = t;
        AyTumboPanel panel(processor);
        const auto image = paintOf(panel);
        const auto& theme = getThemes()[size_t(t)];
        // Each sample sits three pixels in from a control's left edge and near its vertical
        // middle, inside the fill and clear of the border. For example, BODY MUTATE is sampled at
        // (130, 78). Lit buttons expect their colour darkened by 0.15, and unlit buttons expect
        // the surface brightened by 0.1.
        struct Pixel
        {
            int x, y;
            juce::Colour colour;
            const char* what;
        } pixels[] = {
            // a lit MUTATE and GENERATOR and an unlit SAVE, inside their fills
            {127 + 3, 67 + 11, laneColours[0].darker(0.15f), "BODY MUTATE"},
            {1009 + 3, 67 + 11, laneColours[3].darker(0.15f), "METAL MUTATE"},
            {1079 + 3, 15 + 13, theme.accent.darker(0.15f), "GENERATOR"},
            {238 + 3, 94 + 10, theme.surface.brighter(0.1f), "BODY SAVE"},
            {1176 + 232 + 3, 67 + 11, theme.surface.brighter(0.1f), "HIHAT M, off"},
            // the envelope pictures' wells, left of their curves
            {238 + 3, 712 + 28, theme.deepBackground, "BODY envelope"},
            {1176 + 238 + 3, 712 + 28, theme.deepBackground, "HIHAT envelope"},
        };
        // A failing sample reports the theme name, the control and the pixel colour actually
        // found.
        for (const auto& p : pixels)
            EXPECT_TRUE(near(image.getPixelAt(p.x, p.y), p.colour, 3))
                << theme.name << " " << p.what << ": " << image.getPixelAt(p.x, p.y).toDisplayString(true);
    }
}
