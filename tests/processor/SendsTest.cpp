// The lanes' sends into the shared effects, and the tail the host is told about.

#include "common/ProcessorHarness.h"
#include "common/Signal.h"

#include <gtest/gtest.h>

using testproc::ProcessorHarness;

TEST(Sends, AllSendsAtZeroLeaveTheOutputUntouchedWhateverTheEffects)
{
    ProcessorHarness plain, wild;
    for (const char* id :
         {"chorus_depth", "tape_feedback", "delay_feedback", "reverb_decay", "reverb_shimmer"})
        wild.set(id, 1.0f);
    wild.set("delay_time", 0.0f);
    const std::vector<testproc::Note> notes = {{0, 36}, {100, 50}, {200, 62}, {300, 74}, {400, 90}};
    const auto a = plain.render(48000, notes);
    const auto b = wild.render(48000, notes);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
}

TEST(Sends, ADelaySendEchoesTheLaneOnItsBeat)
{
    // Delay 1/4 at 120 BPM: the echo of a hat comes 24000 samples after it.
    ProcessorHarness h;
    h.set("h_send_delay", 1.0f);
    h.set("delay_time", 8.0f);
    h.set("delay_spread", 0.0f);
    h.set("h_decay", 0.01f);
    h.processor().prepareToPlay(h.sampleRate, h.blockSize); // the send starts at its level
    const auto r = h.render(36000, {{1000, 90}});
    const double dry = testsig::peak(r.left, 1000, 3000);
    const double echo = testsig::peak(r.left, 25000, 27000);
    EXPECT_GT(echo, 0.2 * dry);
    EXPECT_LT(testsig::peak(r.left, 8000, 24990), 0.02 * dry);
}

TEST(Sends, AMutedLanesSendsAreSilentToo)
{
    ProcessorHarness h;
    h.set("h_send_reverb", 1.0f);
    h.set("h_mute", 1.0f);
    h.processor().prepareToPlay(h.sampleRate, h.blockSize);
    const auto r = h.render(48000, {{0, 90}});
    EXPECT_EQ(testsig::peak(r.left), 0.0);
    EXPECT_EQ(testsig::peak(r.right), 0.0);
}

TEST(Sends, ASendChangeGlidesWithAThreeMillisecondTimeConstant)
{
    // The delay at 1/32 and 120 BPM returns the send exactly 3000 samples later, with no feedback:
    // the wet part of the output, divided by the lane's dry signal 3000 samples earlier, is the
    // send level itself.
    auto render = [](float sendNow)
    {
        ProcessorHarness h;
        h.set("h_decay", 3.0f);
        h.set("h_choke", 1.0f);
        h.set("delay_time", 0.0f);
        h.set("delay_feedback", 0.0f);
        h.set("delay_spread", 0.0f);
        h.set("delay_return", 1.0f);
        h.set("h_level", 0.2f); // well below the output limiter, which would bend the comparison
        h.render(4800, {{0, 90}});
        h.set("h_send_delay", sendNow);
        return h.render(9600);
    };
    const auto dry = render(0.0f);
    const auto mixed = render(1.0f);
    auto levelAt = [&](double ms)
    {
        const size_t at = size_t(ms * 48.0), half = 12;
        double wet = 0.0, lane = 0.0;
        for (size_t i = at - half; i < at + half; ++i)
        {
            wet += std::pow(double(mixed.left[i + 3000]) - double(dry.left[i + 3000]), 2.0);
            lane += std::pow(double(dry.left[i]), 2.0);
        }
        return std::sqrt(wet / lane);
    };
    // Short windows over noise scatter by a few percent, so the settled level is an average.
    double settled = 0.0;
    for (double ms = 20.0; ms < 60.0; ms += 2.0) settled += levelAt(ms) / 20.0;
    EXPECT_NEAR(settled, 1.0, 0.05);
    EXPECT_NEAR(levelAt(3.0), 1.0 - std::exp(-1.0), 0.06);
    EXPECT_NEAR(levelAt(6.0), 1.0 - std::exp(-2.0), 0.06);
    EXPECT_LT(levelAt(0.5), 0.2);
}

TEST(Tail, SixBeforeAnyBlockThenTheEffectsEstimate)
{
    ProcessorHarness h;
    EXPECT_EQ(h.processor().getTailLengthSeconds(), 6.0);
    h.render(512);
    EXPECT_NEAR(h.processor().getTailLengthSeconds(), 8.53, 0.01);

    h.set("delay_time", 8.0f);     // 1/4 at 120 BPM
    h.set("delay_feedback", 1.0f); // loop gain 0.9
    h.set("delay_spread", 0.0f);
    h.render(512);
    EXPECT_NEAR(h.processor().getTailLengthSeconds(), 56.6, 0.1);

    h.set("bpm", 40.0f);
    h.set("delay_time", 9.0f); // 1/2 at 40 BPM: far past the limit
    h.render(512);
    EXPECT_EQ(h.processor().getTailLengthSeconds(), 120.0);
}
