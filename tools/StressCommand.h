#pragma once

#include "CommandLine.h"

namespace aytumbo::host
{

// Plays the plug-in through JUCE's VST3 hosting the way a demanding host does and checks that it
// survives: every output sample finite and within ±1, no allocation by the plug-in inside a block
// of at most the prepared size, and sound on every lane after each new prepare and state load.
// Prints what it did and found; returns the process exit code (non-zero on any failure).
int runStress(const juce::File& bundle, const StressOptions& options);

} // namespace aytumbo::host
