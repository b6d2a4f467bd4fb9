// One processor used by a host's threads at once: the host saves (and now and then loads) the
// state on one, the editor edits the pattern, the motion paths and parameters on another (and runs
// the processor's maintenance there, as its timer would, and loads MACHINE wave frames), and the
// audio thread plays on a third.
// Under ThreadSanitizer every unguarded access between them is reported; in every build the audio
// stays finite and every saved state holds a pattern exactly as one edit left it.

#include "plugin/AyTumboProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace
{

using aytumbo::seq::Pattern;

// Every run lasts kRunTime, then goes on until each thread has done enough work to count (a
// loaded machine or a sanitizer slows them down), for at most kLongestRun.
constexpr auto kRunTime = std::chrono::seconds(3), kLongestRun = std::chrono::seconds(60);
constexpr double kRate = 48000.0;
constexpr int kPrepared = 512;
constexpr int kNotes[] = {36, 50, 62, 74, 86}; // one note on each lane

// Every edit leaves all five lanes alike, marked with the edit's number: a saved pattern whose
// lanes differ was torn apart by a save during an edit.
void markPattern(Pattern& p, int mark)
{
    for (auto& lane : p.lanes)
    {
        lane = {};
        lane.length = 1 + mark % 32;
        lane.rate = mark % 5;
        for (int s = 0; s < aytumbo::seq::kMaxSteps; ++s)
        {
            lane.steps[s].on = (s + mark) % 3 == 0 ? 1 : 0;
            lane.steps[s].velocity = uint8_t(1 + (mark + s) % 127);
        }
    }
}

bool lanesAlike(const Pattern& p)
{
    for (const auto& lane : p.lanes)
        if (!(lane == p.lanes[0])) return false;
    return true;
}

// The audio thread's block sizes: mostly up to the prepared size, sometimes one sample, now and
// then longer than prepared (the processor grows its buffers for it).
int blockSize(long block)
{
    if (block % 211 == 0) return kPrepared * 3 + int(block % 1000);
    if (block % 7 == 0) return 1;
    return 1 + int((block * 389) % kPrepared);
}

} // namespace

TEST(Threads, StateSavesEditsAndAudioRunTogether)
{
    AyTumboProcessor proc;
    proc.prepareToPlay(kRate, kPrepared);
    proc.editPattern([](Pattern& p) { markPattern(p, 0); });

    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0}, badSamples{0}, saves{0}, loads{0}, edits{0};
    std::vector<juce::MemoryBlock> kept; // a sample of the saves, checked after the run

    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, 4 * kPrepared + 1000);
            juce::MidiBuffer midi;
            for (long b = 0; !stop.load(); ++b)
            {
                const int n = blockSize(b);
                juce::AudioBuffer<float> view(buffer.getArrayOfWritePointers(), 2, n);
                midi.clear();
                if (b % 3 == 0)
                    midi.addEvent(juce::MidiMessage::noteOn(1 + int(b % 16), kNotes[b % 5], juce::uint8(100)),
                                  int(b % n));
                if (b % 101 == 0) midi.addEvent(juce::MidiMessage::allNotesOff(1), 0);
                proc.processBlock(view, midi);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < n; ++i)
                        if (!std::isfinite(view.getSample(ch, i))) ++badSamples;
                ++blocks;
            }
        });

    std::thread host(
        [&]
        {
            juce::MemoryBlock first;
            proc.getStateInformation(first);
            for (long i = 1; !stop.load(); ++i)
            {
                juce::MemoryBlock state;
                proc.getStateInformation(state);
                ++saves;
                if (i % 16 == 0) kept.push_back(state);
                if (i % 8 == 0)
                {
                    // A project loaded while playing: an earlier save or the first one.
                    const auto& again = kept.empty() || i % 24 == 0 ? first : kept[size_t(i) % kept.size()];
                    proc.setStateInformation(again.getData(), int(again.getSize()));
                    ++loads;
                }
            }
        });

    // Two sets of MACHINE frames the editor loads in turn: 8 and 3 frames of different levels.
    const std::vector<float> frameSets[2] = {std::vector<float>(8 * 128, 0.5f),
                                             std::vector<float>(3 * 128, -0.25f)};

    std::thread editor(
        [&]
        {
            for (int i = 1; !stop.load(); ++i)
            {
                if (i % 16 == 0)
                {
                    const auto& frames = frameSets[(i / 16) % 2];
                    proc.installWaveFileFrames(frames, int(frames.size() / 128), "f", "/f.wav", 0.0);
                }
                proc.editPattern([i](Pattern& p) { markPattern(p, i); });
                const float t = float(i % 100) / 100.0f;
                proc.setMotionPath(i % 5, {{t, 0.0f}, {1.0f - t, 0.5f}, {0.5f, 1.0f - t}});
                proc.setParam(aytumbo::kLaneIds[i % 5].x, t);
                proc.setParam("decay", 0.1f + 3.0f * t);
                proc.setParam("wave", float(i % 40));
                proc.setParam("bpm", 60.0f + float(i % 140));
                proc.setClockRunning(i % 50 < 40);
                proc.runMaintenance(); // the timer's work: the Yours material follows "wave"
                ++edits;
            }
        });

    const auto enough = [&]
    { return blocks.load() > 100 && saves.load() > 10 && loads.load() > 1 && edits.load() > 100; };
    const auto started = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(kRunTime);
    while (!enough() && std::chrono::steady_clock::now() < started + kLongestRun)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    stop = true;
    audio.join();
    host.join();
    editor.join();

    EXPECT_GT(blocks.load(), 100);
    EXPECT_GT(saves.load(), 10);
    EXPECT_GT(loads.load(), 1);
    EXPECT_GT(edits.load(), 100);
    EXPECT_EQ(badSamples.load(), 0);

    ASSERT_FALSE(kept.empty());
    for (const auto& state : kept)
    {
        AyTumboProcessor reader;
        reader.setStateInformation(state.getData(), int(state.getSize()));
        EXPECT_TRUE(lanesAlike(reader.copyPattern()));
    }
}
