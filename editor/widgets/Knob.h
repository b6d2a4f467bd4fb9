#pragma once

// A knob of the panel: a small caption over a rotary slider bound to one parameter, its value
// text below. The panel makes them through makeKnob, which picks the value arc's colour.

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class Knob : public juce::Component
{
public:
    Knob(juce::AudioProcessorValueTreeState& parameters, const juce::String& id, juce::Colour fillColour);

    void resized() override;

    juce::Label label;
    juce::Slider slider;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;
};

// The caption: the display name without its lane and section words, in upper case.
juce::String knobCaption(const juce::String& displayName);
// The value text of a knob for parameter `id` at the real value v.
juce::String knobValueText(const juce::RangedAudioParameter& param, const juce::String& id, double v);
// The value arc's colour of a knob for `id`, by the part of the instrument it belongs to.
juce::Colour knobFillColour(const juce::String& id);
// Level knobs ("level", "*_level") are drawn big and red.
bool isLevelKnob(const juce::String& id);
