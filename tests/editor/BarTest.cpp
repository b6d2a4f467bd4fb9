// The value bars (the header's BPM, SWING and GATE, the lanes' DEPTH, the step editor's PITCH,
// VELOCITY and CHANCE, the generator's TEMPO, BUSY, FLYING and WILD) used with the mouse in the
// editor's window, and the background they show under the part their value leaves unfilled.

#include "EditorSupport.h"

#include "editor/dialogs/GeneratorPanel.h"

namespace
{

std::vector<juce::Slider*> barsIn(juce::Component& root)
{
    std::vector<juce::Slider*> bars;
    for (auto* child : root.getChildren())
    {
        if (auto* slider = dynamic_cast<juce::Slider*>(child); slider != nullptr && slider->isBar())
            bars.push_back(slider);
        const auto inner = barsIn(*child);
        bars.insert(bars.end(), inner.begin(), inner.end());
    }
    return bars;
}

GeneratorPanel* generatorIn(juce::Component& root)
{
    for (auto* child : root.getChildren())
    {
        if (auto* popup = dynamic_cast<GeneratorPanel*>(child)) return popup;
        if (auto* popup = generatorIn(*child)) return popup;
    }
    return nullptr;
}

juce::Label* valueLabelOf(juce::Slider& bar)
{
    for (auto* child : bar.getChildren())
        if (auto* label = dynamic_cast<juce::Label*>(child)) return label;
    return nullptr;
}

// The point at `along` (0..1) of the bar's width, half way down, in the window's pixels.
juce::Point<float> onBar(juce::Component& window, juce::Slider& bar, float along)
{
    return window.getLocalPoint(
        &bar, juce::Point<float>(along * float(bar.getWidth()), 0.5f * float(bar.getHeight())));
}

// A click, a double-click and a drag on the bar, each far enough in time from the one before.
void useBar(WindowMouse& mouse, juce::Component& window, juce::Slider& bar)
{
    const auto name = bar.getTextFromValue(bar.getValue());
    auto* label = valueLabelOf(bar);
    ASSERT_NE(label, nullptr) << name;
    // Away from every bar's default, so a return to the default shows.
    bar.setValue(bar.proportionOfLengthToValue(0.3), juce::sendNotificationSync);
    runPendingMessages();
    const double before = bar.getValue();
    const auto at = [&](float along) { return onBar(window, bar, along); };

    mouse.pause();
    mouse.click(at(0.8f));
    EXPECT_EQ(bar.getValue(), before) << name << ": a click changes nothing";
    EXPECT_FALSE(label->isBeingEdited()) << name << ": a click opens no text field";

    mouse.pause();
    mouse.click(at(0.8f));
    mouse.click(at(0.8f));
    EXPECT_EQ(bar.getValue(), before) << name << ": a double-click keeps the value";
    EXPECT_TRUE(label->isBeingEdited()) << name << ": a double-click opens the text field";
    label->hideEditor(true);

    mouse.pause();
    mouse.drag({at(0.5f), at(0.6f), at(0.7f), at(0.8f)});
    EXPECT_NEAR(bar.valueToProportionOfLength(bar.getValue()), 0.8, 0.05)
        << name << ": a drag sets the value";
    EXPECT_FALSE(label->isBeingEdited()) << name;
}

} // namespace

using EditorBars = ThemeFixture;

TEST_F(EditorBars, AClickDoesNothingADoubleClickOpensTheTextFieldAndADragSetsTheValue)
{
    AyTumboProcessor processor;
    auto editor = openHalfSizeEditorWindow(processor);
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->getPeer(), nullptr);
    WindowMouse mouse{*editor->getPeer()};

    // The header's three, the five DEPTH bars and the step editor's three.
    const auto panelBars = barsIn(*editor);
    ASSERT_EQ(panelBars.size(), 11u);
    for (auto* bar : panelBars) useBar(mouse, *editor, *bar);
    // A bound bar's value is its parameter's.
    const auto* swing = processor.getParameterTree().getRawParameterValue("swing");
    EXPECT_NEAR(swing->load(), 0.8f, 0.05f);

    // The generator's four, in its pop-up over the panel (a click outside the pop-up closes it).
    mouse.pause();
    mouse.click(juce::Point<float>(1131.0f, 28.0f) * 0.5f);
    auto* popup = generatorIn(*editor);
    ASSERT_NE(popup, nullptr);
    const auto popupBars = barsIn(*popup);
    ASSERT_EQ(popupBars.size(), 4u);
    for (auto* bar : popupBars) useBar(mouse, *editor, *bar);
    EXPECT_NEAR(processor.kitGenerator().generatorOptions.wild, 0.8f, 0.05f);
    editor.reset();
}

TEST_F(EditorBars, TheirOwnBackgroundShowsUnderTheUnfilledPartExceptInTheStepEditor)
{
    AyTumboProcessor processor;
    for (int t = 0; t < 4; ++t)
    {
        currentThemeIndex() = t;
        AyTumboPanel panel(processor);
        const auto image = paintOf(panel);
        const auto& theme = getThemes()[size_t(t)];
        const auto bar = theme.surface.brighter(0.08f);
        struct Pixel
        {
            int x, y;
            juce::Colour colour;
            const char* what;
            int tolerance = 1; // solid fills; a blend of two colours may round one step further
        } pixels[] = {
            {406, 20, bar, "BPM (120 of 40 .. 240), right end"},
            {424, 20, bar, "SWING (0), left end"},
            {660, 36, bar, "GATE (0.5 of 0.05 .. 1), right end"},
            {552, 20, theme.background.overlaidWith(theme.accent.withAlpha(0.45f)), "GATE, its value part",
             2},
            {294 * 0 + 176 + 72, 236, bar, "BODY DEPTH (0.5), right end"},
            {294 * 4 + 176 + 72, 250, bar, "HIHAT DEPTH, right end"},
            {294 * 2 + 180, 236, theme.surface.overlaidWith(laneColours[2].withAlpha(0.45f)),
             "MACHINE DEPTH, its value part", 2},
            // The step editor's PITCH (0 of -12 .. 12) shows the view's own background.
            {20 + 444 + 126, 794 + 244 + 4, theme.background, "PITCH, right end"},
        };
        for (const auto& p : pixels)
            EXPECT_TRUE(near(image.getPixelAt(p.x, p.y), p.colour, p.tolerance))
                << theme.name << " " << p.what << ": " << image.getPixelAt(p.x, p.y).toDisplayString(true);

        // The generator's bars take the panel's look in their pop-up.
        processor.kitGenerator().generatorOptions.busy = 0.0f;
        GeneratorPanel popup(&processor, {});
        popup.setLookAndFeel(&panel.getLookAndFeel());
        const auto popupImage = paintOf(popup);
        popup.setLookAndFeel(nullptr);
        for (const auto x : {80, 340})
            EXPECT_TRUE(near(popupImage.getPixelAt(x, 152 + 30 + 12), bar, 1))
                << theme.name << " BUSY at " << x << ": "
                << popupImage.getPixelAt(x, 194).toDisplayString(true);
    }
}
