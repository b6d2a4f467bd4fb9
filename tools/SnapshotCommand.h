#pragma once

#include "CommandLine.h"

namespace aytumbo::host
{

// Loads the bundle, opens the plug-in's editor in a window of its own on the display the host is
// given (DISPLAY), waits until it has painted (its window at its size, the picture steady), and
// writes a PNG of what the X server shows there. Returns the process exit code.
int runSnapshot(const juce::File& bundle, const SnapshotOptions& options);

} // namespace aytumbo::host
