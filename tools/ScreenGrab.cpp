/*
 * Reads back from the X server what it shows under a window and converts those pixels to a JUCE
 * image, using an Xlib connection that each call opens and closes itself. It can also write such
 * an image as a PNG, and search a window's subtree for a viewable descendant of a given size. The
 * installed error handler only counts X errors in an atomic counter, which ignoredXErrorCount
 * reads.
 */
#include "ScreenGrab.h"

// Xlib last: its macros (None, Bool, Status...) clash with JUCE's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <cstdint>

namespace aytumbo::host
{
namespace
{

// Counts every error the handler has seen since ignoreXErrors installed it; nothing resets it.
std::atomic<int> xErrors{0};

int countError(Display*, XErrorEvent*)
{
    ++xErrors;
    // Xlib ignores the handler's return value; returning instead of exiting is what lets the
    // process go on.
    return 0;
}

// The position of a mask's lowest set bit and the channel value it holds, scaled to 8 bits.
juce::uint8 channel(unsigned long pixel, unsigned long mask)
{
    // A channel absent from the image's masks reads as 0, and the loop and division below never
    // see a zero mask.
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1ul) == 0) ++shift;
    const auto max = mask >> shift;
    return juce::uint8(((pixel & mask) >> shift) * 255ul / max);
}

// Whether `window` or a window below it, `depth` levels below the top-level one, is viewable at
// w x h with depth >= 2.
bool findViewable(Display* display, Window window, int depth, int w, int h)
{
    XWindowAttributes attributes{};
    // A window that is not viewable fails here, and its subtree is not searched.
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return false;
    // Depth 0 is the top-level window and depth 1 its direct children, so only grandchildren or
    // deeper can match.
    if (depth >= 2 && attributes.width == w && attributes.height == h) return true;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return false;
    bool found = false;
    // The search is depth-first and stops at the first match, but the children list is still freed
    // below.
    for (unsigned int i = 0; i < count && !found; ++i)
        found = findViewable(display, children[i], depth + 1, w, h);
    if (children != nullptr) XFree(children);
    return found;
}

} // namespace

void ignoreXErrors()
{
    XSetErrorHandler(countError);
}

int ignoredXErrorCount()
{
    return xErrors.load();
}

juce::Image grabScreenUnder(void* nativeHandle, int w, int h, juce::String& error)
{
    if (w <= 0 || h <= 0 || nativeHandle == nullptr)
    {
        error = "nothing on the screen to grab";
        return {};
    }
    // This connection is separate from JUCE's own and is closed before returning on every path
    // after this point.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        error = "cannot open the X display";
        return {};
    }
    // The native handle carries the X window id in the pointer's bits.
    const auto window = static_cast<Window>(reinterpret_cast<std::uintptr_t>(nativeHandle));
    const Window root = DefaultRootWindow(display);
    int x = 0, y = 0;
    Window child = 0;
    XImage* image = nullptr;
    // The window's origin is translated to root coordinates and the read is taken from the root,
    // so the image holds whatever the screen shows there, windows over it included. A failed
    // translation leaves image null.
    if (XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child))
        image = XGetImage(display, root, x, y, unsigned(w), unsigned(h), AllPlanes, ZPixmap);

    juce::Image result;
    if (image == nullptr)
        error = "the X server returned no image for the window";
    else if (image->bits_per_pixel < 16)
        error = "the X display's depth is too small (run Xvfb with -screen 0 WxHx24)";
    else
    {
        result = juce::Image(juce::Image::ARGB, w, h, false);
        juce::Image::BitmapData pixels(result, juce::Image::BitmapData::writeOnly);
        for (int py = 0; py < h; ++py)
            for (int px = 0; px < w; ++px)
            {
                const auto p = XGetPixel(image, px, py);
                // Each pixel becomes an opaque colour built from the image's own masks, so the
                // conversion follows whatever bit layout the server returned.
                pixels.setPixelColour(px, py,
                                      juce::Colour(channel(p, image->red_mask), channel(p, image->green_mask),
                                                   channel(p, image->blue_mask)));
            }
    }
    if (image != nullptr) XDestroyImage(image);
    XCloseDisplay(display);
    return result;
}

bool showsEmbeddedWindow(void* nativeHandle, int w, int h)
{
    if (nativeHandle == nullptr) return false;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    const auto window = static_cast<Window>(reinterpret_cast<std::uintptr_t>(nativeHandle));
    const bool shown = findViewable(display, window, 0, w, h);
    XCloseDisplay(display);
    return shown;
}

juce::Image grabWindowOf(juce::Component& component, juce::String& error)
{
    auto* peer = component.getPeer();
    if (peer == nullptr)
    {
        error = "the editor has no window";
        return {};
    }
    return grabScreenUnder(peer->getNativeHandle(), component.getWidth(), component.getHeight(), error);
}

bool writePng(const juce::Image& image, const juce::File& file, juce::String& error)
{
    juce::MemoryOutputStream png;
    juce::PNGImageFormat format;
    // The PNG is encoded in memory first, so a failed encode leaves any existing file untouched.
    if (!format.writeImageToStream(image, png))
    {
        error = "cannot encode the PNG";
        return false;
    }
    // createDirectory also succeeds when the folder already exists; replaceWithData then writes
    // the whole file.
    if (!file.getParentDirectory().createDirectory().wasOk() ||
        !file.replaceWithData(png.getData(), png.getDataSize()))
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }
    return true;
}

} // namespace aytumbo::host
