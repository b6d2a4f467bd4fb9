/*
 * Checks ParamCache, which reads parameter values from the processor's tree by identifier text for
 * the audio thread. One writer thread cycles values while four readers read through the cache, and
 * every read must be a written value or the default, with each identifier held in one slot. Other
 * tests require that reads after warm-up and first look-ups make no heap allocation, that equal
 * text at two addresses reads alike, that unknown identifiers take no slot, and that non-finite
 * raw values come back in range.
 */
#include "common/AllocCounter.h"
#include "plugin/AyTumboProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
// Values the writer cycles through; every read must return one of them (or the default).
constexpr float kWritten[] = {0.125f, 0.25f, 0.5f, 0.75f};

// A torn or garbage read would land outside this small set, so exact equality is the check.
bool wasWritten(float v, float defaultValue)
{
    if (v == defaultValue) return true;
    for (float w : kWritten)
        if (v == w) return true;
    return false;
}
} // namespace

TEST(ParamCache, ConcurrentReadersSeeOnlyWrittenValuesAndOneSlotPerIdentifier)
{
    AyTumboProcessor processor;
    auto& tree = processor.getParameterTree();
    ParamCache cache(tree);

    // Identifiers read by every thread: the lanes' tables, as the processor uses them.
    std::vector<const char*> ids;
    for (const auto& lane : aytumbo::kLaneIds)
        for (const char* id : {lane.envSustain, lane.sends[0], lane.sends[3], lane.level, lane.velocity})
            ids.push_back(id);

    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::thread writer(
        [&]
        {
            // Keeps rewriting every identifier until stop is set, so writes overlap the readers
            // for their whole run.
            for (int round = 0; !stop.load(); ++round)
                for (const char* id : ids) tree.getParameter(id)->setValueNotifyingHost(kWritten[round % 4]);
        });

    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back(
            [&]
            {
                for (int i = 0; i < 20000; ++i)
                    for (const char* id : ids)
                        if (!wasWritten(cache.value(id), cache.ref(id)->defaultValue)) ++bad;
            });
    // Readers are joined before stop is set, so the writer is running throughout every read.
    for (auto& r : readers) r.join();
    stop = true;
    writer.join();

    EXPECT_EQ(bad.load(), 0);
    // Concurrent first look-ups of one identifier must share one slot rather than each claiming
    // its own.
    for (const char* id : ids) EXPECT_EQ(cache.slotsHolding(id), 1) << id;
}

TEST(ParamCache, NoAllocationOnceWarm)
{
    AyTumboProcessor processor;
    ParamCache cache(processor.getParameterTree());
    // Warms the cache with each lane's identifier, so the counted loop below only repeats
    // look-ups.
    for (const auto& lane : aytumbo::kLaneIds) cache.value(lane.envAttack);

    testalloc::ScopedAllocationCounter counter;
    float sum = 0.0f;
    for (int i = 0; i < 1000; ++i)
        for (const auto& lane : aytumbo::kLaneIds) sum += cache.value(lane.envAttack);
    EXPECT_EQ(counter.count(), 0);
    // A sum of 0 shows each envAttack read its default of 0.
    EXPECT_EQ(sum, 0.0f);
}

TEST(ParamCache, TheFirstLookUpOfAnIdentifierDoesNotAllocate)
{
    // The audio thread meets some identifiers for the first time deep into a session (a lane's
    // first note, an effect first switched on).
    AyTumboProcessor processor;
    ParamCache cache(processor.getParameterTree());
    static const char unknown[] = "no_such_parameter";

    testalloc::ScopedAllocationCounter counter;
    for (const auto& lane : aytumbo::kLaneIds)
        EXPECT_EQ(cache.value(lane.envSustain), cache.ref(lane.envSustain)->defaultValue);
    // The unknown identifier is also looked up inside the counted region.
    EXPECT_EQ(cache.ref(unknown), nullptr);
    EXPECT_EQ(counter.count(), 0);
}

TEST(ParamCache, SameTextAtTwoAddressesReadsTheSameValue)
{
    AyTumboProcessor processor;
    ParamCache cache(processor.getParameterTree());
    static const char first[] = "bpm";
    static const char second[] = "bpm";
    ASSERT_NE(static_cast<const void*>(first), static_cast<const void*>(second));
    // Both arrays read bpm's default of 120, so the cache matches by text, not by pointer.
    EXPECT_EQ(cache.value(first), 120.0f);
    EXPECT_EQ(cache.value(second), 120.0f);
}

TEST(ParamCache, UnknownIdentifierReadsZeroAndTakesNoSlot)
{
    AyTumboProcessor processor;
    ParamCache cache(processor.getParameterTree());
    static const char unknown[] = "no_such_parameter";
    EXPECT_EQ(cache.ref(unknown), nullptr);
    EXPECT_EQ(cache.slotsHolding(unknown), 0);
}

TEST(ParamCache, NonFiniteOrOutOfRangeRawValuesReadBackSafe)
{
    // A host's automation reaches the raw value unchecked; the sound code must never see it.
    AyTumboProcessor processor;
    auto& tree = processor.getParameterTree();
    ParamCache cache(tree);
    // Writes go straight to the raw atomic, bypassing the parameter's own range handling.
    auto* raw = tree.getRawParameterValue("b_decay");

    raw->store(std::nanf(""));
    // NaN reads as 0.5, and the two infinities read as 1 and 0, the ends of the range.
    EXPECT_EQ(cache.value("b_decay"), 0.5f);
    raw->store(INFINITY);
    EXPECT_EQ(cache.value("b_decay"), 1.0f);
    raw->store(-INFINITY);
    EXPECT_EQ(cache.value("b_decay"), 0.0f);
    raw->store(0.25f);
    EXPECT_EQ(cache.value("b_decay"), 0.25f);
}
