#pragma once

// Plays a plug-in in real time while its editor is shown, as a DAW does with its transport
// running: a thread of its own calls the plug-in's process once per block, paced by the clock,
// with a play head that plays from beat 0 at a fixed tempo. No audio device: the output is
// dropped.

#include "TransportPlayHead.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <thread>

namespace aytumbo::host
{

class LivePlayer
{
public:
    // Prepares `plugin` and starts playing it. Message thread.
    LivePlayer(juce::AudioPluginInstance& plugin, double sampleRate, int blockSize, double bpm);
    // Stops the thread, then releases the plug-in's resources and takes the play head away.
    ~LivePlayer();

    LivePlayer(const LivePlayer&) = delete;
    LivePlayer& operator=(const LivePlayer&) = delete;

private:
    void run();

    juce::AudioPluginInstance& plugin;
    double sampleRate;
    int blockSize;
    TransportPlayHead playHead; // used by the playing thread only, once it runs
    std::atomic<bool> quit{false};
    std::thread thread;
};

} // namespace aytumbo::host
