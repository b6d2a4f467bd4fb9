#pragma once

// Drives an AyTumboProcessor the way a host does: prepare, then blocks of audio with MIDI at
// sample offsets, collecting the stereo output.

#include "plugin/AyTumboProcessor.h"

#include <memory>
#include <vector>

namespace testproc
{

struct Note
{
    long sample;     // absolute sample position in the render
    int note;        // MIDI note number
    int channel = 1; // 1..16
    int velocity = 127;
    bool on = true;
};

struct Render
{
    std::vector<float> left, right;
};

class ProcessorHarness
{
public:
    explicit ProcessorHarness(double sampleRate = 48000.0, int blockSize = 512);

    AyTumboProcessor& processor() { return *proc; }

    // Gives the processor a host play head: playing from `startBeat` at `bpm`, advancing with the
    // rendered samples (position = start + samples x bpm / 60 / rate). Stopped after stopHost().
    void playHost(double bpm, double startBeat = 0.0);
    void stopHost();

    // Sets a parameter by identifier to a real value, as a host's automation would (through the
    // normalised value, notifying listeners).
    void set(const char* id, float realValue);

    // Renders `samples` samples in blocks of blockSize (or in the given block sizes, cycled),
    // delivering the notes whose sample falls in each block at their offsets.
    Render render(long samples, const std::vector<Note>& notes = {}, std::vector<int> blockSizes = {});

    // The same with a mono output buffer (one channel).
    std::vector<float> renderMono(long samples, const std::vector<Note>& notes = {});

    double sampleRate;
    int blockSize;

private:
    struct PlayHead : juce::AudioPlayHead
    {
        bool playing = false;
        double bpm = 120.0, startBeat = 0.0, rate = 48000.0;
        long samples = 0;
        juce::Optional<PositionInfo> getPosition() const override;
    };

    PlayHead playHead;
    std::unique_ptr<AyTumboProcessor> proc;
};

} // namespace testproc
