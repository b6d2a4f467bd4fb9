#pragma once

// Runs the built aytumbo-host on the built bundle (or any program) and reads what it prints.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <map>
#include <vector>
#include <string>

namespace hostrun
{

struct Result
{
    int exitCode = -1;
    std::string output; // stdout and stderr together
};

// Runs a program (looked up on PATH) with these arguments and waits for it. A child killed by a
// signal reports 128 + the signal number, as a shell does.
Result runProgram(const juce::StringArray& command);

// The bundle's shared library for this machine.
juce::File moduleFileOf(const juce::File& bundle);

// The "key: value" lines of an output (the first occurrence of each key).
std::map<std::string, std::string> keyValues(const std::string& output);

// The lines of an output that start with `prefix`.
juce::StringArray linesStartingWith(const std::string& output, const juce::String& prefix);

// The value of `name=` in a line of space-separated name=value fields, or "" when missing.
juce::String field(const juce::String& line, const juce::String& name);

// The first channel of a WAV file; empty when it cannot be read.
std::vector<float> readWavLeft(const juce::File& wav);

// Writes a host's project state for the plug-in: the instrument's own block as the component's
// state, the way JUCE's VST3 hosting keeps it (what `render --state-in` reads).
bool writeHostState(const juce::File& file, const juce::MemoryBlock& instrumentState);

// The instrument's own block inside a state file the host wrote; empty when there is none.
juce::MemoryBlock componentState(const juce::File& hostState);

// Writes a one-track MIDI file at 480 ticks per quarter note.
bool writeMidiFile(const juce::File& file, const juce::MidiMessageSequence& track);

// A fresh scratch folder, deleted with the object.
struct ScratchDir
{
    ScratchDir();
    ~ScratchDir();
    juce::File file(const juce::String& name) const { return dir.getChildFile(name); }
    juce::File dir;
};

// Each test program knows where the built host and bundle are (compile definitions of every
// test_<area>), the shared test library does not: these are defined here, in the programs.
#if defined(AYTUMBO_HOST_EXE) && defined(AYTUMBO_BUNDLE)
inline juce::File bundle()
{
    return juce::File(AYTUMBO_BUNDLE);
}

inline juce::File moduleFile()
{
    return moduleFileOf(bundle());
}

// Runs aytumbo-host with these arguments.
inline Result runHost(const juce::StringArray& args)
{
    juce::StringArray command{AYTUMBO_HOST_EXE};
    command.addArray(args);
    return runProgram(command);
}

// Runs aytumbo-host with these arguments on an X display of its own, a screen of `screen` (as
// xvfb-run's "-screen 0 WxHxD" takes it). xvfb-run -a can lose the race for a free display
// number to another one starting at the same moment; that is the display's failure, not the
// program's, and is tried again.
inline Result runHostOnOwnDisplay(const juce::String& screen, const juce::StringArray& args)
{
    juce::StringArray command{"xvfb-run", "-a", "-s", "-screen 0 " + screen, AYTUMBO_HOST_EXE};
    command.addArray(args);
    Result result;
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        result = runProgram(command);
        if (result.output.find("Xvfb failed to start") == std::string::npos) break;
    }
    return result;
}
#endif

} // namespace hostrun
