/*
 * Overwrites Palette's shared colours with all eleven role colours of the given theme.
 */
#include "editor/look/Palette.h"

void Palette::take(const Theme& theme)
{
    background = theme.background;
    surface = theme.surface;
    lines = theme.lines;
    text = theme.text;
    dimText = theme.dimText;
    accent = theme.accent;
    controlBackground = theme.controlBackground;
    controlOutline = theme.controlOutline;
    deepBackground = theme.deepBackground;
    red = theme.red;
    darkRed = theme.darkRed;
}
