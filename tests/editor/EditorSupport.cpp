#include "EditorSupport.h"

#include <cstdlib>
#include <memory>

namespace juce
{
// The Linux message loop's single step (juce_linux_Messaging.cpp); JUCE's public loop runs until
// it is told to stop for good, so the tests step it instead.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

void runPendingMessages()
{
    for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue(true); ++i) {}
}

std::unique_ptr<juce::AudioProcessorEditor> openHalfSizeEditorWindow(AyTumboProcessor& processor)
{
    processor.getParameterTree().state.setProperty("ui_scale", 0.5, nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditorIfNeeded());
    if (editor == nullptr) return editor;
    editor->addToDesktop(0);
    editor->setVisible(true);
    runPendingMessages();
    return editor;
}

bool dispatchNextMessage()
{
    return juce::dispatchNextMessageOnSystemQueue(true);
}

bool runMessagesUntil(const std::function<bool()>& done, double timeoutMs)
{
    const double end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (!done())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end) return done();
        if (!dispatchNextMessage()) juce::Thread::sleep(1);
    }
    return true;
}

bool runTimersFor(int ms)
{
    // Shared with the timer's call: it may come after a failed wait has returned.
    const auto fired = std::make_shared<bool>(false);
    juce::Timer::callAfterDelay(ms, [fired] { *fired = true; });
    return runMessagesUntil([fired] { return *fired; });
}

void ThemeFixture::resetThemes()
{
    // Only the theme file: its folder is the content root, which holds the factory content too.
    getThemeFile().deleteRecursively();
    currentThemeIndex() = 0;
    Palette::take(getThemes()[0]);
}

bool near(juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs(int(a.getRed()) - int(b.getRed())) <= tolerance &&
           std::abs(int(a.getGreen()) - int(b.getGreen())) <= tolerance &&
           std::abs(int(a.getBlue()) - int(b.getBlue())) <= tolerance;
}

juce::Image paintOf(juce::Component& c)
{
    return c.createComponentSnapshot(c.getLocalBounds(), false, 1.0f);
}

void WindowMouse::send(juce::Point<float> p, bool down)
{
    time += 20;
    peer.handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, p,
                          down ? juce::ModifierKeys::leftButtonModifier : juce::ModifierKeys(),
                          juce::MouseInputSource::defaultPressure, 0.0f, time);
}

void WindowMouse::drag(const std::vector<juce::Point<float>>& path)
{
    send(path.front(), false);
    for (const auto& p : path) send(p, true);
    send(path.back(), false);
    runPendingMessages();
}
