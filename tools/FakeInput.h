#pragma once

// Pointer and key input as a user makes it, sent to the X server the host runs on (DISPLAY)
// through the XTest extension: the server delivers pointer events to whichever window lies under
// the pointer, and key presses to the window that has the input focus, so keys reach a window
// only when the window system sees it focused. One connection serves both.

#include <string>

namespace aytumbo::host
{

// Opens the connection; false when there is no display or no XTest extension.
bool openFakeInput();
void closeFakeInput();

// Screen coordinates. Each call returns once the server has taken the event.
void fakePointerMove(int x, int y);
void fakePointerButton(bool down);

// Presses and releases the key of an X key name ("Return", "BackSpace", "a", "comma"); false for
// a name the keyboard has no key for. Returns once the server has taken both events.
bool fakeKeyTap(const std::string& keyName);
// Types the text's characters: lower-case letters, digits, blank, ".", ",", "-", "/" and "%"
// (Shift held for "%"); false at the first character it cannot type.
bool fakeType(const std::string& text);

} // namespace aytumbo::host
