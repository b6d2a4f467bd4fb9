#include "FakePointer.h"

// Xlib last: its macros (None, Bool, Status...) clash with JUCE's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace aytumbo::host
{
namespace
{
Display* display = nullptr;
}

bool openFakePointer()
{
    if (display != nullptr) return true;
    display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor))
    {
        closeFakePointer();
        return false;
    }
    return true;
}

void closeFakePointer()
{
    if (display != nullptr) XCloseDisplay(display);
    display = nullptr;
}

void fakePointerMove(int x, int y)
{
    if (display == nullptr) return;
    XTestFakeMotionEvent(display, -1, x, y, 0); // -1: the screen the pointer is on
    XSync(display, 0); // the server has taken it before the host goes on
}

void fakePointerButton(bool down)
{
    if (display == nullptr) return;
    XTestFakeButtonEvent(display, 1, down ? 1 : 0, 0);
    XSync(display, 0); // the server has taken it before the host goes on
}

} // namespace aytumbo::host
