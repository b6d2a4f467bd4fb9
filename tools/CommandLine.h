#pragma once

// The host's command line: `info BUNDLE` and `render BUNDLE --out FILE --seconds S [options]`.

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace aytumbo::host
{

struct RenderOptions
{
    juce::File out;       // 32-bit float WAV written after rendering
    double seconds = 0.0; // rendered length, > 0
    double sampleRate = 48000.0;
    int blockSize = 512; // samples per process call; the last block may be shorter
    double bpm = 120.0;  // tempo the play head reports
    bool play = false;   // play head reports a running transport from beat 0
    juce::File midi;     // standard MIDI file whose notes are fed in, or none
    juce::File stateIn;  // host state block loaded before rendering, or none
    juce::File stateOut; // host state block saved after rendering, or none
    bool trace = false;  // print the play head per block and every MIDI event delivered
    // Parameter identifier (numeric VST3 id or the plug-in's string id) and normalised value 0..1.
    std::vector<std::pair<juce::String, float>> params;
};

struct Command
{
    enum class Kind
    {
        help,
        info,
        render
    };

    Kind kind = Kind::help;
    juce::File bundle;
    RenderOptions render;
};

// Parses the arguments after the program name. Returns false and sets `error` on bad input.
bool parseCommandLine(const juce::StringArray& args, Command& command, juce::String& error);

juce::String usageText();

} // namespace aytumbo::host
