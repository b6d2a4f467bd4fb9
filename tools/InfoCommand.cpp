/*
 * Prints, as "key: value" lines on standard output, what a host learns of a bundle in two stages:
 * the factory report read from the module, then, after JUCE's hosting creates the plug-in, its
 * MIDI flags, which main output layouts it accepts, and its parameters. Either stage failing
 * writes an error to standard error and returns 1, so the factory lines may already be printed
 * when creating the plug-in fails.
 */
#include "InfoCommand.h"

#include "FactoryReader.h"
#include "PluginLoader.h"

#include <iostream>

namespace aytumbo::host
{
namespace
{

juce::String quoted(const juce::String& text)
{
    // Backslashes are escaped before quotes, because the other order would double the backslash
    // just added before each quote; a"b prints as "a\"b".
    return "\"" + text.replace("\\", "\\\\").replace("\"", "\\\"") + "\"";
}

juce::String hexWords(const std::array<std::uint32_t, 4>& words)
{
    juce::StringArray parts;
    for (auto w : words)
        parts.add(juce::String::toHexString(static_cast<juce::int64>(w)).toUpperCase().paddedLeft('0', 8));
    return parts.joinIntoString(" ");
}

void printFactory(const FactoryReport& report)
{
    std::cout << "module: " << report.moduleFile.getFullPathName() << "\n"
              << "factory.vendor: " << report.vendor << "\n"
              << "factory.url: " << report.url << "\n"
              << "factory.email: " << report.email << "\n"
              << "factory.flags: " << report.flags << "\n"
              << "classes: " << report.classes.size() << "\n";

    for (size_t i = 0; i < report.classes.size(); ++i)
    {
        const auto& c = report.classes[i];
        // Classes are numbered from 0 in the order the report holds them.
        const auto prefix = "class[" + juce::String(static_cast<int>(i)) + "].";
        std::cout << prefix << "category: " << c.category << "\n"
                  << prefix << "name: " << c.name << "\n"
                  << prefix << "subCategories: " << c.subCategories << "\n"
                  << prefix << "vendor: " << c.vendor << "\n"
                  << prefix << "version: " << c.version << "\n"
                  << prefix << "sdkVersion: " << c.sdkVersion << "\n"
                  << prefix << "cid: " << hexWords(c.cid) << "\n"
                  << prefix << "classFlags: " << static_cast<juce::int64>(c.classFlags) << "\n"
                  << prefix << "cardinality: " << c.cardinality << "\n";
    }

    // One line per bus, for example: bus: audio output 0 "Main" channels=2 type=main
    // defaultActive=yes.
    for (const auto& bus : report.buses)
        std::cout << "bus: " << (bus.isEvent ? "event " : "audio ") << (bus.isInput ? "input " : "output ")
                  << bus.index << " " << quoted(bus.name) << " channels=" << bus.channelCount
                  << " type=" << (bus.isMain ? "main" : "aux")
                  << " defaultActive=" << (bus.defaultActive ? "yes" : "no") << "\n";
}

// Asks the plug-in (inactive) whether it would run with this main output layout and unchanged inputs.
void printLayout(juce::AudioPluginInstance& instance, const char* name, const juce::AudioChannelSet& set)
{
    // A copy of the current layout: only its first output bus is replaced, so inputs and any other
    // outputs keep their present sets, and the copy is edited, not the instance.
    auto layout = instance.getBusesLayout();
    bool accepted = false;
    // With no output bus at all, the layout is reported as refused without asking the plug-in.
    if (!layout.outputBuses.isEmpty())
    {
        layout.outputBuses.getReference(0) = set;
        accepted = instance.checkBusesLayoutSupported(layout);
    }
    std::cout << "layout.output." << name << ": " << (accepted ? "accepted" : "refused") << "\n";
}

void printParameters(juce::AudioPluginInstance& instance)
{
    juce::StringArray lines;
    int midiMappings = 0;
    for (auto* p : instance.getParameters())
    {
        // The wrapper's controller mappings are counted, not listed.
        const auto id = parameterIdOf(*p);
        // Mapping parameters are skipped before their line is built, so the "param[...]" lines
        // keep the plug-in's own indices with gaps where the wrapper's sit.
        if (isMidiControllerMapping(*p))
        {
            ++midiMappings;
            continue;
        }
        const auto steps = p->getNumSteps();
        const auto def = p->getDefaultValue();
        lines.add("param[" + juce::String(p->getParameterIndex()) + "]: id=" + id +
                  " name=" + quoted(p->getName(1024)) + " label=" + quoted(p->getLabel()) +
                  " default=" + juce::String(def, 6) + " text=" + quoted(p->getText(def, 1024)) + " steps=" +
                  (steps == juce::AudioProcessor::getDefaultNumParameterSteps() ? juce::String("continuous")
                                                                                : juce::String(steps)) +
                  " discrete=" + (p->isDiscrete() ? "yes" : "no") +
                  " automatable=" + (p->isAutomatable() ? "yes" : "no"));
    }
    // Both counts come first, which is why the lines are collected before anything is printed.
    std::cout << "parameters: " << lines.size() << "\n"
              << "midiControllerParameters: " << midiMappings << "\n";
    for (const auto& line : lines) std::cout << line << "\n";
}

} // namespace

// Returns 0 only when the factory was read and the plug-in created; the process is never prepared
// or run.
int runInfo(const juce::File& bundle)
{
    juce::String error;
    FactoryReport report;
    if (!readFactory(bundle, report, error))
    {
        std::cerr << "error: " << error << "\n";
        return 1;
    }
    printFactory(report);

    // The rate and block size only create the instance; no audio is processed here.
    auto loaded = loadPlugin(bundle, 48000.0, 512, error);
    if (loaded.instance == nullptr)
    {
        std::cerr << "error: " << error << "\n";
        return 1;
    }
    auto& instance = *loaded.instance;
    std::cout << "plugin.name: " << loaded.description.name << "\n"
              << "plugin.isInstrument: " << (loaded.description.isInstrument ? "yes" : "no") << "\n"
              << "plugin.acceptsMidi: " << (instance.acceptsMidi() ? "yes" : "no") << "\n"
              << "plugin.producesMidi: " << (instance.producesMidi() ? "yes" : "no") << "\n";

    // Each of the three checks starts again from the instance's current layout, so one answer does
    // not depend on the one before it.
    printLayout(instance, "mono", juce::AudioChannelSet::mono());
    printLayout(instance, "stereo", juce::AudioChannelSet::stereo());
    printLayout(instance, "5.1", juce::AudioChannelSet::create5point1());
    printParameters(instance);
    return 0;
}

} // namespace aytumbo::host
