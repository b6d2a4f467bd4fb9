/*
 * Draws the plug-in's controls in the current theme. The constructor loads that theme into Palette
 * and copies its colours onto JUCE's colour ids, and the draw overrides read either Palette or the
 * component's own colours. Buttons light when toggled on or marked "hot", in their "tint" colour
 * if set. Knobs draw a track arc, a value arc and a shaded face, larger when marked "big". Bar
 * sliders get a value label that leaves presses and drags to the bar.
 */
#include "editor/look/AyTumboLook.h"

#include "editor/look/Fonts.h"
#include "editor/look/Palette.h"

#include <algorithm>
#include <cmath>

namespace
{

bool isLit(const juce::Button& button)
{
    // A button counts as lit when its "hot" property is set, whatever its toggle state, or when it
    // is toggled on.
    return bool(button.getProperties().getWithDefault("hot", false)) || button.getToggleState();
}

juce::Colour buttonBase(const juce::Button& button)
{
    const auto& props = button.getProperties();
    // The tint is stored as an int; casting it to uint32 keeps the ARGB bits, so -1 comes back as
    // opaque white. Without a tint the accent is used.
    return props.contains("tint") ? juce::Colour(juce::uint32(int(props["tint"]))) : Palette::accent;
}

void strokeArc(juce::Graphics& g, float cx, float cy, float radius, float from, float to, float width)
{
    juce::Path arc;
    // Angles are in radians, clockwise from twelve o'clock, as JUCE's arcs take them; the rounded
    // caps give both the track and the value arcs round ends.
    arc.addCentredArc(cx, cy, radius, radius, 0.0f, from, to, true);
    g.strokePath(arc, juce::PathStrokeType(width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// A bar's value text. The bar listens to its label's mouse events: a press and a drag are the
// bar's, so the label opens its text field on a double-click only (JUCE's own opens it on the
// single click that ends a press). It leaves the wheel to the bar and is no accessibility node of
// its own, as JUCE's slider label.
class BarValueLabel : public juce::Label
{
public:
    void mouseUp(const juce::MouseEvent&) override {}

    void mouseDoubleClick(const juce::MouseEvent& e) override
    {
        if (isEditable() && isEnabled() && !e.mods.isPopupMenu()) showEditor();
    }

    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        return createIgnoredAccessibilityHandler(*this);
    }
};

// A bar label with what JUCE's slider label was given: its justification, keyboard and colours.
std::unique_ptr<juce::Label> asBarLabel(std::unique_ptr<juce::Label> from)
{
    // The slider's own label serves only as a source of settings and is destroyed when `from` goes
    // out of scope at the end of this function.
    auto label = std::make_unique<BarValueLabel>();
    label->setJustificationType(from->getJustificationType());
    label->setKeyboardType(juce::TextInputTarget::decimalKeyboard);
    // Both the label's ids and the TextEditor ids are copied, each as the original label resolved
    // it, whether set on that label or found further up.
    for (const int id : {int(juce::Label::textColourId), int(juce::Label::backgroundColourId),
                         int(juce::Label::outlineColourId), int(juce::TextEditor::textColourId),
                         int(juce::TextEditor::backgroundColourId), int(juce::TextEditor::outlineColourId),
                         int(juce::TextEditor::highlightColourId)})
        label->setColour(id, from->findColour(id));
    // Editable, so the slider leaves the flags as they are (it resets them only on a change).
    label->setEditable(false, true, false);
    return label;
}

} // namespace

AyTumboLook::AyTumboLook()
{
    // The theme goes into Palette first because the role table below reads Palette's colours; they
    // are copied onto the look once, here.
    Palette::take(getThemes()[size_t(currentThemeIndex())]);
    const auto none = juce::Colours::transparentBlack;
    const std::pair<int, juce::Colour> roles[] = {
        {juce::ResizableWindow::backgroundColourId, Palette::background},
        {juce::Slider::textBoxTextColourId, Palette::text},
        {juce::Slider::textBoxOutlineColourId, none},
        {juce::Slider::textBoxBackgroundColourId, none},
        {juce::Label::textColourId, Palette::text},
        {juce::ComboBox::backgroundColourId, Palette::surface.brighter(0.08f)},
        {juce::ComboBox::outlineColourId, Palette::lines},
        {juce::ComboBox::textColourId, Palette::text},
        {juce::ComboBox::arrowColourId, Palette::accent},
        {juce::PopupMenu::backgroundColourId, Palette::surface},
        {juce::PopupMenu::textColourId, Palette::text},
        {juce::PopupMenu::highlightedBackgroundColourId, Palette::accent.withAlpha(0.35f)},
        {juce::TextButton::textColourOffId, Palette::text},
        {juce::TextButton::textColourOnId, Palette::text},
        {juce::Slider::trackColourId, Palette::accent},
        {juce::Slider::backgroundColourId, Palette::controlBackground},
        {juce::Slider::thumbColourId, Palette::text},
        {juce::TooltipWindow::backgroundColourId, Palette::surface},
        {juce::TooltipWindow::textColourId, Palette::text},
    };
    for (const auto& [id, colour] : roles) setColour(id, colour);
}

juce::Colour AyTumboLook::buttonFill(const juce::Button& button, bool highlighted, bool down)
{
    // Example: a hovered, pressed lit button is its base darkened by 0.15, brightened by 0.12,
    // then darkened by 0.2; the press step is applied last.
    auto fill = isLit(button) ? buttonBase(button).darker(0.15f) : Palette::surface.brighter(0.1f);
    if (highlighted) fill = fill.brighter(0.12f);
    if (down) fill = fill.darker(0.2f);
    return fill;
}

void AyTumboLook::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                       bool highlighted, bool down)
{
    // The colour JUCE passes in is ignored. The shape sits 1 pixel inside the bounds so that its
    // 1-pixel border stroke is not clipped.
    const auto r = button.getLocalBounds().toFloat().reduced(1.0f);
    g.setColour(buttonFill(button, highlighted, down));
    g.fillRoundedRectangle(r, 4.0f);
    g.setColour(isLit(button) ? buttonBase(button).brighter(0.2f) : Palette::lines.brighter(0.15f));
    g.drawRoundedRectangle(r, 4.0f, 1.0f);
}

juce::Font AyTumboLook::getPopupMenuFont()
{
    return uiFont(14.0f);
}

void AyTumboLook::drawComboBox(juce::Graphics& g, int width, int height, bool, int, int, int, int,
                               juce::ComboBox& box)
{
    const auto w = float(width), h = float(height);
    // The half-pixel inset centres the 1-pixel outline on pixels; the max keeps a box under one
    // pixel from getting a negative size.
    const juce::Rectangle<float> r(0.5f, 0.5f, std::max(w - 1.0f, 0.0f), std::max(h - 1.0f, 0.0f));
    g.setColour(box.findColour(juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle(r, 3.0f);
    g.setColour(box.findColour(juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle(r, 3.0f, 1.0f);

    // Example: height 24 gives e = min(8.4, 8) = 8 and cx = w - 10, so the chevron runs from (w -
    // 14, 10) down to (w - 10, 14) and up to (w - 6, 10).
    const auto e = std::min(0.35f * h, 8.0f);
    const auto cx = w - 6.0f - e / 2.0f;
    juce::Path arrow;
    arrow.startNewSubPath(cx - e / 2.0f, h / 2.0f - e / 4.0f);
    arrow.lineTo(cx, h / 2.0f + e / 4.0f);
    arrow.lineTo(cx + e / 2.0f, h / 2.0f - e / 4.0f);
    g.setColour(box.findColour(juce::ComboBox::arrowColourId).withAlpha(box.isEnabled() ? 0.9f : 0.3f));
    g.strokePath(arrow, juce::PathStrokeType(1.5f));
}

juce::Font AyTumboLook::getComboBoxFont(juce::ComboBox& box)
{
    // The text is 60 % of the box height, at most 14: a box 20 pixels high gives 12, one 30 high
    // gives 14.
    return uiFont(std::min(0.6f * float(box.getHeight()), 14.0f));
}

void AyTumboLook::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    // The label stops 13 pixels short of the right edge, leaving that strip to the arrow that
    // drawComboBox draws.
    label.setBounds(1, 1, box.getWidth() - 14, box.getHeight() - 2);
    label.setFont(getComboBoxFont(box));
}

void AyTumboLook::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float position,
                                   float startAngle, float endAngle, juce::Slider& slider)
{
    // Example: a 40 by 40 knob not marked "big" is inset 2, so its radius is 18. Both arcs lie at
    // 16 with width 3, the face has radius 11.5, and the pointer dot sits 6.5 from the centre.
    const bool big = slider.getProperties()["big"];
    const auto inset = big ? 0.0f : 2.0f;
    const juce::Rectangle<float> bounds(float(x) + inset, float(y) + inset,
                                        std::max(float(width) - 2.0f * inset, 0.0f),
                                        std::max(float(height) - 2.0f * inset, 0.0f));
    const auto cx = bounds.getCentreX(), cy = bounds.getCentreY();
    const auto radius = std::min(bounds.getWidth(), bounds.getHeight()) / 2.0f;
    const auto lineWidth = big ? 4.5f : 3.0f;
    const auto fill = slider.findColour(juce::Slider::rotarySliderFillColourId);

    g.setColour(Palette::controlBackground);
    strokeArc(g, cx, cy, radius - 2.0f, startAngle, endAngle, lineWidth);
    const auto angle = startAngle + position * (endAngle - startAngle);
    // Below this small position no value arc is drawn, so a knob at its start shows no
    // round-capped stub of the fill colour.
    if (position > 0.002f)
    {
        g.setColour(fill);
        strokeArc(g, cx, cy, radius - 2.0f, startAngle, angle, lineWidth);
    }

    const auto face = radius - (big ? 6.0f : 6.5f);
    if (face <= 0.0f) return;
    g.setColour(juce::Colours::black.withAlpha(0.35f));
    g.fillEllipse(cx - face, cy + 1.5f - face, 2.0f * face, 2.0f * face);
    const auto base = big ? Palette::darkRed : Palette::controlOutline;
    g.setGradientFill(juce::ColourGradient(base.brighter(0.3f), cx, cy - face, base.darker(0.45f), cx,
                                           cy + face, false));
    g.fillEllipse(cx - face, cy - face, 2.0f * face, 2.0f * face);

    // The pointer sits 5 pixels inside the face edge; angle 0 puts it straight above the centre,
    // and larger angles move it clockwise.
    const auto px = cx + std::sin(angle) * (face - 5.0f), py = cy - std::cos(angle) * (face - 5.0f);
    g.setColour(big ? Palette::text : fill);
    g.fillEllipse(px - 2.0f, py - 2.0f, 4.0f, 4.0f);
}

void AyTumboLook::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                   float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                   juce::Slider& slider)
{
    // The base look fills only the bar's value part (x .. sliderPos, inset half a pixel at top and
    // bottom); the rest gets the bar's own background colour, when it has one.
    if (slider.isBar() && slider.isColourSpecified(juce::Slider::backgroundColourId))
    {
        g.setColour(slider.findColour(juce::Slider::backgroundColourId));
        const auto left = float(x), top = float(y), right = float(x + width), bottom = float(y + height);
        // Horizontal bars fill from the value position to the right end, vertical bars from the
        // top down to it; the base call then draws the value part.
        if (slider.isHorizontal())
            g.fillRect(
                juce::Rectangle<float>::leftTopRightBottom(sliderPos, top + 0.5f, right, bottom - 0.5f));
        else
            g.fillRect(juce::Rectangle<float>::leftTopRightBottom(left + 0.5f, top, right - 0.5f, sliderPos));
    }
    juce::LookAndFeel_V4::drawLinearSlider(g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos,
                                           style, slider);
}

juce::Label* AyTumboLook::createSliderTextBox(juce::Slider& slider)
{
    std::unique_ptr<juce::Label> label(juce::LookAndFeel_V4::createSliderTextBox(slider));
    if (slider.isBar()) label = asBarLabel(std::move(label));
    label->setFont(uiFont(10.5f));
    // The font and colours are set after any swap, so both kinds get them: bar text in the full
    // text colour, knob text dimmed, and no box around either.
    label->setColour(juce::Label::textColourId, slider.isBar() ? Palette::text : Palette::dimText);
    label->setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label->setColour(juce::Label::outlineColourId, juce::Colours::transparentBlack);
    return label.release();
}
