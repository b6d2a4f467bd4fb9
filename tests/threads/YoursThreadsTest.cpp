// METAL playing through its loaded sound on the audio thread while the message thread replaces the
// sound, mutates and undoes the material, loads states that hold a sound and runs the timer's
// maintenance. Under ThreadSanitizer every unguarded access is reported, under AddressSanitizer
// any read of a freed playable copy; in every build the audio stays finite.

#include "plugin/AyTumboProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
// A decaying tone of `hz`, `seconds` long at 48 kHz.
std::vector<float> tone(double hz, double seconds)
{
    std::vector<float> x(size_t(seconds * 48000.0));
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double t = double(i) / 48000.0;
        x[i] = float(std::exp(-2.0 * t) * (std::sin(2.0 * M_PI * hz * t) + 0.5 * std::sin(2.0 * M_PI * 2.7 * hz * t)));
    }
    return x;
}
} // namespace

TEST(YoursThreads, SoundsReplacedAndMutatedWhileMetalPlaysThroughThem)
{
    AyTumboProcessor proc;
    proc.prepareToPlay(48000.0, 256);
    for (const char* id : {"mat_a", "mat_b", "mat_c", "mat_d"}) proc.setParam(id, 5.0f);
    proc.setParam("through", 1.0f);
    proc.setParam("dry", 0.7f);
    ASSERT_TRUE(proc.loadSound(tone(300.0, 1.0), 48000.0, "first", {}));
    juce::MemoryBlock withSound;
    proc.getStateInformation(withSound);

    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0}, badSamples{0};
    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, 256);
            juce::MidiBuffer midi;
            for (long b = 0; !stop.load(); ++b)
            {
                midi.clear();
                if (b % 3 == 0) midi.addEvent(juce::MidiMessage::noteOn(1 + int(b % 5), 72 + int(b % 12), 1.0f), int(b % 256));
                proc.processBlock(buffer, midi);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 256; ++i)
                        if (!std::isfinite(buffer.getSample(c, i))) badSamples.fetch_add(1);
                blocks.fetch_add(1);
            }
        });

    // Two seconds, then on until the audio thread has played enough blocks to count (a loaded
    // machine or a sanitizer slows it down), for at most a minute.
    const auto start = std::chrono::steady_clock::now();
    const auto goOn = [&]
    {
        const auto now = std::chrono::steady_clock::now();
        return now < start + std::chrono::seconds(2) ||
               (blocks.load() <= 100 && now < start + std::chrono::seconds(60));
    };
    for (int round = 0; goOn(); ++round)
    {
        switch (round % 6)
        {
        case 0: proc.loadSound(tone(200.0 + 10.0 * (round % 30), 0.5 + 0.1 * (round % 10)), 48000.0, "next", {}); break;
        case 1: proc.randomizeLane(3, 1.0f); break;
        case 2: proc.undoLane(3); break;
        case 3: proc.mutateYours(round % 7, 0.8f); break;
        case 4: proc.setStateInformation(withSound.getData(), int(withSound.getSize())); break;
        default: proc.forgetSound(); break;
        }
        proc.setParam("source", 1.0f);
        proc.runMaintenance();
    }
    stop.store(true);
    audio.join();
    EXPECT_GT(blocks.load(), 100);
    EXPECT_EQ(badSamples.load(), 0);
}
