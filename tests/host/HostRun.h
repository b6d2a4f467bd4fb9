#pragma once

// Runs the built aytumbo-host on the built bundle and reads what it prints.

#include <juce_core/juce_core.h>

#include <map>
#include <string>

namespace hostrun
{

struct Result
{
    int exitCode = -1;
    std::string output; // stdout and stderr together
};

juce::File bundle();
juce::File moduleFile(); // the bundle's shared library for this machine

// Runs a program (looked up on PATH) with these arguments and waits for it. A child killed by a
// signal reports 128 + the signal number, as a shell does.
Result runProgram(const juce::StringArray& command);

// Runs aytumbo-host with these arguments.
Result runHost(const juce::StringArray& args);

// The "key: value" lines of an output (the first occurrence of each key).
std::map<std::string, std::string> keyValues(const std::string& output);

// The lines of an output that start with `prefix`.
juce::StringArray linesStartingWith(const std::string& output, const juce::String& prefix);

// The value of `name=` in a line of space-separated name=value fields, or "" when missing.
juce::String field(const juce::String& line, const juce::String& name);

// A fresh scratch folder, deleted with the object.
struct ScratchDir
{
    ScratchDir();
    ~ScratchDir();
    juce::File file(const juce::String& name) const { return dir.getChildFile(name); }
    juce::File dir;
};

} // namespace hostrun
