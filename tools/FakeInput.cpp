#include "FakeInput.h"

// Xlib last: its macros (None, Bool, Status...) clash with JUCE's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace aytumbo::host
{
namespace
{
Display* display = nullptr;

void press(KeyCode code, bool down)
{
    XTestFakeKeyEvent(display, code, down ? 1 : 0, 0);
}

bool tap(KeySym sym, bool shift)
{
    const KeyCode code = XKeysymToKeycode(display, sym);
    const KeyCode shiftCode = XKeysymToKeycode(display, XK_Shift_L);
    if (code == 0 || (shift && shiftCode == 0)) return false;
    if (shift) press(shiftCode, true);
    press(code, true);
    press(code, false);
    if (shift) press(shiftCode, false);
    XSync(display, 0); // the server has taken them before the caller goes on
    return true;
}

// The key of one character, and whether it needs Shift on a US keyboard.
bool keyOf(char c, KeySym& sym, bool& shift)
{
    struct Key
    {
        char c;
        KeySym sym;
        bool shift;
    };
    static const Key punctuation[] = {{' ', XK_space, false}, {'.', XK_period, false}, {',', XK_comma, false},
                                      {'-', XK_minus, false}, {'/', XK_slash, false},  {'%', XK_5, true}};
    shift = false;
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
    {
        sym = KeySym(c); // their key symbols are their ASCII codes
        return true;
    }
    for (const Key& key : punctuation)
        if (key.c == c)
        {
            sym = key.sym;
            shift = key.shift;
            return true;
        }
    return false;
}
} // namespace

bool openFakeInput()
{
    if (display != nullptr) return true;
    display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor))
    {
        closeFakeInput();
        return false;
    }
    return true;
}

void closeFakeInput()
{
    if (display != nullptr) XCloseDisplay(display);
    display = nullptr;
}

void fakePointerMove(int x, int y)
{
    if (display == nullptr) return;
    XTestFakeMotionEvent(display, -1, x, y, 0); // -1: the screen the pointer is on
    XSync(display, 0);                          // the server has taken it before the host goes on
}

void fakePointerButton(bool down)
{
    if (display == nullptr) return;
    XTestFakeButtonEvent(display, 1, down ? 1 : 0, 0);
    XSync(display, 0); // the server has taken it before the host goes on
}

bool fakeKeyTap(const std::string& keyName)
{
    if (display == nullptr) return false;
    const KeySym sym = XStringToKeysym(keyName.c_str());
    return sym != NoSymbol && tap(sym, false);
}

bool fakeType(const std::string& text)
{
    if (display == nullptr) return false;
    for (const char c : text)
    {
        KeySym sym = 0;
        bool shift = false;
        if (!keyOf(c, sym, shift) || !tap(sym, shift)) return false;
    }
    return true;
}

} // namespace aytumbo::host
