// The look: the theme's colours on JUCE's colour ids, and the drawing of buttons, combo boxes,
// knobs and slider text boxes.

#include "EditorSupport.h"

#include "editor/look/KeyboardIcon.h"

#include <cmath>

using EditorLook = ThemeFixture;

// For each of the four themes, a look built after the index is set carries that theme into the
// Palette statics and into the JUCE colour ids it registers.
TEST_F(EditorLook, TakesTheCurrentThemeIntoThePaletteAndColourIds)
{
    for (int t = 0; t < 4; ++t)
    {
        currentThemeIndex() = t;
        AyTumboLook look;
        const auto& theme = getThemes()[size_t(t)];
        EXPECT_EQ(Palette::background, theme.background);
        EXPECT_EQ(Palette::darkRed, theme.darkRed);
        EXPECT_EQ(look.findColour(juce::ResizableWindow::backgroundColourId), theme.background);
        EXPECT_EQ(look.findColour(juce::ComboBox::backgroundColourId), theme.surface.brighter(0.08f));
        EXPECT_EQ(look.findColour(juce::PopupMenu::highlightedBackgroundColourId), theme.accent.withAlpha(0.35f));
        EXPECT_EQ(look.findColour(juce::Slider::backgroundColourId), theme.controlBackground);
        EXPECT_EQ(look.findColour(juce::Slider::textBoxOutlineColourId), juce::Colours::transparentBlack);
        EXPECT_EQ(look.findColour(juce::TooltipWindow::textColourId), theme.text);
    }
}

TEST_F(EditorLook, ButtonsShowTheirTintOnlyWhileLit)
{
    AyTumboLook look;
    // The fill rules: a tinted button shows its tint, darkened by 0.15, when toggled or marked
    // "hot". An untinted toggled button shows the accent, darkened the same way. Every unlit
    // button shows the surface brightened by 0.1.
    const juce::Colour tint(0xffc0443a);
    const auto unlit = Palette::surface.brighter(0.1f);
    struct Case
    {
        bool tinted, toggled, hot;
        juce::Colour fill;
    } cases[] = {
        {true, true, false, tint.darker(0.15f)},
        {true, false, false, unlit},
        {true, false, true, tint.darker(0.15f)},
        {false, true, false, Palette::accent.darker(0.15f)},
        {false, false, false, unlit},
    };
    for (const auto& c : cases)
    {
        juce::TextButton button;
        button.setLookAndFeel(&look);
        button.setSize(40, 22);
        if (c.tinted) button.getProperties().set("tint", colourProperty(tint));
        if (c.hot) button.getProperties().set("hot", true);
        button.setToggleState(c.toggled, juce::dontSendNotification);
        EXPECT_EQ(AyTumboLook::buttonFill(button, false, false), c.fill);
        EXPECT_TRUE(near(paintOf(button).getPixelAt(20, 11), c.fill, 1));
        // When highlighted and down, the plain fill is brightened by 0.12 and then darkened by
        // 0.2.
        EXPECT_EQ(AyTumboLook::buttonFill(button, true, true), c.fill.brighter(0.12f).darker(0.2f));
        button.setLookAndFeel(nullptr);
    }
}

TEST_F(EditorLook, ComboBoxFontFollowsItsHeightUpToFourteen)
{
    AyTumboLook look;
    // The font is 0.6 of the box height, capped at 14: 20 gives 12, 22 gives 13.2, 10 gives 6, and
    // 30 would give 18 but is capped at 14. The label is inset by 1 px and ends at x 87 of the
    // 100, which leaves room for the arrow.
    for (const auto& [height, font] : {std::pair{20, 12.0f}, {30, 14.0f}, {22, 13.2f}, {10, 6.0f}})
    {
        juce::ComboBox box;
        box.setSize(100, height);
        EXPECT_NEAR(look.getComboBoxFont(box).getHeight(), font, 1e-4) << height;
        juce::Label label;
        look.positionComboBoxText(box, label);
        EXPECT_EQ(label.getBounds(), juce::Rectangle<int>(1, 1, 86, height - 2));
    }
    EXPECT_EQ(look.getPopupMenuFont().getHeight(), 14.0f);
}

TEST_F(EditorLook, ComboBoxIsFilledOutlinedAndHasAnArrow)
{
    AyTumboLook look;
    juce::ComboBox box;
    box.setLookAndFeel(&look);
    box.setSize(120, 24);
    const auto image = paintOf(box);
    EXPECT_TRUE(near(image.getPixelAt(60, 12), Palette::surface.brighter(0.08f), 1));
    EXPECT_TRUE(near(image.getPixelAt(60, 0), Palette::lines, 40)); // half-pixel outline
    // The arrow's point: e = 8 wide, centred at x = 120 - 6 - 4, from y = 10 down to y = 14.
    EXPECT_GT(image.getPixelAt(110, 13).getGreen(), image.getPixelAt(60, 13).getGreen());
    box.setLookAndFeel(nullptr);
}

TEST_F(EditorLook, KnobShowsItsValueArcFromTheSmallestStep)
{
    AyTumboLook look;
    const auto fill = juce::Colour(0xff00ff00);
    // A knob of 64 x 64 is inset by 2: R = 30, the arcs at radius 28 around (32, 32).
    const auto startPoint = [](const juce::Slider& s)
    {
        const auto a = s.getRotaryParameters().startAngleRadians;
        return juce::Point<int>(juce::roundToInt(32 + std::sin(a) * 28), juce::roundToInt(32 - std::cos(a) * 28));
    };
    // 0.001 draws no value arc and 0.003 does, so the smallest step that lights the arc lies
    // between them. A pixel counts as lit when its green clearly beats its red, the colour of the
    // green fill.
    for (const auto& [position, lit] : {std::pair{0.0, false}, {0.001, false}, {0.003, true}, {0.5, true}})
    {
        juce::Slider slider(juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        slider.setColour(juce::Slider::rotarySliderFillColourId, fill);
        slider.setLookAndFeel(&look);
        slider.setRange(0.0, 1.0);
        slider.setValue(position);
        slider.setSize(64, 64);
        juce::Image image(juce::Image::ARGB, 64, 64, true);
        juce::Graphics g(image);
        const auto& r = slider.getRotaryParameters();
        // The position is passed as the proportion, which works because the range is 0 to 1.
        look.drawRotarySlider(g, 0, 0, 64, 64, float(position), r.startAngleRadians, r.endAngleRadians, slider);
        const auto p = startPoint(slider);
        const auto pixel = image.getPixelAt(p.x, p.y);
        EXPECT_EQ(pixel.getGreen() > 2 * pixel.getRed() + 40, lit) << position;
        slider.setLookAndFeel(nullptr);
    }
}

TEST_F(EditorLook, BigKnobHasADarkRedFaceAndNormalKnobsTheOutlineColour)
{
    AyTumboLook look;
    for (const bool big : {false, true})
    {
        juce::Slider slider(juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        slider.getProperties().set("big", big);
        juce::Image image(juce::Image::ARGB, 60, 60, true);
        juce::Graphics g(image);
        look.drawRotarySlider(g, 0, 0, 60, 60, 0.0f, 2.5f, 8.5f, slider);
        // The face's vertical gradient passes its middle colour at the centre.
        const auto base = big ? Palette::darkRed : Palette::controlOutline;
        // The expected colour is halfway between the top of the gradient (base brightened by 0.3)
        // and its bottom (base darkened by 0.45).
        const auto middle = base.brighter(0.3f).interpolatedWith(base.darker(0.45f), 0.5f);
        EXPECT_TRUE(near(image.getPixelAt(30, 30), middle, 6)) << big;
    }
}

TEST_F(EditorLook, SliderTextBoxesAreSmallAndDimExceptOnBars)
{
    AyTumboLook look;
    for (const auto style : {juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::LinearBar})
    {
        juce::Slider slider(style, juce::Slider::TextBoxBelow);
        // createSliderTextBox hands over a new Label, which the unique_ptr deletes at the end of
        // each pass.
        std::unique_ptr<juce::Label> label(look.createSliderTextBox(slider));
        EXPECT_EQ(label->getFont().getHeight(), 10.5f);
        EXPECT_EQ(label->findColour(juce::Label::textColourId),
                  style == juce::Slider::LinearBar ? Palette::text : Palette::dimText);
        EXPECT_EQ(label->findColour(juce::Label::backgroundColourId), juce::Colours::transparentBlack);
    }
}

TEST_F(EditorLook, KeyboardIconHasSevenBlackKeys)
{
    juce::Image image(juce::Image::ARGB, 100, 20, true);
    juce::Graphics g(image);
    drawKeyboardIcon(g, {0.0f, 0.0f, 100.0f, 20.0f}, juce::Colours::white);
    // Along a row through the black keys, count the opaque runs: the white keys are see-through.
    int runs = 0;
    bool inside = false;
    for (int x = 0; x < 100; ++x)
    {
        const auto c = image.getPixelAt(x, 6);
        // A pixel with alpha above 200 counts as black key. A run begins at each step from
        // see-through to opaque, so seven runs means seven separate black keys.
        const bool black = c.getAlpha() > 200;
        if (black && !inside) ++runs;
        inside = black;
    }
    EXPECT_EQ(runs, 7);
    // No black key where one would cover x 27..33 (after the third white key) or 67..73 (after
    // the seventh); one covers 7..13, darkened, over the first white key's lower part.
    EXPECT_LT(image.getPixelAt(28, 6).getAlpha(), 100);
    EXPECT_LT(image.getPixelAt(68, 6).getAlpha(), 100);
    EXPECT_TRUE(near(image.getPixelAt(8, 6), juce::Colours::white.darker(0.6f)));
    EXPECT_LT(image.getPixelAt(8, 16).getAlpha(), 100);
}
