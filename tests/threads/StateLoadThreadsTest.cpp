// A host thread saves the project while the message thread loads whole states (and kits): every
// save must be exactly the save of one of the two states, never a mix of the old and the new one.
// The two risky interleavings are forced through the processor's step probe: a whole load between
// a save's copy of the parameters and its content, and a whole save while a load has replaced the
// parameters but not yet the content. Then both sides run freely, again and again, for whatever
// else can interleave; under ThreadSanitizer every unguarded access between them is reported too.
//
// AYTUMBO_LOAD_SAVE_SECONDS sets how long each free loop runs (1.5 s by default); the count of
// saves that match neither state is printed.

#include "plugin/AyTumboProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

// The processor's friend: sets its step probe while no other thread saves or loads.
struct StateStepProbeAccess
{
    using Step = AyTumboProcessor::StateStep;
    static void set(AyTumboProcessor& proc, std::function<void(Step)> probe)
    {
        proc.stateStepProbe = std::move(probe);
    }
};

namespace
{
using aytumbo::LaneSample;
using aytumbo::seq::Pattern;
using Step = StateStepProbeAccess::Step;

double loopSeconds()
{
    const char* text = std::getenv("AYTUMBO_LOAD_SAVE_SECONDS");
    const double seconds = text != nullptr ? std::atof(text) : 0.0;
    return seconds > 0.0 ? seconds : 1.5;
}

std::vector<float> tone(double hz, double seconds, double rate = 48000.0)
{
    std::vector<float> x(size_t(seconds * rate));
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double t = double(i) / rate;
        x[i] = float(std::exp(-3.0 * t) *
                     (std::sin(2.0 * M_PI * hz * t) + 0.4 * std::sin(2.0 * M_PI * 2.76 * hz * t)));
    }
    return x;
}

std::unique_ptr<LaneSample> sample(double hz)
{
    auto s = std::make_unique<LaneSample>();
    s->sampleRate = 48000.0;
    for (float x : tone(hz, 0.2)) s->samples.push_back(std::round(x * 0.9f * 32767.0f) / 32767.0f);
    return s;
}

// A full state: three lane samples, a loaded METAL sound (mutated in `variant` 0), MACHINE wave
// frames, a pattern, names and parameters, all different between the two variants.
void makeState(AyTumboProcessor& proc, int variant)
{
    for (int slot = 0; slot < 3; ++slot)
        proc.installSample(slot, sample(200.0 + 150.0 * slot + 37.0 * variant),
                           "s" + juce::String(slot + 3 * variant));
    ASSERT_TRUE(
        proc.loadSound(tone(300.0 + 110.0 * variant, 0.8), 48000.0, "bell" + juce::String(variant), {}));
    if (variant == 0) proc.mutateYours(1, 0.8f);
    std::vector<float> frames(size_t(4 + 3 * variant) * 128);
    for (size_t i = 0; i < frames.size(); ++i) frames[i] = float(std::sin(0.05 * double(i) * (1 + variant)));
    proc.installWaveFileFrames(frames, int(frames.size() / 128), "frames" + juce::String(variant), "/f.wav",
                               110.0 * (1 + variant));
    proc.editPattern(
        [variant](Pattern& p)
        {
            for (auto& lane : p.lanes)
            {
                lane.length = 8 + 8 * variant;
                for (int s = 0; s < aytumbo::seq::kMaxSteps; ++s)
                    lane.steps[s].on = (s + variant) % 3 == 0 ? 1 : 0;
            }
        });
    proc.setMotionPath(variant, {{0.1f, 0.2f}, {0.8f, 0.5f}, {0.3f, 0.9f}});
    proc.setParam("bpm", variant == 0 ? 96.0f : 150.0f);
    proc.setParam("decay", variant == 0 ? 0.4f : 2.0f);
    proc.setParam("b_x", variant == 0 ? 0.2f : 0.7f);
    proc.library().nameGeneratedKit("Kit " + juce::String(variant), false);
}

juce::MemoryBlock save(AyTumboProcessor& proc)
{
    juce::MemoryBlock block;
    proc.getStateInformation(block);
    return block;
}

bool isOneOf(const juce::MemoryBlock& block, const juce::MemoryBlock (&expected)[2])
{
    return block == expected[0] || block == expected[1];
}

// A wait for the other thread's step: a deadlock ends the run with a message instead of a hang.
void awaitOrAbort(juce::WaitableEvent& event, const char* what)
{
    if (event.wait(60000)) return;
    std::fprintf(stderr, "no %s within a minute: the save and the load deadlocked\n", what);
    std::abort();
}

// A host thread's save stops right after its copy of the live parameters; the message thread runs
// `load` whole; then the save goes on. The save made.
template <typename Load>
juce::MemoryBlock saveAcrossAWholeLoad(AyTumboProcessor& proc, Load&& load)
{
    juce::WaitableEvent copied, loaded;
    bool paused = false; // host thread only: the save stops once, not again when it copies anew
    StateStepProbeAccess::set(proc,
                              [&](Step step)
                              {
                                  if (step != Step::saveCopiedParams || paused) return;
                                  paused = true;
                                  copied.signal();
                                  awaitOrAbort(loaded, "whole load");
                              });
    juce::MemoryBlock block;
    std::thread host([&] { block = save(proc); });
    awaitOrAbort(copied, "parameter copy of the save");
    load();
    loaded.signal();
    host.join();
    StateStepProbeAccess::set(proc, {});
    return block;
}

// The message thread's `load` stops right after it replaced the parameters, before it installs the
// content; a host thread saves whole meanwhile; then the load goes on. The save made (empty when
// the load never stopped).
template <typename Load>
juce::MemoryBlock saveInsideALoad(AyTumboProcessor& proc, Load&& load)
{
    juce::MemoryBlock block;
    bool saved = false; // message thread only
    StateStepProbeAccess::set(proc,
                              [&](Step step)
                              {
                                  if (step != Step::loadReplacedParams || saved) return;
                                  saved = true;
                                  juce::WaitableEvent done;
                                  std::thread host(
                                      [&]
                                      {
                                          block = save(proc);
                                          done.signal();
                                      });
                                  awaitOrAbort(done, "whole save");
                                  host.join();
                              });
    load();
    StateStepProbeAccess::set(proc, {});
    return block;
}

// load(k) installs the state or kit of `expected[k % 2]`. Each of the two is loaded over the other
// while a save is paused at each of the two steps.
template <typename Load>
void saveAtEachStepOfALoad(AyTumboProcessor& proc, const juce::MemoryBlock (&expected)[2], Load&& load)
{
    for (long v = 0; v < 2; ++v)
    {
        SCOPED_TRACE("loading " + std::to_string(1 - v) + " over " + std::to_string(v));
        load(v);
        EXPECT_TRUE(isOneOf(saveAcrossAWholeLoad(proc, [&] { load(1 - v); }), expected))
            << "a whole load ran between a save's copy of the parameters and its content";
        load(v);
        EXPECT_TRUE(isOneOf(saveInsideALoad(proc, [&] { load(1 - v); }), expected))
            << "a save ran while a load had replaced the parameters but not the content";
    }
}

struct LoopResult
{
    long saves = 0, loads = 0, incomplete = 0;
};

// The message thread runs load(k) for k = 0, 1, 2, ... while a host thread saves; every save must
// equal one of `expected`.
template <typename Load>
LoopResult loadWhileSaving(AyTumboProcessor& proc, const juce::MemoryBlock (&expected)[2], Load&& load)
{
    LoopResult result;
    std::atomic<bool> stop{false};
    std::atomic<long> saves{0}, incomplete{0};
    std::thread host(
        [&]
        {
            while (!stop.load())
            {
                if (!isOneOf(save(proc), expected)) incomplete.fetch_add(1);
                saves.fetch_add(1);
            }
        });

    const auto start = std::chrono::steady_clock::now();
    const auto until = start + std::chrono::duration<double>(loopSeconds());
    // On until both threads have done enough to count (a sanitizer slows them), for at most a minute.
    while (std::chrono::steady_clock::now() < until ||
           ((saves.load() < 20 || result.loads < 20) &&
            std::chrono::steady_clock::now() < start + std::chrono::seconds(60)))
        load(result.loads++);
    stop.store(true);
    host.join();
    result.saves = saves.load();
    result.incomplete = incomplete.load();
    return result;
}
} // namespace

TEST(StateLoadThreads, ASaveDuringAStateOrKitLoadHoldsTheWholeOldOrTheWholeNewState)
{
    AyTumboProcessor proc;
    proc.prepareToPlay(48000.0, 512);

    juce::MemoryBlock states[2];
    for (int v = 0; v < 2; ++v)
    {
        makeState(proc, v);
        proc.runMaintenance(); // frames waiting for their buffer are published
        states[v] = save(proc);
    }
    ASSERT_FALSE(states[0] == states[1]);
    // A state loaded on its own saves exactly as it was saved.
    for (const auto& state : states)
    {
        proc.setStateInformation(state.getData(), int(state.getSize()));
        EXPECT_TRUE(save(proc) == state);
    }

    const auto loadState = [&](long k)
    {
        const auto& s = states[k % 2];
        proc.setStateInformation(s.getData(), int(s.getSize()));
    };
    saveAtEachStepOfALoad(proc, states, loadState);
    const auto stateRun = loadWhileSaving(proc, states, loadState);
    std::printf("state loads: %ld saves, %ld loads, %ld incomplete saves\n", stateRun.saves, stateRun.loads,
                stateRun.incomplete);
    EXPECT_GE(stateRun.saves, 20);
    EXPECT_EQ(stateRun.incomplete, 0);

    // Two kits saved from the two states; each saves as itself once loaded.
    juce::File kits[2];
    juce::MemoryBlock kitStates[2];
    for (int v = 0; v < 2; ++v)
    {
        proc.setStateInformation(states[v].getData(), int(states[v].getSize()));
        ASSERT_TRUE(proc.saveKit("Thread kit " + juce::String(v)));
        kits[v] = AyTumboProcessor::kitsFolder().getChildFile("Thread kit " + juce::String(v) + ".atkit");
        ASSERT_TRUE(proc.loadKit(kits[v]));
        kitStates[v] = save(proc);
    }
    const auto loadKit = [&](long k) { proc.loadKit(kits[k % 2]); };
    saveAtEachStepOfALoad(proc, kitStates, loadKit);
    const auto kitsRun = loadWhileSaving(proc, kitStates, loadKit);
    std::printf("kit loads: %ld saves, %ld loads, %ld incomplete saves\n", kitsRun.saves, kitsRun.loads,
                kitsRun.incomplete);
    EXPECT_GE(kitsRun.saves, 20);
    EXPECT_EQ(kitsRun.incomplete, 0);
}
