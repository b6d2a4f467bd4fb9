/*
 * Owns the playing thread for its whole life: the constructor prepares the plug-in and then starts
 * the thread, and the destructor stops and joins it before releasing resources, so process is
 * never called on an unprepared or released plug-in.
 */
#include "LivePlayer.h"

#include <chrono>

namespace aytumbo::host
{

LivePlayer::LivePlayer(juce::AudioPluginInstance& p, double rate, int block, double bpm)
    : plugin(p), sampleRate(rate), blockSize(block), playHead(rate, bpm, true)
{
    plugin.setPlayHead(&playHead);
    plugin.enableAllBuses();
    plugin.setRateAndBufferSizeDetails(sampleRate, blockSize);
    plugin.prepareToPlay(sampleRate, blockSize);
    // Started last, once every member `run` reads is set.
    thread = std::thread([this] { run(); });
}

LivePlayer::~LivePlayer()
{
    // The flag is read once per block, so the join waits for at most one process call and one
    // block's sleep.
    quit.store(true);
    thread.join();
    plugin.releaseResources();
    plugin.setPlayHead(nullptr);
}

void LivePlayer::run()
{
    // At least one channel, and enough for the larger of the input and output counts, so the
    // plug-in can work in place.
    const int channels = juce::jmax(1, plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer(channels, blockSize);
    juce::MidiBuffer midi;
    // For example, 512 samples at 48000 Hz is about 10.67 ms.
    const auto blockTime = std::chrono::duration<double>(blockSize / sampleRate);
    auto due = std::chrono::steady_clock::now();
    while (!quit.load())
    {
        buffer.clear();
        midi.clear();
        plugin.processBlock(buffer, midi);
        playHead.advance(blockSize);
        // Paced by the clock, not by the time a block takes, so the song keeps real time.
        due += std::chrono::duration_cast<std::chrono::steady_clock::duration>(blockTime);
        std::this_thread::sleep_until(due);
    }
}

} // namespace aytumbo::host
