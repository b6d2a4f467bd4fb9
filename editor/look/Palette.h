#pragma once

// The colours every paint routine of the editor reads: the current theme's eleven roles, copied
// in each time a look is built (once per panel), and the five lane colours, which no theme
// changes. Process-wide; message thread only.

#include "editor/look/Themes.h"
#include "engine/lanes/Lane.h"

struct Palette
{
    static inline juce::Colour background, surface, lines, text, dimText, accent, controlBackground,
        controlOutline, deepBackground, red, darkRed;

    static void take(const Theme& theme);
};

// Index = lane: BODY, SNARE, MACHINE, METAL, HIHAT.
inline const juce::Colour laneColours[5] = {juce::Colour(0xffd0662a), juce::Colour(0xffd9b44a),
                                            juce::Colour(0xff4fb3a5), juce::Colour(0xff7f9ccf),
                                            juce::Colour(0xffb98ad6)};
