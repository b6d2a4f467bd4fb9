// A replaced sample outlives every voice that may read it: the timer frees it a minute after its
// replacement once no voice holds it, whether or not the host renders audio.

#include "common/AllocCounter.h"
#include "common/ProcessorHarness.h"
#include "common/Signal.h"
#include "library/samples/LaneSampleFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace aytumbo;
using testproc::ProcessorHarness;

namespace
{
constexpr double kRate = 48000.0;

std::unique_ptr<LaneSample> sineSample(double hz, double seconds)
{
    auto s = std::make_unique<LaneSample>();
    s->sampleRate = kRate;
    s->samples.resize(size_t(seconds * kRate));
    for (size_t i = 0; i < s->samples.size(); ++i)
        s->samples[i] = float(0.9 * std::sin(2.0 * M_PI * hz * double(i) / kRate));
    return s;
}

uint32_t now()
{
    return juce::Time::getMillisecondCounter();
}
} // namespace

TEST(RetiredSamples, AVoiceKeepsPlayingTheSampleItStartedAfterAReplacement)
{
    ProcessorHarness h(kRate, 512);
    auto& proc = h.processor();
    proc.installSample(1, sineSample(1000.0, 1.0), "first");
    h.set("s_source", 2.0f);
    h.set("s_length", 4.0f);
    h.render(4800, {{0, 48}});

    proc.installSample(1, sineSample(3000.0, 1.0), "second");
    EXPECT_EQ(proc.retiredSampleCount(), 1u);
    EXPECT_EQ(proc.laneSampleName(1), "second");
    const auto out = h.render(8192);
    EXPECT_NEAR(testsig::spectralPeak(out.left, 0, 8192, kRate), 1000.0, 10.0);

    // The next note plays the new sample.
    const auto next = h.render(8192 + 48000, {{48000, 48}});
    EXPECT_NEAR(testsig::spectralPeak(next.left, 48000, 8192, kRate, 2000.0), 3000.0, 30.0);
}

TEST(RetiredSamples, AreFreedAMinuteAfterTheirReplacementWhenNoAudioRenders)
{
    // A host that stopped rendering while the user goes on loading: 60 replacements, and the
    // timer's maintenance a minute later frees every one (none was ever played).
    ProcessorHarness h(kRate, 4096);
    auto& proc = h.processor();
    for (int k = 0; k <= 60; ++k) proc.installSample(k % kSampleSlots, sineSample(500.0 + k, 0.1), "k");
    ASSERT_EQ(proc.retiredSampleCount(), 60u - 2u); // the last three stay installed
    const uint32_t t = now();
    proc.runMaintenance(); // the timer's own tick: far too early
    proc.freeRetiredSamples(t + 1000);
    EXPECT_EQ(proc.retiredSampleCount(), 58u) << "not a minute yet";
    proc.freeRetiredSamples(t + 61000);
    EXPECT_EQ(proc.retiredSampleCount(), 0u);
}

TEST(RetiredSamples, AVoiceStillPlayingAReplacedSampleWhenAStalledHostResumesReadsLiveMemory)
{
    // Run under AddressSanitizer to see a use after free. A 3 s sample plays, is replaced, and
    // the host then renders nothing for longer than the retirement age; the timer runs meanwhile.
    ProcessorHarness h(kRate, 512);
    auto& proc = h.processor();
    proc.installSample(1, sineSample(1000.0, 3.0), "long");
    h.set("s_source", 2.0f);
    h.set("s_length", 10.0f); // no decay: the voice plays to the sample's end
    h.render(4800, {{0, 48}});
    proc.installSample(1, sineSample(3000.0, 1.0), "next");
    ASSERT_EQ(proc.retiredSampleCount(), 1u);

    const uint32_t t = now();
    proc.freeRetiredSamples(t + 61000);
    proc.freeRetiredSamples(t + 600000);
    EXPECT_EQ(proc.retiredSampleCount(), 1u) << "the playing voice holds it";

    // The host resumes: the voice plays on through the replaced sample.
    const auto out = h.render(48000);
    EXPECT_NEAR(testsig::spectralPeak(out.left, 0, 8192, kRate), 1000.0, 10.0);
    EXPECT_NEAR(testsig::spectralPeak(out.left, 48000 - 8192, 8192, kRate), 1000.0, 10.0);
    EXPECT_GT(testsig::peak(out.left, 48000 - 4800, 48000), 0.1);
    proc.freeRetiredSamples(t + 600000);
    EXPECT_EQ(proc.retiredSampleCount(), 1u);

    h.render(long(2.0 * kRate)); // past the sample's end: the voice lets go
    proc.freeRetiredSamples(t + 600000);
    EXPECT_EQ(proc.retiredSampleCount(), 0u);
}

TEST(RetiredSamples, AHostsReleaseLetsGoOfEverySampleItsVoicesHeld)
{
    ProcessorHarness h(kRate, 512);
    auto& proc = h.processor();
    proc.installSample(0, sineSample(200.0, 3.0), "a");
    h.set("b_source", 2.0f);
    h.render(4800, {{0, 36}});
    proc.installSample(0, nullptr, {});
    proc.freeRetiredSamples(now() + 61000);
    ASSERT_EQ(proc.retiredSampleCount(), 1u);
    proc.releaseResources();
    proc.freeRetiredSamples(now() + 61000);
    EXPECT_EQ(proc.retiredSampleCount(), 0u);
}

TEST(RetiredSamples, SamplesReplacedWhileLowNotesPlayAreNeverReadAfterTheyAreFreed)
{
    // Run under the sanitizer build to see a use after free. The audio thread plays every sample
    // lane at its lowest pitch (a 1 s sample lasts 32 s) while this thread replaces the samples
    // every 16 blocks of audio (85 ms of sound: many replacements fall within a voice's life
    // whatever the two threads' speeds) and frees with the wall clock pushed past its delay, so
    // only what the voices hold keeps a sample alive.
    ProcessorHarness h(kRate, 256);
    auto& proc = h.processor();
    for (const char* id : {"b_source", "s_source", "h_source"}) h.set(id, 2.0f);
    for (const char* id : {"b_tune", "s_tune", "h_tune"}) h.set(id, -24.0f);
    h.set("b_decay", 1.0f);
    h.set("s_length", 4.0f);
    h.set("h_decay", 3.0f);
    h.set("h_choke", 1.0f);
    for (int slot = 0; slot < kSampleSlots; ++slot) proc.installSample(slot, sineSample(400.0, 1.0), "start");
    h.render(256, {{0, 12}, {0, 48}, {0, 84}}); // warm the parameter cache

    std::atomic<bool> stop{false};
    std::atomic<long> allocations{0}, blocks{0};
    std::atomic<bool> finite{true};
    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, 256);
            juce::MidiBuffer midi;
            midi.ensureSize(1024);
            testalloc::ScopedAllocationCounter counter;
            while (!stop.load())
            {
                midi.clear();
                const int k = int(blocks.load() % 8);
                midi.addEvent(juce::MidiMessage::noteOn(1, 0, 0.9f), k * 31);
                midi.addEvent(juce::MidiMessage::noteOn(1, 48, 0.9f), k * 17);
                midi.addEvent(juce::MidiMessage::noteOn(1, 84, 0.9f), k * 7);
                proc.processBlock(buffer, midi);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 256; ++i)
                        if (!std::isfinite(buffer.getSample(ch, i))) finite.store(false);
                ++blocks;
            }
            allocations.store(counter.count());
        });

    const uint32_t t = now();
    // 1.5 s, then on until enough replacements to count (a loaded machine or a sanitizer slows
    // both threads), for at most a minute.
    const double start = juce::Time::getMillisecondCounterHiRes();
    int replaced = 0;
    size_t mostRetired = 0;
    const auto goOn = [&]
    {
        const double ms = juce::Time::getMillisecondCounterHiRes() - start;
        return ms < 1500.0 || (replaced <= 100 && ms < 60000.0);
    };
    while (goOn())
    {
        proc.installSample(replaced % kSampleSlots, sineSample(300.0 + replaced % 50, 1.0), "next");
        ++replaced;
        mostRetired = std::max(mostRetired, proc.retiredSampleCount());
        proc.freeRetiredSamples(t + 120000);
        const long next = blocks.load() + 16;
        while (blocks.load() < next && goOn()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    stop.store(true);
    audio.join();

    EXPECT_GT(replaced, 100);
    EXPECT_GT(blocks.load(), 100);
    EXPECT_GE(mostRetired, 1u);                   // samples the voices held were kept
    EXPECT_LT(mostRetired, size_t(replaced) / 2); // the others were freed while audio ran
    EXPECT_TRUE(finite.load());
    EXPECT_EQ(allocations.load(), 0);
}
