#pragma once

#include <juce_core/juce_core.h>

namespace aytumbo::host
{

// Loads the bundle, opens its editor at scale 1 in a window at the screen's top-left corner on
// the display the host is given (DISPLAY), and once the plug-in's window shows at that size runs
// the steps in order, as a user at the screen would: "click:X,Y" (a left click at those window
// pixels; it ends once the editor has answered it: 350 ms at least, then until nothing the
// plug-in was sent is waiting), "wait:MS", "render:MS" (that much audio, on the host's audio
// thread; prints its peak, RMS, zero crossings per second and onset), "params" and "state" (print
// a hash of every parameter's value, of the plug-in's state). Returns the process exit code.
int runClicks(const juce::File& bundle, const juce::StringArray& steps);

} // namespace aytumbo::host
