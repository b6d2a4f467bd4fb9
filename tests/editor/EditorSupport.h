#pragma once

// Shared by the editor tests: the message queue run until it is empty, a clean theme state for
// each test, and pixel comparison with a tolerance for anti-aliasing.

#include "editor/AyTumboPanel.h"
#include "editor/Palette.h"
#include "editor/ScaledEditor.h"
#include "plugin/AyTumboProcessor.h"

#include <gtest/gtest.h>

using Editor = ScaledEditor<AyTumboPanel, AyTumboProcessor>;

// Delivers every message waiting on the message thread's queue (posted rebuilds, attachments).
void runPendingMessages();

// Every test starts on the default theme with no theme file, and leaves it so.
class ThemeFixture : public ::testing::Test
{
protected:
    void SetUp() override { resetThemes(); }
    void TearDown() override { resetThemes(); }
    static void resetThemes();
};

// True when the colours differ by at most `tolerance` in each of red, green and blue.
bool near(juce::Colour a, juce::Colour b, int tolerance = 2);

// A component painted on its own into an image of its size.
juce::Image paintOf(juce::Component& c);
