#include "OtherClientWindow.h"

// Xlib alone here: its macros (None, Bool, Status...) clash with JUCE's names.
#include <X11/Xlib.h>

#include <cstdint>

namespace
{
Display* xDisplay(void* d)
{
    return static_cast<Display*>(d);
}
} // namespace

OtherClientWindow::OtherClientWindow()
{
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) return;
    display = d;
    const int screen = DefaultScreen(d);
    // One pixel in a corner: it covers nothing another test's window might show.
    window = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, 1, 1, 0, BlackPixel(d, screen),
                                 BlackPixel(d, screen));
    XStoreName(d, window, "another application");
    // With no window manager the server maps it at once, so it can take the focus on return.
    XMapWindow(d, window);
    XSync(d, 0);
}

OtherClientWindow::~OtherClientWindow()
{
    if (display == nullptr) return;
    if (window != 0) XDestroyWindow(xDisplay(display), window);
    XCloseDisplay(xDisplay(display));
}

void OtherClientWindow::takeFocus()
{
    if (window == 0) return;
    XSetInputFocus(xDisplay(display), window, RevertToParent, CurrentTime);
    XSync(xDisplay(display), 0);
}

unsigned long OtherClientWindow::focusWindow() const
{
    if (display == nullptr) return 0;
    Window focused = 0;
    int revert = 0;
    XGetInputFocus(xDisplay(display), &focused, &revert);
    return focused;
}

bool OtherClientWindow::hasFocus() const
{
    return window != 0 && focusWindow() == window;
}

bool OtherClientWindow::focusIsIn(void* nativeHandle) const
{
    const auto target = static_cast<Window>(reinterpret_cast<std::uintptr_t>(nativeHandle));
    Window w = focusWindow();
    // PointerRoot (1) and None (0) are no windows; the walk up ends at the root.
    while (w > PointerRoot)
    {
        if (w == target) return true;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(xDisplay(display), w, &root, &parent, &children, &count)) return false;
        if (children != nullptr) XFree(children);
        if (parent == root) return false;
        w = parent;
    }
    return false;
}
