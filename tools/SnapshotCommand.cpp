#include "SnapshotCommand.h"

#include "LivePlayer.h"
#include "PluginLoader.h"
#include "ScreenGrab.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <iostream>

namespace aytumbo::host
{
namespace
{

// The instrument's panel at scale 1; --scale asks the window for a multiple of it.
constexpr int kPanelWidth = 1780, kPanelHeight = 1082;
// Time the editor gets to appear, settle its size and paint before the screen is read.
constexpr int kPaintMilliseconds = 1500;

int fail(const juce::String& message)
{
    std::cerr << "error: " << message << "\n";
    return 1;
}

bool writePng(const juce::Image& image, const juce::File& file, juce::String& error)
{
    juce::MemoryOutputStream png;
    juce::PNGImageFormat format;
    if (!format.writeImageToStream(image, png))
    {
        error = "cannot encode the PNG";
        return false;
    }
    if (!file.getParentDirectory().createDirectory().wasOk() || !file.replaceWithData(png.getData(), png.getDataSize()))
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }
    return true;
}

} // namespace

int runSnapshot(const juce::File& bundle, const SnapshotOptions& options)
{
    ignoreXErrors();
    juce::String error;
    auto loaded = loadPlugin(bundle, 48000.0, 512, error);
    if (loaded.instance == nullptr) return fail(error);
    auto& plugin = *loaded.instance;
    if (options.stateIn != juce::File() && !loadStateFile(plugin, options.stateIn, error)) return fail(error);

    std::unique_ptr<juce::AudioProcessorEditor> editor(plugin.createEditorIfNeeded());
    if (editor == nullptr) return fail("the plug-in has no editor");

    // A window of its own at the screen's top-left corner, as a host shows a plug-in.
    editor->setTopLeftPosition(0, 0);
    editor->addToDesktop(juce::ComponentPeer::windowHasDropShadow);
    editor->setVisible(true);
    if (options.scale > 0.0)
        editor->setSize(juce::roundToInt(options.scale * kPanelWidth), juce::roundToInt(options.scale * kPanelHeight));

    std::unique_ptr<LivePlayer> player;
    if (options.play) player = std::make_unique<LivePlayer>(plugin, 48000.0, 512, 120.0);

    juce::Image shot, thenShot;
    const auto grab = [&](juce::Image& image)
    {
        if (auto* peer = editor->getPeer())
            image = grabScreenUnder(peer->getNativeHandle(), editor->getWidth(), editor->getHeight(), error);
        else
            error = "the editor has no window";
    };
    const auto stop = [] { juce::MessageManager::getInstance()->stopDispatchLoop(); };
    juce::Timer::callAfterDelay(kPaintMilliseconds,
                                [&]
                                {
                                    grab(shot);
                                    if (options.then == juce::File() || !shot.isValid())
                                        stop();
                                    else
                                        juce::Timer::callAfterDelay(SnapshotOptions::kThenMilliseconds,
                                                                    [&]
                                                                    {
                                                                        grab(thenShot);
                                                                        stop();
                                                                    });
                                });
    juce::MessageManager::getInstance()->runDispatchLoop();

    const int width = editor->getWidth(), height = editor->getHeight();
    player.reset(); // the transport stops while the editor still exists
    editor.reset(); // the editor goes before the plug-in that made it
    if (!shot.isValid()) return fail(error);
    if (options.then != juce::File() && !thenShot.isValid()) return fail(error);
    if (!writePng(shot, options.out, error)) return fail(error);
    if (options.then != juce::File() && !writePng(thenShot, options.then, error)) return fail(error);

    std::cout << "snapshot: " << width << " x " << height << " to " << options.out.getFullPathName() << "\n"
              << "ignored X errors: " << ignoredXErrorCount() << "\n";
    return 0;
}

} // namespace aytumbo::host
