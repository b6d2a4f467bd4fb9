#pragma once

// What the X server shows, read back from the display the host runs on (DISPLAY), and the host's
// answer to X protocol errors.

#include <juce_gui_basics/juce_gui_basics.h>

namespace aytumbo::host
{

// Makes X protocol errors counted and ignored. Without a window manager (Xvfb in tests) the
// server answers some window properties JUCE sets with BadAtom, and Xlib's own handler would end
// the process. JUCE installs a handler only in a stand-alone application, never in a host tool
// or a plug-in, so the host installs this one before any window exists.
void ignoreXErrors();
int ignoredXErrorCount();

// The pixels of the screen under the top-level native window `nativeHandle` (an X Window), w x h
// from its top-left corner, children included. An invalid image, with `error` set, on failure.
juce::Image grabScreenUnder(void* nativeHandle, int w, int h, juce::String& error);

// The same under a component's own window at the component's size (a menu over it included); an
// invalid image, with `error` set, when the component has no window.
juce::Image grabWindowOf(juce::Component& component, juce::String& error);

// Writes `image` as a PNG to `file`, making its folder; false with `error` set on failure.
bool writePng(const juce::Image& image, const juce::File& file, juce::String& error);

// True when the X server shows, inside the top-level native window `nativeHandle`, a viewable
// window of w x h at least two levels down: the plug-in's own window inside the host's
// embedding window, mapped and at that size.
bool showsEmbeddedWindow(void* nativeHandle, int w, int h);

} // namespace aytumbo::host
