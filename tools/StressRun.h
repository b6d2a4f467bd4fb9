#pragma once

// One stress run: the message thread's sequence of a demanding host's steps (prepares, state
// saves and loads, parameter moves, transport changes) around blocks played on an audio thread,
// with the checks of every block and the sound check after every reset. StressRun.cpp holds the
// run and its blocks, SoundCheck.cpp the sound check.

#include "AudioThread.h"
#include "CommandLine.h"
#include "HostBehaviour.h"
#include "OutputCheck.h"
#include "StressPlayHead.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>
#include <vector>

namespace aytumbo::host
{

// Every member belongs to the message thread, except while a block plays: then the audio thread
// uses the plug-in, `midi`, `automation` and the play head, and the message thread waits.
class StressRun
{
public:
    // `instance` is loaded, not yet prepared, and outlives the run. Message thread.
    StressRun(juce::AudioPluginInstance& instance, const StressOptions& options);

    // Plays, checks and prints the report; returns the process exit code.
    int run();

private:
    void prepare(double rate, int blockSize);
    void randomHostEvents(double blockSeconds);
    void randomBlock();
    void saveState();
    void loadState();
    void checkSoundReturns(const juce::String& reason);
    // Renders until the output has been quiet long enough; false when it never is. `lastPeak`:
    // the last block's peak.
    bool settle(float& lastPeak);
    float renderFor(double seconds);
    // Plays one block with the pending `midi` and `automation`; returns its peak.
    float playBlock(int numSamples);
    void fail(const juce::String& why) { failures.addIfNotAlreadyThere(why); }
    // Prints what was done and found; true when every check passed.
    bool report() const;

    juce::AudioPluginInstance& plugin;
    const StressOptions& options;
    HostBehaviour behaviour;
    StressPlayHead playHead;
    AudioThread audioThread;
    OutputCheck output;
    std::vector<juce::AudioProcessorParameter*> parameters; // the automatable ones
    std::vector<juce::MemoryBlock> savedStates;             // [0]: the state of a fresh instance
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;                                                    // the next block's events
    std::vector<std::pair<juce::AudioProcessorParameter*, float>> automation; // the next block's values
    int outputChannels;
    bool inSoundCheck = false;
    double sampleRate = 48000.0;
    int preparedSize = 512;

    // What was done and found.
    juce::int64 renderedSamples = 0, blocks = 0;
    double playedSeconds = 0.0, checkSeconds = 0.0;
    long notes = 0, automationValues = 0, hostileValues = 0, knobTurns = 0, transportChanges = 0;
    long prepares = 0, saves = 0, loads = 0, resets = 0, resetsWithSound = 0;
    long pluginAllocations = 0, hostAllocations = 0, loaderAllocations = 0;
    juce::String firstAllocationBlock;
    juce::StringArray failures;
};

} // namespace aytumbo::host
