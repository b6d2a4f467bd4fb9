/*
 * Tests for the sequencer's Pattern: the defaults of a fresh pattern, the content of
 * defaultPattern against a table, and writeLane replacing or refusing one lane. The last two tests
 * cover the handoff between an editing thread and the audio copy. They share one pattern and one
 * juce::SpinLock between editPattern, copyPattern and refreshAudioPattern. refreshAudioPattern
 * returns false and leaves the audio copy as it was while the lock is held, and copies on a later
 * call. The threaded test runs all three calls at once and counts any copy that mixes two edits.
 */
#include "seq/Pattern.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace aytumbo::seq;

namespace
{
// Builds a step that is on; the defaults chance 100, pitch 0 and ratchet 1 match a fresh step's,
// so makeStep(c, v) differs from Step{} only in on, corner and velocity.
Step makeStep(int corner, int velocity, int chance = 100, int pitch = 0, int ratchet = 1)
{
    Step s;
    s.on = 1;
    s.corner = uint8_t(corner);
    s.velocity = uint8_t(velocity);
    s.chance = uint8_t(chance);
    s.pitch = int8_t(pitch);
    s.ratchet = uint8_t(ratchet);
    return s;
}
} // namespace

TEST(Pattern, FreshPatternHoldsTheDefaults)
{
    const Pattern p;
    EXPECT_EQ(p.swing, 0.0f);
    EXPECT_EQ(p.gate, 0.5f);
    for (const auto& lane : p.lanes)
    {
        EXPECT_EQ(lane.length, 16);
        EXPECT_EQ(lane.rate, 2);
        for (const auto& s : lane.steps)
        {
            EXPECT_EQ(s.on, 0);
            EXPECT_EQ(s.corner, 0);
            EXPECT_EQ(s.pitch, 0);
            EXPECT_EQ(s.velocity, 100);
            EXPECT_EQ(s.chance, 100);
            EXPECT_EQ(s.ratchet, 1);
        }
    }
}

TEST(Pattern, DefaultPatternMatchesItsTable)
{
    struct Row
    {
        int lane, index;
        Step step;
    };
    // Every step that is on; every other step must be a default, silent step.
    const Row on[] = {
        {0, 0, makeStep(1, 120)},        {0, 3, makeStep(1, 100)},
        {0, 6, makeStep(1, 100)},        {0, 8, makeStep(1, 100)},
        {0, 10, makeStep(1, 100)},       {0, 14, makeStep(1, 100)},
        {1, 4, makeStep(0, 100)},        {1, 12, makeStep(0, 100)},
        {1, 15, makeStep(0, 55, 60)},    {2, 0, makeStep(2, 90)},
        {2, 3, makeStep(2, 90)},         {2, 5, makeStep(3, 90, 100, 0, 2)},
        {3, 2, makeStep(0, 85)},         {3, 5, makeStep(0, 85)},
        {3, 8, makeStep(0, 85, 100, 5)}, {3, 11, makeStep(0, 85, 70)},
        {4, 0, makeStep(0, 105)},        {4, 4, makeStep(0, 105)},
        {4, 8, makeStep(0, 105)},        {4, 12, makeStep(0, 105)},
        {4, 2, makeStep(0, 80)},         {4, 6, makeStep(0, 80)},
        {4, 14, makeStep(0, 80)},        {4, 10, makeStep(3, 95)},
        {4, 7, makeStep(0, 50, 50)},     {4, 15, makeStep(0, 45, 60, 0, 2)},
    };
    const int lengths[kNumLanes] = {16, 16, 7, 12, 16};

    const Pattern p = defaultPattern();
    EXPECT_EQ(p.swing, 0.0f);
    EXPECT_EQ(p.gate, 0.5f);
    for (int lane = 0; lane < kNumLanes; ++lane)
    {
        EXPECT_EQ(p.lanes[lane].length, lengths[lane]) << "lane " << lane;
        EXPECT_EQ(p.lanes[lane].rate, 2) << "lane " << lane;
        for (int i = 0; i < kMaxSteps; ++i)
        {
            // Step{} stays expected unless a row names this lane and index; no position appears
            // twice in the table.
            Step expected;
            for (const auto& r : on)
                if (r.lane == lane && r.index == i) expected = r.step;
            EXPECT_EQ(p.lanes[lane].steps[i], expected) << "lane " << lane << " step " << i;
        }
    }
}

TEST(Pattern, WriteLaneReplacesOneLaneWhole)
{
    Pattern p = defaultPattern();
    // Every step of lane 3 is made non-default, so the later check that steps 5 onward equal
    // Step{} shows that writeLane clears past the written length.
    for (auto& s : p.lanes[3].steps) s = makeStep(4, 7, 9, -3, 3); // leftovers that must go
    const Pattern before = p;

    std::vector<Step> steps;
    // Five steps whose fields all differ (corners 0 to 4, pitches -2 to 2, ratchets 1 to 4), so a
    // dropped or shifted field shows.
    for (int i = 0; i < 5; ++i) steps.push_back(makeStep(i % 5, 10 + i, 50 + i, i - 2, 1 + i % 4));
    ASSERT_TRUE(writeLane(p, 3, steps, 4));

    EXPECT_EQ(p.lanes[3].length, 5);
    EXPECT_EQ(p.lanes[3].rate, 4);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(p.lanes[3].steps[i], steps[size_t(i)]) << i;
    for (int i = 5; i < kMaxSteps; ++i) EXPECT_EQ(p.lanes[3].steps[i], Step{}) << i;
    for (int lane : {0, 1, 2, 4}) EXPECT_EQ(p.lanes[lane], before.lanes[lane]) << lane;
}

TEST(Pattern, WriteLaneRefusesWhatItCannotHold)
{
    const Pattern before = defaultPattern();
    const std::vector<Step> one(1, makeStep(1, 90));
    const std::vector<Step> none;
    const std::vector<Step> tooMany(33, makeStep(1, 90));
    struct Case
    {
        int lane;
        const std::vector<Step>* steps;
    };
    // Lanes -1 and 5 lie outside 0 to kNumLanes - 1, and an empty vector and 33 steps are outside
    // 1 to 32; each case must return false and leave the pattern unchanged.
    for (const Case c : {Case{-1, &one}, Case{5, &one}, Case{0, &none}, Case{0, &tooMany}})
    {
        Pattern p = before;
        EXPECT_FALSE(writeLane(p, c.lane, *c.steps, 2));
        EXPECT_EQ(p, before);
    }

    Pattern p = before;
    // 32 steps is the most accepted, and rate 9 is accepted but stored as 4.
    ASSERT_TRUE(writeLane(p, 1, std::vector<Step>(32, makeStep(2, 64)), 9));
    EXPECT_EQ(p.lanes[1].length, 32);
    EXPECT_EQ(p.lanes[1].rate, 4) << "rate clamped to 0..4";
}

TEST(Pattern, BlockDuringAnEditPlaysThePreviousPatternAndTheNextOneTheEdit)
{
    Pattern shared = defaultPattern();
    juce::SpinLock lock;
    Pattern audio; // starts as a fresh pattern, as the processor's copy does

    ASSERT_TRUE(refreshAudioPattern(shared, lock, audio));
    EXPECT_EQ(audio, shared);

    // Holding the lock stands in for an edit under way, so refreshAudioPattern must return false
    // and keep the previous pattern.
    lock.enter(); // an edit in progress on the message thread
    shared.lanes[0].steps[1].on = 1;
    const Pattern previous = audio;
    EXPECT_FALSE(refreshAudioPattern(shared, lock, audio));
    EXPECT_EQ(audio, previous);
    lock.exit();

    EXPECT_TRUE(refreshAudioPattern(shared, lock, audio));
    EXPECT_EQ(audio, shared);
}

// Every edit writes one number k into every field it touches, slowly and with a yield in the
// middle, so a copy taken outside the lock would mix two values of k.
TEST(Pattern, ReadersNeverSeeAHalfEditedPattern)
{
    Pattern shared;
    juce::SpinLock lock;
    std::atomic<bool> done{false};

    // A copy is consistent when every step's velocity and chance equal step 0's velocity v and
    // lane 4's length is v % 32 + 1; for example, k = 130 gives v = 4 and length 5.
    auto consistent = [](const Pattern& p)
    {
        const uint8_t v = p.lanes[0].steps[0].velocity;
        if (p.lanes[4].length != int(v % 32) + 1) return false;
        for (const auto& lane : p.lanes)
            for (const auto& s : lane.steps)
                if (s.velocity != v || s.chance != v) return false;
        return true;
    };
    auto fill = [](Pattern& p, int k)
    {
        const auto v = uint8_t(k % 127 + 1);
        for (int lane = 0; lane < kNumLanes; ++lane)
        {
            for (auto& s : p.lanes[lane].steps) s.velocity = v;
            // The yield between a lane's velocities and its chances widens the window in which an
            // unlocked copy would mix old and new values.
            if (lane == 2) std::this_thread::yield();
            for (auto& s : p.lanes[lane].steps) s.chance = v;
        }
        p.lanes[4].length = v % 32 + 1;
    };
    fill(shared, 0);

    // The editor goes on until the audio side has taken some copies during its edits: on a busy
    // machine 4000 edits can pass before the audio side's single tries ever find the lock free.
    std::atomic<long> copiedByAudio{0};
    int lastEdit = 0;
    std::thread editor(
        [&]
        {
            // At least 4000 edits run, and more until the audio side has copied 10 times, so its
            // consistency checks cover real copies.
            for (int k = 1; k <= 4000 || copiedByAudio.load() < 10; ++k)
            {
                editPattern(shared, lock, [&](Pattern& p) { fill(p, k); });
                // lastEdit is read only after join, which orders this write before the final
                // check.
                lastEdit = k;
            }
            done = true;
        });

    long badAudio = 0, badCopies = 0;
    std::thread viewer(
        [&]
        {
            while (!done)
                if (!consistent(copyPattern(shared, lock))) ++badCopies;
        });

    Pattern audio = copyPattern(shared, lock);
    while (!done)
    {
        if (refreshAudioPattern(shared, lock, audio)) ++copiedByAudio;
        if (!consistent(audio)) ++badAudio;
    }
    editor.join();
    viewer.join();

    EXPECT_EQ(badAudio, 0);
    EXPECT_EQ(badCopies, 0);
    EXPECT_GE(copiedByAudio.load(), 10);
    ASSERT_TRUE(refreshAudioPattern(shared, lock, audio));
    // After both joins no edit holds the lock, so this refresh must succeed and show the last
    // edit's value lastEdit % 127 + 1.
    EXPECT_EQ(audio.lanes[0].steps[0].velocity, lastEdit % 127 + 1);
}
