#include "SnapshotCommand.h"

#include "HostLoop.h"
#include "LivePlayer.h"
#include "PluginLoader.h"
#include "ScreenGrab.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <iostream>

namespace aytumbo::host
{
namespace
{

// The instrument's panel at scale 1; --scale asks the window for a multiple of it.
constexpr int kPanelWidth = 1780, kPanelHeight = 1082;
// Time the editor gets at least to appear, settle its size and paint before the screen is read,
// and the longest the host waits for it (or, playing, for a picture that shows a change).
constexpr int kPaintMilliseconds = 1500, kLongestWaitMs = 30000;
// The time between two looks at the screen while waiting, and the least time the transport
// plays before the first picture.
constexpr int kLookMilliseconds = 100, kPlayMilliseconds = 500;

int fail(const juce::String& message)
{
    std::cerr << "error: " << message << "\n";
    return 1;
}

bool samePixels(const juce::Image& a, const juce::Image& b)
{
    if (!a.isValid() || !b.isValid() || a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
        return false;
    const juce::Image::BitmapData pa(a, juce::Image::BitmapData::readOnly),
        pb(b, juce::Image::BitmapData::readOnly);
    const auto rowBytes = size_t(pa.width * pa.pixelStride);
    for (int y = 0; y < pa.height; ++y)
        if (std::memcmp(pa.getLinePointer(y), pb.getLinePointer(y), rowBytes) != 0) return false;
    return true;
}

// A window that has not painted yet shows one colour.
bool oneColour(const juce::Image& image)
{
    const auto first = image.getPixelAt(0, 0);
    for (int y = 0; y < image.getHeight(); y += 4)
        for (int x = 0; x < image.getWidth(); x += 4)
            if (image.getPixelAt(x, y) != first) return false;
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

    juce::Image shot, thenShot, last;
    const auto grab = [&] { return grabWindowOf(*editor, error); };
    // Looks at the screen every kLookMilliseconds, after the plug-in has painted whatever it was
    // asked to: true when `wanted` holds for the picture and the one the look before saw.
    double lastLook = 0.0;
    const auto look =
        [&](const std::function<bool(const juce::Image& before, const juce::Image& now)>& wanted)
    {
        const double now = juce::Time::getMillisecondCounterHiRes();
        if (now - lastLook < kLookMilliseconds) return false;
        lastLook = now;
        runLoopUntilIdle();
        auto image = grab();
        const bool done = image.isValid() && wanted(last, image);
        last = image;
        return done;
    };

    // The editor has painted once the plug-in's window shows at the editor's size (the size asked
    // for, with --scale), in more than one colour, and three looks in a row see the same picture.
    const auto sized = [&]
    {
        auto* peer = editor->getPeer();
        const int w = editor->getWidth(), h = editor->getHeight();
        const bool asked = options.scale <= 0.0 || (w == juce::roundToInt(options.scale * kPanelWidth) &&
                                                    h == juce::roundToInt(options.scale * kPanelHeight));
        return asked && peer != nullptr && showsEmbeddedWindow(peer->getNativeHandle(), w, h);
    };
    int sameLooks = 0;
    const auto settled = [&](const juce::Image& before, const juce::Image& now)
    {
        sameLooks = samePixels(before, now) && !oneColour(now) ? sameLooks + 1 : 0;
        return sameLooks >= 2;
    };
    const auto painted = [&] { return look(settled) && sized(); };
    runLoopUntil(kPaintMilliseconds, painted, kLongestWaitMs);

    // Playing, the transport starts on the painted panel, and the picture is taken once it shows
    // a change, kPlayMilliseconds later at least.
    std::unique_ptr<LivePlayer> player;
    if (options.play)
    {
        const auto still = last;
        player = std::make_unique<LivePlayer>(plugin, 48000.0, 512, 120.0);
        const auto showsPlaying = [&]
        { return look([&](const auto&, const auto& now) { return !samePixels(still, now); }); };
        runLoopUntil(kPlayMilliseconds, showsPlaying, kLongestWaitMs);
    }
    runLoopUntilIdle();
    shot = grab();
    // The second picture: kThenMilliseconds later at least, once the screen shows a change.
    if (options.then != juce::File() && shot.isValid())
    {
        const auto changed = [&]
        { return look([&](const auto&, const auto& now) { return !samePixels(shot, now); }); };
        runLoopUntil(SnapshotOptions::kThenMilliseconds, changed, kLongestWaitMs);
        runLoopUntilIdle();
        thenShot = grab();
    }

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
