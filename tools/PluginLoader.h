#pragma once

// Loads a VST3 bundle's instrument through JUCE's VST3 hosting, the way a DAW scans a file and
// creates the plug-in. Message thread only.

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace aytumbo::host
{

struct LoadedPlugin
{
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

// Scans `bundle` and creates the first class it describes (an instrument if there is one),
// prepared for nothing yet. Returns an empty instance and sets `error` on failure.
LoadedPlugin loadPlugin(const juce::File& bundle, double sampleRate, int blockSize, juce::String& error);

// The plug-in's parameter with this identifier: the numeric VST3 id as `info` prints it, or the
// plug-in's own string id. A VST3 host sees only numeric ids; JUCE's VST3 wrapper derives them
// from the string ids as the 31-bit String hash, so the string form is hashed the same way.
juce::AudioProcessorParameter* findParameter(juce::AudioPluginInstance& instance, const juce::String& id);

// The numeric VST3 id of a parameter as `info` prints it (the parameter's index when it has none).
juce::String parameterIdOf(juce::AudioProcessorParameter& parameter);

// JUCE's VST3 wrapper publishes 16 x 130 MIDI-controller mapping parameters ("MIDI CC c|n", ids
// from 'mcm\0', not automatable) so hosts can send controllers. They are the wrapper's, not the
// plug-in's.
bool isMidiControllerMapping(juce::AudioProcessorParameter& parameter);

// Loads a host state block (as render's --state-out writes it) into the plug-in. False, with
// `error` set, when the file cannot be read or is not a host state block.
bool loadStateFile(juce::AudioPluginInstance& instance, const juce::File& file, juce::String& error);

} // namespace aytumbo::host
