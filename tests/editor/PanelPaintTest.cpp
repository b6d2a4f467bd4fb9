// The panel's painting in every theme: the background, section boxes, bars, rules, title and
// theme dots at the places the layout gives them.

#include "EditorSupport.h"

using EditorPanel = ThemeFixture;

TEST_F(EditorPanel, PaintsEachThemesColoursWhereTheLayoutPutsThem)
{
    AyTumboProcessor processor;
    for (int t = 0; t < 4; ++t)
    {
        currentThemeIndex() = t;
        AyTumboPanel panel(processor);
        ASSERT_EQ(panel.getBounds(), juce::Rectangle<int>(0, 0, 1780, 1082));
        const auto image = paintOf(panel);
        const auto& theme = getThemes()[size_t(t)];
        struct Pixel
        {
            int x, y;
            juce::Colour colour;
        } pixels[] = {
            {5, 5, theme.background},           // the window's background
            {800, 840, theme.background},       // between two sequencer rows
            {19, 400, theme.surface},           // the BODY box, left of its knobs
            {1768, 300, theme.background},      // right of the FX & MASTER box
            {1490, 700, theme.surface},         // the FX & MASTER box, left of its knobs
            {100, 61, laneColours[0]},          // the BODY bar
            {1000, 61, laneColours[3]},         // the METAL bar
            {1600, 61, theme.accent},           // the FX & MASTER bar
            {100, 600, theme.lines},            // BODY: the rule above the sends
            {1300, 688, theme.lines},           // HIHAT: the rule above the envelope
            {1600, 91, theme.lines},            // FX: the rule above CHORUS
            {800, 789, theme.lines},            // the sequencer frame's top
        };
        for (const auto& p : pixels)
            EXPECT_TRUE(near(image.getPixelAt(p.x, p.y), p.colour, 3))
                << theme.name << " at " << p.x << ", " << p.y << ": " << image.getPixelAt(p.x, p.y).toDisplayString(true);

        // The title is drawn in the text colour.
        int titlePixels = 0;
        for (int y = 12; y < 44; ++y)
            for (int x = 20; x < 190; ++x) titlePixels += near(image.getPixelAt(x, y), theme.text, 8) ? 1 : 0;
        EXPECT_GT(titlePixels, 100) << theme.name;

        // The theme dots at (1605, 12): each dot's right half in its theme's accent.
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(near(image.getPixelAt(1605 + 25 * i + 16, 28), getThemes()[size_t(i)].accent, 3))
                << theme.name << " dot " << i;
    }
}

TEST_F(EditorPanel, ThemeDotsSitInTheHeaderAndPickThroughThePanel)
{
    AyTumboProcessor processor;
    AyTumboPanel panel(processor);
    ThemeDots* dots = nullptr;
    for (auto* child : panel.getChildren())
        if (auto* d = dynamic_cast<ThemeDots*>(child)) dots = d;
    ASSERT_NE(dots, nullptr);
    EXPECT_EQ(dots->getBounds(), juce::Rectangle<int>(1605, 12, 99, 32));
    int rebuilds = 0;
    panel.onLookChanged = [&] { ++rebuilds; };
    ASSERT_TRUE(dots->onPick);
    dots->onPick(1);
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(currentThemeIndex(), 1);
    EXPECT_EQ(readThemeFile(), 1);
}
