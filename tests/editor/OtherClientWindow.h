#pragma once

// Another application's window on the tests' X display, over a connection of its own: it takes
// the X input focus when told, as a window manager or another program may at any moment, and
// tells where the input focus is, as the X server sees it.

class OtherClientWindow
{
public:
    // Opens the display in DISPLAY and shows a small window on it.
    OtherClientWindow();
    ~OtherClientWindow();
    OtherClientWindow(const OtherClientWindow&) = delete;
    OtherClientWindow& operator=(const OtherClientWindow&) = delete;

    // False when there was no display to open.
    bool isOpen() const { return window != 0; }

    // Puts the input focus on this window; returns once the server has done so.
    void takeFocus();
    bool hasFocus() const;
    // True when the input focus is on the native window `nativeHandle` (a JUCE peer's
    // getNativeHandle()) or on a window inside it.
    bool focusIsIn(void* nativeHandle) const;

private:
    unsigned long focusWindow() const;

    void* display = nullptr; // an Xlib Display*, kept out of this header with Xlib's macros
    unsigned long window = 0;
};
