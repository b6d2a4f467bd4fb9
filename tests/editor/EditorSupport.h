#pragma once

// Shared by the editor tests: the message queue run until it is empty or until an event, a clean
// theme state for each test, pixel comparison with a tolerance for anti-aliasing, and the mouse
// as a window system moves it.

#include "editor/panel/AyTumboPanel.h"
#include "editor/look/Palette.h"
#include "editor/ScaledEditor.h"
#include "plugin/AyTumboProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using Editor = ScaledEditor<AyTumboPanel, AyTumboProcessor>;

// Delivers every message waiting on the message thread's queue (posted rebuilds, attachments).
void runPendingMessages();

// Delivers one waiting message (a posted message, a timer's tick, a window event); false when
// none is waiting.
bool dispatchNextMessage();

// The longest a test waits for something the code promises to do later (a timer's tick, a
// delayed call, the window system's answer), in milliseconds of wall time. A loaded machine
// delays those by far less; a test that waits this long has failed.
constexpr double kPatienceMs = 20000.0;

// Runs the message loop until `done` holds or `timeoutMs` has passed; returns `done()`.
bool runMessagesUntil(const std::function<bool()>& done, double timeoutMs = kPatienceMs);

// Runs the message loop until a one-shot timer of `ms` started now has fired (within
// kPatienceMs); false when it never did. JUCE calls due timers in the order they fall due, so
// every timer due within `ms` from now has been called by then: ms >= 34 lets a 30 Hz timer tick.
bool runTimersFor(int ms);

// The processor's editor as a host opens it, in a window of its own on the desktop at half size
// (890 x 541), with its first messages delivered. Null when the processor made no editor.
std::unique_ptr<juce::AudioProcessorEditor> openHalfSizeEditorWindow(AyTumboProcessor& processor);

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

// Mouse events as the window system delivers them to a window (peer), in window pixels, each
// 20 ms after the one before: two clicks in a row at one place make a double-click.
struct WindowMouse
{
    juce::ComponentPeer& peer;
    juce::int64 time = juce::Time::currentTimeMillis();

    void send(juce::Point<float> p, bool down);
    // Moves to the first point, presses, moves through the others and releases at the last.
    void drag(const std::vector<juce::Point<float>>& path);
    void click(juce::Point<float> p) { drag({p}); }
    // Lets so much time pass that the next click starts a new one.
    void pause() { time += 2000; }
};
