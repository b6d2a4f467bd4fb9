// aytumbo-host: a headless VST3 host for checking the built bundle the way a DAW sees it.

#include "ClicksCommand.h"
#include "CommandLine.h"
#include "InfoCommand.h"
#include "RenderCommand.h"
#include "SnapshotCommand.h"
#include "StressCommand.h"
#include "TextsCommand.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main(int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i) args.add(juce::String::fromUTF8(argv[i]));

    if (args.size() >= 2 && args[0] == "clicks")
    {
        juce::ScopedJuceInitialiser_GUI juce;
        const auto bundle = juce::File::getCurrentWorkingDirectory().getChildFile(args[1]);
        return aytumbo::host::runClicks(bundle, juce::StringArray(args.begin() + 2, args.size() - 2));
    }

    aytumbo::host::Command command;
    juce::String error;
    if (!aytumbo::host::parseCommandLine(args, command, error))
    {
        std::cerr << "error: " << error << "\n\n" << aytumbo::host::usageText();
        return 2;
    }
    if (command.kind == aytumbo::host::Command::Kind::help)
    {
        std::cout << aytumbo::host::usageText();
        return 0;
    }

    // This thread becomes JUCE's message thread: VST3 hosting creates, queries and saves
    // plug-ins on it. Everything hosted must be gone before the initialiser shuts JUCE down.
    juce::ScopedJuceInitialiser_GUI juce;
    if (command.kind == aytumbo::host::Command::Kind::info) return aytumbo::host::runInfo(command.bundle);
    if (command.kind == aytumbo::host::Command::Kind::texts)
        return aytumbo::host::runTexts(command.bundle, command.texts);
    if (command.kind == aytumbo::host::Command::Kind::stress)
        return aytumbo::host::runStress(command.bundle, command.stress);
    if (command.kind == aytumbo::host::Command::Kind::snapshot)
        return aytumbo::host::runSnapshot(command.bundle, command.snapshot);
    return aytumbo::host::runRender(command.bundle, command.render);
}
