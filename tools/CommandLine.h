#pragma once

// The host's command line: `info BUNDLE`, `render BUNDLE --out FILE --seconds S [options]`,
// `stress BUNDLE [options]`, `snapshot BUNDLE --out FILE.png [options]` and
// `texts BUNDLE [--type ID=TEXT]...`.

#include <juce_core/juce_core.h>

#include <cstdint>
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

struct StressOptions
{
    std::uint32_t seed = 1;      // every decision of the run follows from it
    double seconds = 10.0;       // audio played under random host behaviour, > 0
    double sampleRate = 48000.0; // the first prepare's rate; later prepares pick 44.1, 48, 96 or 192 kHz
    // Not in the usage text: makes the run fail on purpose, to show that its checks catch a fault.
    // "nan" puts a NaN into one output block, "plugin-alloc" makes the plug-in allocate inside a
    // block, "host-alloc" allocates there on the host's side (which must not count), "silence"
    // blanks the output during the sound checks.
    juce::String debugInject;
};

struct SnapshotOptions
{
    juce::File out;     // PNG written with what the screen shows of the editor
    double scale = 0.0; // > 0: the window is resized to this multiple of the panel's size
    juce::File stateIn; // host state block loaded before the editor opens, or none
    bool play = false;  // the transport runs (120 bpm from beat 0) while the editor is shown
    juce::File then;    // a second PNG, kThenMilliseconds or more after the first, or none

    static constexpr int kThenMilliseconds = 400;
};

struct TextsOptions
{
    // Parameter identifier (numeric VST3 id or the plug-in's string id) and a text typed into it.
    std::vector<std::pair<juce::String, juce::String>> typed;
};

struct Command
{
    enum class Kind
    {
        help,
        info,
        render,
        stress,
        snapshot,
        texts
    };

    Kind kind = Kind::help;
    juce::File bundle;
    RenderOptions render;
    StressOptions stress;
    SnapshotOptions snapshot;
    TextsOptions texts;
};

// Parses the arguments after the program name. Returns false and sets `error` on bad input.
bool parseCommandLine(const juce::StringArray& args, Command& command, juce::String& error);

juce::String usageText();

} // namespace aytumbo::host
