#pragma once

// Reads a VST3 module's factory and its audio component's buses directly through the VST3 SDK
// interfaces, for what JUCE's PluginDescription leaves out (factory vendor, each class's
// category, sub-categories, SDK version and class id, MIDI bus channel counts).

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

namespace aytumbo::host
{

struct FactoryClass
{
    juce::String category; // "Audio Module Class", "Component Controller Class", ...
    juce::String name;
    juce::String subCategories;
    juce::String vendor;
    juce::String version;
    juce::String sdkVersion;
    std::array<std::uint32_t, 4> cid{}; // the 16-byte class id as four big-endian words
    std::uint32_t classFlags = 0;
    int cardinality = 0;
};

struct ComponentBus
{
    bool isEvent = false; // MIDI event bus rather than audio
    bool isInput = false;
    int index = 0;
    juce::String name;
    int channelCount = 0; // audio channels, or MIDI channels for an event bus
    bool isMain = false;  // main rather than aux bus
    bool defaultActive = false;
};

struct FactoryReport
{
    juce::File moduleFile;
    juce::String vendor, url, email;
    std::int32_t flags = 0;
    std::vector<FactoryClass> classes;
    std::vector<ComponentBus> buses; // of the first audio component class
};

// The shared library inside a bundle: Contents/<machine>-linux/<bundle name>.so.
juce::File moduleFileOf(const juce::File& bundle);

// Loads the module (ModuleEntry, GetPluginFactory), reads it and unloads it again (ModuleExit).
// Returns false and sets `error` when the module cannot be loaded or has no factory.
bool readFactory(const juce::File& bundle, FactoryReport& report, juce::String& error);

} // namespace aytumbo::host
