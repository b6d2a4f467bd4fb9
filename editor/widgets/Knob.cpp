/*
 * Builds one labelled rotary knob bound to a parameter, along with the helpers that choose its
 * caption, value text and colour from the parameter's name and ID. The constructor looks the
 * parameter up, and captions the label with knobCaption. It attaches the slider through a
 * SliderParameterAttachment and routes its text through knobValueText. isLevelKnob marks level
 * knobs big and red, and knobFillColour picks a lane or effect colour from the ID's prefix. The
 * knob is 54 by 72, with the caption on top.
 */
#include "editor/widgets/Knob.h"

#include "editor/look/AyTumboLook.h"
#include "editor/look/Fonts.h"
#include "editor/look/Palette.h"

#include <cmath>
#include <cstring>

juce::String knobCaption(const juce::String& displayName)
{
    // Tried in this order, each on what the earlier ones left: "Body Env Attack" -> "Attack".
    static const char* const prefixes[] = {"Body ",  "Snare ", "Machine ", "Metal ", "Hihat ",
                                           "Growl ", "Space ", "Grind ",   "Env ",   "Room ",
                                           "Chorus ", "Tape ", "Delay ",   "Reverb "};
    // A name that is nothing but a prefix is left as it is, since the remainder must be non-empty.
    auto t = displayName;
    for (const auto* prefix : prefixes)
        if (t.startsWith(prefix) && t.length() > int(std::strlen(prefix))) t = t.substring(int(std::strlen(prefix)));
    return t.toUpperCase();
}

juce::String knobValueText(const juce::RangedAudioParameter& param, const juce::String& id, double v)
{
    const bool ownText = dynamic_cast<const juce::AudioParameterInt*>(&param) != nullptr ||
                         dynamic_cast<const juce::AudioParameterChoice*>(&param) != nullptr ||
                         id.endsWith("env_r") || id == "s_gate" || id == "h_choke";
    // These parameters format themselves: the value is normalised again and passed to getText.
    if (ownText) return param.getText(param.convertTo0to1(float(v)), 0);

    juce::String number;
    // Examples: 150.6 gives "151", 12.345 gives "12.3", 3.14159 gives "3.14" and 4.0 gives "4". A
    // non-empty unit is then appended after a space.
    if (std::abs(v) >= 100.0 || v == std::floor(v))
        number = juce::String(juce::int64(std::nearbyint(v))); // halves go to the even neighbour
    else
        number = juce::String(v, std::abs(v) >= 10.0 ? 1 : 2);
    const auto unit = param.getLabel();
    return unit.isEmpty() ? number : number + " " + unit;
}

bool isLevelKnob(const juce::String& id)
{
    return id == "level" || id.endsWith("_level");
}

juce::Colour knobFillColour(const juce::String& id)
{
    const auto startsWithAny = [&id](std::initializer_list<const char*> words)
    {
        for (const auto* w : words)
            if (id.startsWith(w)) return true;
        return false;
    };
    // Tested in order, so the first matching prefix wins.
    if (id.startsWith("s_")) return laneColours[aytumbo::kSnare];
    if (id.startsWith("h_")) return laneColours[aytumbo::kHihat];
    if (startsWithAny({"chorus", "tape", "delay", "reverb"})) return Palette::accent.brighter(0.25f);
    if (startsWithAny({"m_", "space"}) || id == "shimmer") return laneColours[aytumbo::kMachine];
    // The METAL voice's own parameters carry no prefix.
    if (id.startsWith("x_") || !startsWithAny({"b_", "growl", "grind"})) return laneColours[aytumbo::kMetal];
    return laneColours[aytumbo::kBody];
}

Knob::Knob(juce::AudioProcessorValueTreeState& parameters, const juce::String& id, juce::Colour fillColour)
{
    auto* param = parameters.getParameter(id);
    jassert(param != nullptr); // the panel binds only identifiers of the parameter set

    // The label uses the name cut to 40 characters, and the tooltip uses the one cut to 60.
    label.setText(knobCaption(param->getName(40)), juce::dontSendNotification);
    label.setJustificationType(juce::Justification::centred);
    label.setFont(uiFont(9.5f, true));
    label.setColour(juce::Label::textColourId, Palette::dimText);
    label.setMinimumHorizontalScale(0.7f);

    slider.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle(juce::Slider::TextBoxBelow, false, 54, 12);
    slider.setColour(juce::Slider::rotarySliderFillColourId, fillColour);
    if (isLevelKnob(id))
    {
        // Level knobs are marked "big" in the slider's properties and drawn in red, replacing
        // fillColour.
        slider.getProperties().set("big", true);
        slider.setColour(juce::Slider::rotarySliderFillColourId, Palette::red);
        label.setColour(juce::Label::textColourId, Palette::red.brighter(0.2f));
    }
    slider.setTooltip(param->getName(60));

    addAndMakeVisible(label);
    addAndMakeVisible(slider);
    // The attachment is made before textFromValueFunction is set. updateText then redraws the text
    // box with knobValueText.
    attachment = std::make_unique<juce::SliderParameterAttachment>(*param, slider);
    slider.textFromValueFunction = [param, id](double v) { return knobValueText(*param, id, v); };
    slider.updateText();
    setSize(54, 72);
}

void Knob::resized()
{
    auto r = getLocalBounds();
    // The caption takes up to 12 px on top. A knob shorter than that gives the caption its whole
    // height and leaves the slider none.
    label.setBounds(r.removeFromTop(std::min(12, r.getHeight())));
    slider.setBounds(r);
}
