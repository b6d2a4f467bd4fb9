#pragma once

#include "plugin/LaneIds.h"
#include "plugin/ParamCache.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

// The instrument's processor: the one object a host creates through the VST3 wrapper. It owns the
// parameter tree, every sound unit, the pattern, the motion state and all work buffers.
//
// Threads: construction, destruction, the timer and editor actions run on the message thread;
// prepareToPlay on a host thread while processing is stopped; processBlock on the audio thread.
// Content shared between the message thread, host threads and the timer is guarded by
// `contentLock`, which the audio thread never takes.
class AyTumboProcessor : public juce::AudioProcessor, private juce::Timer
{
public:
    AyTumboProcessor();
    ~AyTumboProcessor() override;

    const juce::String getName() const override { return "Ay Tumbo"; }
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return tailSeconds.load(); }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return "Init"; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    // The current raw value of a parameter, from any thread. `id` must be a literal (or come from
    // the LaneIds tables): reads are keyed by its address.
    float paramValue(const char* id) noexcept { return paramCache.value(id); }

    // The editor's refresh call-back: set by the panel when it opens, cleared when it closes.
    // The processor calls it on the thread that made a change the editor must show.
    void setEditorNotify(std::function<void()> fn);
    void notifyEditor();

    juce::AudioProcessorValueTreeState& getParameterTree() noexcept { return parameters; }
    juce::MidiKeyboardState& getKeyboardState() noexcept { return keyboardState; }

private:
    void timerCallback() override;

    // ---- host-facing
    juce::MidiKeyboardState keyboardState;
    std::function<void()> editorNotify;
    juce::AudioProcessorValueTreeState parameters;

    // ---- transport and names
    double tempo = 120.0; // beats per minute of the current block
    juce::String lanePresetNames[aytumbo::kNumLanes];
    juce::String kitName;
    juce::String laneBankNames[aytumbo::kNumLanes];

    // ---- tables and shared state
    double sampleRate = 48000.0;
    ParamCache paramCache;
    std::atomic<double> tailSeconds{6.0}; // effect tail estimate for the host

    // Guards names, samples, sounds, retired lists and editorNotify against the message thread,
    // host threads and the timer. Never taken on the audio thread.
    juce::CriticalSection contentLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AyTumboProcessor)
};
