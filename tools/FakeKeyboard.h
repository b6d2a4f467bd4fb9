#pragma once

// Key presses as a user makes them, sent to the X server the program runs on (DISPLAY) through
// the XTest extension: the server delivers them to the window that has the input focus, so they
// reach a window only when the window system sees it focused.

#include <string>

namespace aytumbo::host
{

// Opens its own connection; false when there is no display or no XTest extension.
bool openFakeKeyboard();
void closeFakeKeyboard();
// Presses and releases the key of an X key name ("Return", "BackSpace", "a", "comma"); false for
// a name the keyboard has no key for. Returns once the server has taken both events.
bool fakeKeyTap(const std::string& keyName);
// Types the text's characters: lower-case letters, digits, blank, ".", ",", "-", "/" and "%"
// (Shift held for "%"); false at the first character it cannot type.
bool fakeType(const std::string& text);

} // namespace aytumbo::host
