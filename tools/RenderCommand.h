#pragma once

#include "CommandLine.h"

namespace aytumbo::host
{

// Renders the plug-in offline block by block into a 32-bit float WAV and prints the rendered
// length and each channel's peak and RMS. Returns the process exit code: non-zero on any error,
// including a non-finite sample in the output.
int runRender(const juce::File& bundle, const RenderOptions& options);

} // namespace aytumbo::host
