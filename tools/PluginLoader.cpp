/*
 * Creates a bundle's plug-in through a fresh JUCE format manager and plugin list, and maps between
 * the identifiers a VST3 host sees and the plug-in's own: the loader, the parameter lookups and
 * the state-file check are what the commands use to drive one instance.
 */
#include "PluginLoader.h"

#include "library/state/StateBlock.h"

namespace aytumbo::host
{

LoadedPlugin loadPlugin(const juce::File& bundle, double sampleRate, int blockSize, juce::String& error)
{
    LoadedPlugin loaded;
    // Rejected before any scan: the path must be a directory ending in .vst3.
    if (!bundle.isDirectory() || !bundle.hasFileExtension(".vst3"))
    {
        error = "not a VST3 bundle: " + bundle.getFullPathName();
        return loaded;
    }

    juce::AudioPluginFormatManager formats;
    // The format manager takes ownership; the raw pointer is kept only to pass the format to the
    // scan.
    auto* vst3 = new juce::VST3PluginFormat();
    formats.addFormat(vst3);

    juce::KnownPluginList known;
    juce::OwnedArray<juce::PluginDescription> found;
    known.scanAndAddFile(bundle.getFullPathName(), false, found, *vst3);
    if (found.isEmpty())
    {
        error = "no VST3 class found in " + bundle.getFullPathName();
        return loaded;
    }

    // The first description is the fallback when none is an instrument.
    const juce::PluginDescription* chosen = found.getFirst();
    for (const auto* description : found)
        if (description->isInstrument)
        {
            chosen = description;
            break;
        }

    loaded.description = *chosen;
    loaded.instance = formats.createPluginInstance(*chosen, sampleRate, blockSize, error);
    // Creation can fail without a message, so one is supplied to keep `error` non-empty on
    // failure.
    if (loaded.instance == nullptr && error.isEmpty()) error = "could not create " + chosen->name;
    return loaded;
}

juce::AudioProcessorParameter* findParameter(juce::AudioPluginInstance& instance, const juce::String& id)
{
    // The 31-bit form of the string id: a hash code of -5 is 0xFFFFFFFB unsigned, masked to
    // 0x7FFFFFFB, printed as 2147483643.
    const auto hashed =
        juce::String(static_cast<juce::int64>(static_cast<juce::uint32>(id.hashCode()) & 0x7fffffffu));

    for (auto* parameter : instance.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(parameter))
            if (hosted->getParameterID() == id || hosted->getParameterID() == hashed) return parameter;
    return nullptr;
}

juce::String parameterIdOf(juce::AudioProcessorParameter& parameter)
{
    auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(&parameter);
    // Without a hosted parameter id, the index stands in, as `info` prints it.
    return hosted != nullptr ? hosted->getParameterID() : juce::String(parameter.getParameterIndex());
}

bool isMidiControllerMapping(juce::AudioProcessorParameter& parameter)
{
    constexpr juce::int64 firstId = 0x6d636d00, count = 16 * 130;
    const auto n = parameterIdOf(parameter).getLargeIntValue();
    // All three tests must pass: the numeric range alone could also catch a plug-in parameter
    // whose id falls in it.
    return !parameter.isAutomatable() && n >= firstId && n < firstId + count &&
           parameter.getName(64).startsWith("MIDI CC ");
}

bool loadStateFile(juce::AudioPluginInstance& instance, const juce::File& file, juce::String& error)
{
    juce::MemoryBlock block;
    if (!file.loadFileAsData(block))
    {
        error = "cannot read state file " + file.getFullPathName();
        return false;
    }
    // JUCE's hosting silently ignores a block it cannot parse; a test must hear about it. Read as
    // the instrument reads a state block: the header juce::AudioProcessor writes, its count within
    // the file, then the guarded parse. JUCE's hosting then parses the block again with its own
    // parser, as a DAW built on JUCE does.
    const auto xml = xmlFromBinary(block.getData(), static_cast<int>(block.getSize()));
    if (xml == nullptr || !xml->hasTagName("VST3PluginState"))
    {
        error = "not a host state block: " + file.getFullPathName();
        return false;
    }
    // The call returns nothing, so true here means the block passed the check above, not that the
    // plug-in applied it.
    instance.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
    return true;
}

} // namespace aytumbo::host
