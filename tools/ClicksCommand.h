#pragma once

#include <juce_core/juce_core.h>

namespace aytumbo::host
{

// Loads the bundle, opens its editor at scale 1 in a window at the screen's top-left corner on
// the display the host is given (DISPLAY), and runs the steps in order, as a user at the screen
// would: "click:X,Y" (a left click at those window pixels, then 350 ms for the editor to
// answer), "wait:MS", "render:MS" (that much audio, on the host's audio thread; prints its peak,
// RMS, zero crossings per second and onset), "params" and "state" (print a hash of every
// parameter's value, of the plug-in's state). Returns the process exit code.
int runClicks(const juce::File& bundle, const juce::StringArray& steps);

} // namespace aytumbo::host
