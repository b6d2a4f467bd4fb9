/*
 * Locates the built bundle and its shared library for this machine, runs the host as a child
 * process, and splits its printed output into key/value pairs, prefixed lines and name=value
 * fields. Tests call runHost, then hand Result.output to those parsers; ScratchDir gives each test
 * a fresh temporary folder.
 */
#include "HostRun.h"

#include <sys/utsname.h>

namespace hostrun
{

juce::File bundle()
{
    return juce::File(AYTUMBO_BUNDLE);
}

juce::File moduleFile()
{
    utsname machine{};
    // uname's machine field names the architecture, so an x86_64 machine gives
    // Contents/x86_64-linux/<bundle name>.so.
    uname(&machine);
    return bundle()
        .getChildFile("Contents")
        .getChildFile(juce::String(machine.machine) + "-linux")
        .getChildFile(bundle().getFileNameWithoutExtension() + ".so");
}

Result runProgram(const juce::StringArray& command)
{
    Result result;
    juce::ChildProcess process;
    if (!process.start(command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        result.output = "could not start " + command[0].toStdString();
        return result;
    }
    result.output = process.readAllProcessOutput().toStdString();
    if (process.waitForProcessToFinish(120000)) result.exitCode = static_cast<int>(process.getExitCode());
    return result;
}

Result runHost(const juce::StringArray& args)
{
    juce::StringArray command{AYTUMBO_HOST_EXE};
    command.addArray(args);
    return runProgram(command);
}

std::map<std::string, std::string> keyValues(const std::string& output)
{
    std::map<std::string, std::string> values;
    for (const auto& line : juce::StringArray::fromLines(juce::String(output)))
    {
        const int colon = line.indexOf(": ");
        // Needs text before the first ": ", so "a: b: c" maps a to "b: c"; emplace keeps the first
        // value of a repeated key.
        if (colon > 0)
            values.emplace(line.substring(0, colon).toStdString(), line.substring(colon + 2).toStdString());
    }
    return values;
}

juce::StringArray linesStartingWith(const std::string& output, const juce::String& prefix)
{
    juce::StringArray lines;
    for (const auto& line : juce::StringArray::fromLines(juce::String(output)))
        if (line.startsWith(prefix)) lines.add(line);
    return lines;
}

juce::String field(const juce::String& line, const juce::String& name)
{
    // The quote character keeps name="Snare Gate" as one token, and the value returned keeps its
    // quotes.
    for (const auto& token : juce::StringArray::fromTokens(line, " ", "\""))
        if (token.startsWith(name + "=")) return token.fromFirstOccurrenceOf("=", false, false);
    return {};
}

ScratchDir::ScratchDir()
    : dir(juce::File::getSpecialLocation(juce::File::tempDirectory)
              .getNonexistentChildFile("aytumbo-host-test", ""))
{
    dir.createDirectory();
}

ScratchDir::~ScratchDir()
{
    dir.deleteRecursively();
}

} // namespace hostrun
