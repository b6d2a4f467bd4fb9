#pragma once

// A small picture of a lane's amplitude envelope next to its four envelope knobs: attack, decay
// to sustain, a fixed sustain stretch, release; "HOLD" when the release knob is at its top (the
// hits ring out). It reads the four parameters when it paints; the panel's timer repaints it when
// one of them moved. Message thread only.

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

class EnvCurve : public juce::Component, public juce::SettableTooltipClient
{
public:
    // attack, decay, sustain, release of one lane; none may be null.
    EnvCurve(const std::array<juce::RangedAudioParameter*, 4>& params, juce::Colour colour);
    ~EnvCurve() override = default;

    void paint(juce::Graphics&) override;

    // True (and the values kept) when any of the four normalised values differs from the ones shown
    // at the last check; a NaN counts as different.
    bool takeChangedValues();

    std::array<juce::RangedAudioParameter*, 4> params;
    std::array<float, 4> shown{-1.0f, -1.0f, -1.0f, -1.0f};
    juce::Colour colour;
};

// The five points of the curve in `area` for attack and decay in seconds, sustain and release as
// their 0..1 values. The release at 0.999 or above is Hold: the last leg stays at the sustain.
std::array<juce::Point<float>, 5> envCurvePoints(juce::Rectangle<float> area, float attack, float decay,
                                                 float sustain, float release);
bool envCurveHolds(float release);
