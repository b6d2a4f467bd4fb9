#pragma once

#include <juce_core/juce_core.h>

namespace aytumbo::host
{

// Prints what a host sees of the bundle: the factory and its classes, the audio component's
// buses, which output layouts it accepts, and its parameters. Returns the process exit code.
int runInfo(const juce::File& bundle);

} // namespace aytumbo::host
