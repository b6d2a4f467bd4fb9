// The one way an object reaches the audio thread and leaves it: published by exchange, retired
// on replacement, freed only after both the wall clock and the rendered audio passed its age; and
// the retired list it waits in.

#include "plugin/PublishedObject.h"

#include <gtest/gtest.h>

namespace
{
struct Tracked
{
    explicit Tracked(int& liveCount) : live(liveCount) { ++live; }
    ~Tracked() { --live; }
    int& live;
};
} // namespace

TEST(RetiredList, FreesEachObjectOnlyOnceItIsOldEnough)
{
    int live = 0;
    RetiredList<Tracked> list;
    list.retire(std::make_unique<Tracked>(live), 1000);
    list.retire(std::make_unique<Tracked>(live), 1500); // replaced twice within a second
    list.retire(nullptr, 1600);                         // nothing to keep
    EXPECT_EQ(list.size(), 2u);

    list.freeOlderThan(61000, 60000);
    EXPECT_EQ(live, 2);
    list.freeOlderThan(61001, 60000);
    EXPECT_EQ(live, 1);
    list.freeOlderThan(61501, 60000);
    EXPECT_EQ(live, 0);

    // Across the millisecond counter's wrap.
    list.retire(std::make_unique<Tracked>(live), 0xFFFFFF00u);
    list.freeOlderThan(100, 15000);
    EXPECT_EQ(live, 1);
    list.freeOlderThan(15000, 15000);
    EXPECT_EQ(live, 0);

    list.retire(std::make_unique<Tracked>(live), 5);
    {
        RetiredList<Tracked> other;
        other.retire(std::make_unique<Tracked>(live), 5);
        EXPECT_EQ(live, 2);
    }
    EXPECT_EQ(live, 1); // destroying a list frees what it still holds
}

TEST(PublishedObject, AReplacedObjectLivesUntilWallClockAndRenderedAudioHaveBothPassed)
{
    int live = 0;
    RenderedAudioClock clock;
    RetiredList<Tracked> retired;
    PublishedObject<Tracked> published;
    EXPECT_EQ(published.read(), nullptr);

    published.publish(std::make_unique<Tracked>(live), retired, clock);
    const Tracked* first = published.read(); // what a voice would hold
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(published.owned(), first);
    EXPECT_EQ(retired.size(), 0u);

    clock.advance(480, 48000.0); // a 10 ms block: the retirement is stamped at 0.01 s
    published.publish(std::make_unique<Tracked>(live), retired, clock);
    ASSERT_NE(published.read(), nullptr);
    EXPECT_NE(published.read(), first);
    EXPECT_EQ(published.owned(), published.read());
    EXPECT_EQ(live, 2); // the voice still reads live memory
    EXPECT_EQ(retired.size(), 1u);

    // A voice reads for at most 1 s here; the longest block (1 s below) counts on top.
    const uint32_t wallPassed = juce::Time::getMillisecondCounter() + 60001;
    freeRetired(retired, wallPassed, 60000, clock, 1.0);
    EXPECT_EQ(live, 2) << "no audio rendered since: a stopped host must not free it";
    clock.advance(48000, 48000.0);
    clock.advance(48000, 48000.0); // 2 s rendered since: not more than 1 s + the 1 s block
    freeRetired(retired, wallPassed, 60000, clock, 1.0);
    EXPECT_EQ(live, 2);
    clock.advance(480, 48000.0);
    freeRetired(retired, juce::Time::getMillisecondCounter(), 60000, clock, 1.0);
    EXPECT_EQ(live, 2) << "enough audio, but not a minute of wall clock";
    freeRetired(retired, wallPassed, 60000, clock, 1.0);
    EXPECT_EQ(live, 1);
    EXPECT_EQ(retired.size(), 0u);

    // Withdrawing publishes null and retires the last object the same way.
    published.publish(nullptr, retired, clock);
    EXPECT_EQ(published.read(), nullptr);
    EXPECT_EQ(published.owned(), nullptr);
    EXPECT_EQ(live, 1);
    EXPECT_EQ(retired.size(), 1u);
}
