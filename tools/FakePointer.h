#pragma once

// Pointer input as a user makes it, sent to the X server the host runs on (DISPLAY) through the
// XTest extension: the server delivers it to whichever window lies under the pointer.

namespace aytumbo::host
{

// Opens its own connection; false when there is no display or no XTest extension.
bool openFakePointer();
void closeFakePointer();
// Screen coordinates. Each call returns once the server has taken the event.
void fakePointerMove(int x, int y);
void fakePointerButton(bool down);

} // namespace aytumbo::host
