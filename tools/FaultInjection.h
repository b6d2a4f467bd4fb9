#pragma once

// Faults the stress run can be told to commit on purpose, to show that its allocation check
// catches one. Audio thread, inside a measured block.

#include <juce_audio_processors/juce_audio_processors.h>

namespace aytumbo::host
{

// Asks the hosted plug-in for its state through its VST3 component, which makes the plug-in
// allocate (it builds a document).
void makePluginAllocate(juce::AudioPluginInstance& instance);

// One allocation in the host's own code.
void allocateInHost();

} // namespace aytumbo::host
