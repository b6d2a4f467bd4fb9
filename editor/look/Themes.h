#pragma once

// The four colour themes, the one the user picked (shared by every instance in the process), and
// the small text file that remembers the pick from one run of the host to the next.

#include <juce_graphics/juce_graphics.h>

#include <vector>

struct Theme
{
    juce::String name;
    // The eleven role colours, in this order.
    juce::Colour background, surface, lines, text, dimText, accent, controlBackground, controlOutline,
        deepBackground, red, darkRed;
};

// "Graphite" (the default, index 0), "Forge", "Steel", "Concrete".
const std::vector<Theme>& getThemes();

// The current theme's index; read from the theme file on first use. Message thread.
int& currentThemeIndex();

// <user application data>/Application Support/KELPO SOUND/Ay Tumbo/Theme.txt
juce::File getThemeFile();

// The index of the theme the file names (whole name, case-sensitive, blanks around it ignored);
// 0 when the file is missing, unreadable, larger than kMaxThemeFileBytes or names no theme.
int readThemeFile();
constexpr juce::int64 kMaxThemeFileBytes = 64 * 1024;

// Replaces the file's content with the theme's name, atomically. False when that failed.
bool writeThemeFile(int index);
