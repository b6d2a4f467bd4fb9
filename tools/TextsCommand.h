#pragma once

#include "CommandLine.h"

#include <juce_core/juce_core.h>

namespace aytumbo::host
{

// Reads every parameter's value texts back through the plug-in as a host's parameter box does
// (VST3 getParamStringByValue and getParamValueByString): for every step of a discrete parameter
// and 1001 evenly spaced values of a continuous one, the text of the value read back must show the
// same text. Also asks whether an unreadable text leaves the value as it was. Prints one line per
// parameter. Then each of `options.typed`, read as typed into its parameter at the parameter's
// default value: prints the value the plug-in gives and that value's text. Returns the process
// exit code (1 when any text reads back as another or a typed parameter does not exist).
int runTexts(const juce::File& bundle, const TextsOptions& options);

} // namespace aytumbo::host
