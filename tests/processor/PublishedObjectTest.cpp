// The one way an object reaches the audio thread and leaves it: published by exchange, retired
// on replacement, freed once it is old enough and no voice can read it; and the retired list it
// waits in.

#include "plugin/PublishedObject.h"

#include <gtest/gtest.h>

#include <vector>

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

// The audio thread's side of one block in which voice 0 ends up holding `held` (null: nothing).
struct Block
{
    VoiceHolds& holds;
    explicit Block(VoiceHolds& h) : holds(h) { holds.beginBlock(); }
    void end(const void* held)
    {
        holds.hold(0, held);
        holds.endBlock();
    }
};

TEST(PublishedObject, AReplacedObjectIsFreedAtItsAgeOnceNoVoiceHoldsItWhetherOrNotAudioRenders)
{
    int live = 0;
    VoiceHolds holds;
    RetiredList<Tracked> retired;
    PublishedObject<Tracked> published;
    EXPECT_EQ(published.read(), nullptr);
    const uint32_t early = juce::Time::getMillisecondCounter();
    const uint32_t aged = early + 60001;

    published.publish(std::make_unique<Tracked>(live), retired, holds);
    const Tracked* first = published.read();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(published.owned(), first);
    EXPECT_EQ(retired.size(), 0u);

    // A block starts, its voice picks up the first object, and the first is replaced before the
    // block ends: the holds the timer sees do not show the voice's pick-up yet.
    Block running(holds);
    published.publish(std::make_unique<Tracked>(live), retired, holds);
    EXPECT_NE(published.read(), first);
    EXPECT_EQ(published.owned(), published.read());
    freeRetired(retired, aged, 60000, holds);
    EXPECT_EQ(live, 2) << "the block that was running at the replacement may read it";
    running.end(first);
    freeRetired(retired, aged, 60000, holds);
    EXPECT_EQ(live, 2) << "a voice holds it";

    // The host stops rendering for longer than the age: the voice still holds it.
    freeRetired(retired, aged + 600000, 60000, holds);
    EXPECT_EQ(live, 2);
    Block(holds).end(nullptr); // the host resumes and the voice ends
    freeRetired(retired, early, 60000, holds);
    EXPECT_EQ(live, 2) << "nothing holds it, but it is not a minute old";
    freeRetired(retired, aged, 60000, holds);
    EXPECT_EQ(live, 1);
    EXPECT_EQ(retired.size(), 0u);

    // Replaced while no block runs and no voice holds it: freed at its age with no audio at all.
    published.publish(std::make_unique<Tracked>(live), retired, holds);
    EXPECT_EQ(retired.size(), 1u);
    freeRetired(retired, juce::Time::getMillisecondCounter() + 60001, 60000, holds);
    EXPECT_EQ(retired.size(), 0u);

    // Withdrawing publishes null and retires the last object the same way; a voice that holds it
    // keeps it until the voices are reset (prepare, releaseResources).
    Block(holds).end(published.read());
    published.publish(nullptr, retired, holds);
    EXPECT_EQ(published.read(), nullptr);
    EXPECT_EQ(published.owned(), nullptr);
    EXPECT_EQ(retired.size(), 1u);
    freeRetired(retired, juce::Time::getMillisecondCounter() + 60001, 60000, holds);
    EXPECT_EQ(retired.size(), 1u);
    holds.holdNothing();
    freeRetired(retired, juce::Time::getMillisecondCounter() + 60001, 60000, holds);
    EXPECT_EQ(retired.size(), 0u);
    EXPECT_EQ(live, 0);
}

TEST(PublishedObject, EntriesAreFreedOutOfOrderAndAVectorIsHeldByItsSamples)
{
    VoiceHolds holds;
    RetiredList<std::vector<float>> retired;
    PublishedObject<std::vector<float>> published;
    std::vector<const float*> data;
    for (int k = 0; k < 3; ++k)
    {
        published.publish(std::make_unique<std::vector<float>>(16, float(k)), retired, holds);
        data.push_back(published.owned()->data());
    }
    published.publish(nullptr, retired, holds);
    ASSERT_EQ(retired.size(), 3u);

    // A METAL voice holds the middle copy's first sample; the older and newer are freed.
    Block(holds).end(data[1]);
    freeRetired(retired, juce::Time::getMillisecondCounter() + 15001, 15000, holds);
    EXPECT_EQ(retired.size(), 1u);
    Block(holds).end(nullptr);
    freeRetired(retired, juce::Time::getMillisecondCounter() + 15001, 15000, holds);
    EXPECT_EQ(retired.size(), 0u);
}
