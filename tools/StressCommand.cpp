/*
 * Loads the plug-in at the requested rate and refuses to run when allocation watching cannot find
 * the plug-in's module or when the plug-in has no output. Otherwise it hands the instance to a
 * StressRun, whose result becomes the exit code.
 */
#include "StressCommand.h"

#include "AllocationWatch.h"
#include "FactoryReader.h"
#include "PluginLoader.h"
#include "StressRun.h"

#include <iostream>

namespace aytumbo::host
{

int runStress(const juce::File& bundle, const StressOptions& options)
{
    juce::String error;
    auto loaded = loadPlugin(bundle, options.sampleRate, 512, error);
    if (loaded.instance == nullptr)
    {
        std::cerr << "error: " << error << "\n";
        return 1;
    }
    // The module check runs only where allocation counting exists, so sanitizer builds skip it.
    if (allocwatch::available() && !allocwatch::watchModule(moduleFileOf(bundle)))
    {
        std::cerr << "error: the plug-in's module is not loaded from "
                  << moduleFileOf(bundle).getFullPathName() << "\n";
        return 1;
    }
    if (loaded.instance->getTotalNumOutputChannels() < 1)
    {
        std::cerr << "error: the plug-in has no audio output\n";
        return 1;
    }

    StressRun run(*loaded.instance, options);
    return run.run();
}

} // namespace aytumbo::host
