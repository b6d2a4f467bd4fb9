// The processor plays its own pattern from the host's transport or its clock, and moves the dots.

#include "common/ProcessorHarness.h"
#include "common/Signal.h"

#include <gtest/gtest.h>

using testproc::Note;
using testproc::ProcessorHarness;

namespace
{
// Solo BODY; the prepare makes the other lanes silent from the first sample (no 5 ms ramp).
void soloBody(ProcessorHarness& h)
{
    h.set("b_solo", 1.0f);
    h.processor().prepareToPlay(h.sampleRate, h.blockSize);
}

constexpr long kStep = 6000; // one sixteenth at 120 BPM and 48 kHz

// The default pattern's BODY steps (corner A, velocity 120 on the first, 100 after).
std::vector<Note> defaultKicks(long bars)
{
    std::vector<Note> notes;
    for (long bar = 0; bar < bars; ++bar)
        for (int step : {0, 3, 6, 8, 10, 14})
        {
            const long at = (bar * 16 + step) * kStep;
            const int velocity = step == 0 ? 120 : 100;
            notes.push_back({at, 36, 2, velocity, true});
            notes.push_back({at + kStep / 2, 36, 2, 0, false});
        }
    return notes;
}

struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    int begins = 0, ends = 0;
    void parameterValueChanged(int, float) override {}
    void parameterGestureChanged(int, bool starting) override { (starting ? begins : ends)++; }
};
} // namespace

TEST(Sequencer, TheDefaultPatternPlaysOnItsExactSamplesFromTheHost)
{
    ProcessorHarness played, byHand;
    for (auto* h : {&played, &byHand}) soloBody(*h);
    played.playHost(120.0);
    const auto a = played.render(2 * 16 * kStep, {}, {512, 1000, 77});
    const auto b = byHand.render(2 * 16 * kStep, defaultKicks(2));
    ASSERT_GT(testsig::peak(a.left), 0.1);
    for (size_t i = 0; i < a.left.size(); ++i) ASSERT_EQ(a.left[i], b.left[i]) << "sample " << i;
    EXPECT_TRUE(played.processor().isPlaying());
}

TEST(Sequencer, TheInternalClockStartsAtBeatZeroAndStoppingSilencesTheSteps)
{
    ProcessorHarness clock, byHand;
    for (auto* h : {&clock, &byHand}) soloBody(*h);
    clock.render(3000); // the clock is off: nothing plays
    EXPECT_FALSE(clock.processor().isPlaying());
    EXPECT_EQ(clock.processor().currentStep(0), -1);

    clock.processor().setClockRunning(true);
    const auto a = clock.render(16 * kStep);
    const auto b = byHand.render(16 * kStep, defaultKicks(1));
    ASSERT_GT(testsig::peak(a.left), 0.1);
    for (size_t i = 0; i < a.left.size(); ++i) ASSERT_EQ(a.left[i], b.left[i]) << "sample " << i;
    EXPECT_TRUE(clock.processor().isPlaying());
    EXPECT_GE(clock.processor().currentStep(0), 0);

    clock.processor().setClockRunning(false);
    clock.render(512);
    EXPECT_FALSE(clock.processor().isPlaying());
    for (int lane = 0; lane < 5; ++lane) EXPECT_EQ(clock.processor().currentStep(lane), -1);
}

TEST(Sequencer, ACornerZeroStepSoundsWhereTheDotIs)
{
    // The dot on corner B: a step at the dot sounds like a note on corner B's channel.
    ProcessorHarness played, byHand;
    for (auto* h : {&played, &byHand})
    {
        h->set("b_x", 1.0f);
        h->set("b_y", 0.0f);
        soloBody(*h);
    }
    played.processor().editPattern(
        [](aytumbo::seq::Pattern& p)
        {
            p.lanes[0] = aytumbo::seq::LanePattern{};
            p.lanes[0].steps[0] = {1, 0, 0, 100, 100, 1};
        });
    played.playHost(120.0);
    const auto a = played.render(kStep * 4);
    const auto b = byHand.render(kStep * 4, {{0, 36, 3, 100, true}, {kStep / 2, 36, 3, 0, false}});
    ASSERT_GT(testsig::peak(a.left), 0.1);
    for (size_t i = 0; i < a.left.size(); ++i) ASSERT_EQ(a.left[i], b.left[i]) << "sample " << i;
}

TEST(Motion, DotsKeepMovingWhileStoppedAtTheCurrentTempo)
{
    ProcessorHarness h;
    h.set("m_motion", 1.0f);      // Circle
    h.set("m_motion_rate", 2.0f); // one bar
    h.set("m_motion_depth", 1.0f);
    h.set("m_x", 0.5f);
    h.set("m_y", 0.5f);
    auto& proc = h.processor();

    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    h.render(512);
    EXPECT_TRUE(proc.laneDot(2, x0, y0));
    h.render(24000); // a quarter of the bar at 120 BPM
    proc.laneDot(2, x1, y1);
    EXPECT_GT(std::hypot(x1 - x0, y1 - y0), 0.3f);

    // A whole bar later the dot is back where it was.
    h.render(96000);
    float x2 = 0, y2 = 0;
    proc.laneDot(2, x2, y2);
    EXPECT_NEAR(x2, x1, 1e-3);
    EXPECT_NEAR(y2, y1, 1e-3);

    // Lanes without motion keep their parameter dot.
    float bx = -1, by = -1;
    EXPECT_FALSE(proc.laneDot(0, bx, by));
    EXPECT_EQ(bx, 0.0f);
    EXPECT_EQ(by, 0.0f);
}

TEST(Motion, ARecordedGestureBecomesTheLanesPath)
{
    ProcessorHarness h;
    auto& proc = h.processor();
    EXPECT_TRUE(proc.motionPath(4).empty());

    GestureCounter gestures;
    auto* motion = proc.getParameterTree().getParameter("h_motion");
    motion->addListener(&gestures);
    proc.setMotionPath(4, {{0.0f, 0.0f}, {1.0f, 1.0f}});
    motion->removeListener(&gestures);

    const auto path = proc.motionPath(4);
    ASSERT_EQ(path.size(), 64u);
    EXPECT_FLOAT_EQ(path[0].x, 0.0f);
    EXPECT_NEAR(path[32].x, 0.5f, 1e-6);
    EXPECT_EQ(proc.paramValue("h_motion"), 11.0f);
    EXPECT_EQ(proc.paramValue("h_motion_depth"), 1.0f);
    EXPECT_EQ(gestures.begins, 1);
    EXPECT_EQ(gestures.ends, 1);

    // The dot follows the path; a gesture of fewer than two points or bad values changes nothing.
    h.render(4800);
    float x = 0, y = 0;
    EXPECT_TRUE(proc.laneDot(4, x, y));
    proc.setMotionPath(4, {{0.3f, 0.3f}});
    proc.setMotionPath(7, {{0.3f, 0.3f}, {0.4f, 0.4f}});
    EXPECT_EQ(proc.motionPath(4), path);
    proc.setMotionPath(3, {{std::nanf(""), 0.5f}, {2.0f, -1.0f}, {0.5f, 0.5f}});
    for (const auto& p : proc.motionPath(3))
    {
        EXPECT_TRUE(p.x >= 0.0f && p.x <= 1.0f);
        EXPECT_TRUE(p.y >= 0.0f && p.y <= 1.0f);
    }
}
