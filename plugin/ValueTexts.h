#pragma once

#include <juce_core/juce_core.h>

// Value-to-text functions of the parameters whose number alone says little, and their inverses.
// Each text function takes the parameter's real value (and, for the framework's signature, a
// maximum length it ignores).

// The threshold at and above which gate, choke and release read as switched off / held. The
// sound code switches them at the same single-precision constant.
constexpr float kOffThreshold = 0.999f;

juce::String gateText(float value, int maxLength = 0);    // "s_gate": "Off" or "172 ms"
juce::String chokeText(float value, int maxLength = 0);   // "h_choke": "Off" or "5.5 ms"
juce::String releaseText(float value, int maxLength = 0); // "*_env_r": "Hold", "500 ms", "1.26 s"

// The inverses: the real value 0..1 whose text is the typed one. They read their own texts and a
// time with or without its unit, a bare number in milliseconds ("30" is 30 ms, "1.26 s" and
// "1,26 s" are 1260 ms); a time beyond the longest one shown reads as that longest time, so only
// the word ("Off", "Hold", in any case) switches off. kUnreadableFloat (TypedText.h) for anything
// else, a unit of another kind too ("2 kHz").
float gateFromText(const juce::String& text);
float chokeFromText(const juce::String& text);
float releaseFromText(const juce::String& text);
