// The lanes' undo histories as preset loads and Init fill them, Init itself, and the preset and
// bank names the project state carries.

#include "PresetFixture.h"

#include <cstring>
#include <functional>

using presettest::LaneHistories;
using presettest::normalisedValues;

namespace
{
// Finds id in one history entry by linear search. A missing id adds a non-fatal failure and
// returns 0, so the caller's comparison fails too instead of the test stopping.
float historyValue(const aytumbo::LaneSnapshot& entry, const char* id)
{
    for (const auto& v : entry)
        if (v.id == id) return float(v.value);
    ADD_FAILURE() << id << " missing from the entry";
    return 0.0f;
}
} // namespace

TEST_F(LaneHistories, ALoadAndAnInitEachPushOneEntryHoldingTheValuesBeforeThem)
{
    AyTumboProcessor p;
    p.setParam("s_tune", -5.0f);
    ASSERT_TRUE(p.saveLanePreset(1, "Crack"));
    p.setParam("s_tune", 7.0f);
    p.setParam("s_snap", 0.9f);
    const auto beforeLoad = p.laneSnapshot(1);

    ASSERT_TRUE(p.loadLanePreset(1, p.listLanePresets(1)[0]));
    ASSERT_EQ(p.library().laneHistories[1].size(), 1u);
    // The pushed entry holds the value from before the load (7), while the lane itself now has the
    // preset's -5.
    EXPECT_EQ(historyValue(p.library().laneHistories[1].back(), "s_tune"), 7.0f);
    EXPECT_EQ(p.library().laneHistories[1].back().size(), beforeLoad.size());
    EXPECT_EQ(presettest::realValue(p, "s_tune"), -5.0f);

    ASSERT_TRUE(p.library().laneHistories[0].empty());
    p.initLane(1);
    ASSERT_EQ(p.library().laneHistories[1].size(), 2u);
    // Init pushes the loaded values (-5) as its entry, and only lane 1's history grows.
    EXPECT_EQ(historyValue(p.library().laneHistories[1].back(), "s_tune"), -5.0f);
    for (int lane : {0, 2, 3, 4}) EXPECT_TRUE(p.library().laneHistories[lane].empty()) << lane;

    // Calls to initLane and pushLaneHistory with out-of-range lanes must leave lane 1's two
    // entries alone.
    p.initLane(-1);
    p.initLane(5);
    p.pushLaneHistory(5);
    EXPECT_EQ(p.library().laneHistories[1].size(), 2u);
}

TEST_F(LaneHistories, InitResetsTheLaneAndOnlyTheLane)
{
    for (int lane = 0; lane < 5; ++lane)
    {
        AyTumboProcessor fresh, p;
        // The seed depends on the lane, so each pass scrambles differently yet reproducibly. The
        // lane's mute is a global, set here to show that Init leaves it.
        juce::Random random(lane + 1);
        for (int other = 0; other < 5; ++other) presettest::scrambleLane(p, other, random);
        p.setParam(aytumbo::kLaneIds[lane].mute, 1.0f);
        std::vector<juce::Point<float>> gesture{{0.1f, 0.1f}, {0.9f, 0.5f}, {0.2f, 0.8f}};
        p.setMotionPath(lane, gesture);
        // (lane + 2) % 5 is a different lane on each pass; for example, lane 3 watches lane 0,
        // which Init must not touch.
        const auto neighbours = normalisedValues(p, (lane + 2) % 5);

        p.initLane(lane);
        EXPECT_EQ(normalisedValues(p, lane), normalisedValues(fresh, lane)) << lane;
        EXPECT_EQ(normalisedValues(p, (lane + 2) % 5), neighbours) << lane;
        EXPECT_EQ(presettest::normalised(p, aytumbo::kLaneIds[lane].mute), 1.0f) << lane; // global
        EXPECT_TRUE(p.motionPath(lane).empty()) << lane;
        EXPECT_EQ(p.lanePresetName(lane), "Init") << lane;
    }
}

TEST_F(LaneHistories, TheHistoryKeepsThe32NewestEntries)
{
    AyTumboProcessor p;
    for (int i = 0; i < 40; ++i)
    {
        // Entry i holds h_tune = i - 20, so the 40 pushes hold -20 to 19, and keeping the newest
        // 32 leaves -12 to 19.
        p.setParam("h_tune", float(i - 20));
        p.pushLaneHistory(4);
    }
    ASSERT_EQ(p.library().laneHistories[4].size(), 32u);
    EXPECT_EQ(historyValue(p.library().laneHistories[4].front(), "h_tune"), -12.0f); // push 8: 0..7 dropped
    EXPECT_EQ(historyValue(p.library().laneHistories[4].back(), "h_tune"), 19.0f);
}

TEST_F(LaneHistories, PresetAndBankNamesTravelWithTheProjectState)
{
    AyTumboProcessor p;
    // The bank is set with blanks and stored as "Live". The preset saved next goes into that bank,
    // so the restored processor finds exactly one preset there.
    ASSERT_TRUE(p.setBank(1, " Live "));
    ASSERT_TRUE(p.saveLanePreset(1, "Crack"));
    ASSERT_TRUE(p.loadLanePreset(1, p.listLanePresets(1)[0]));
    p.initLane(3);

    juce::MemoryBlock block;
    p.getStateInformation(block);
    AyTumboProcessor restored;
    restored.setStateInformation(block.getData(), int(block.getSize()));
    for (int lane = 0; lane < 5; ++lane)
    {
        EXPECT_EQ(restored.lanePresetName(lane), p.lanePresetName(lane)) << lane;
        EXPECT_EQ(restored.laneBankName(lane), p.laneBankName(lane)) << lane;
        EXPECT_EQ(restored.bankFolder(lane), p.bankFolder(lane)) << lane;
    }
    EXPECT_EQ(restored.lanePresetName(1), "Crack");
    EXPECT_EQ(restored.lanePresetName(3), "Init");
    EXPECT_EQ(restored.laneBankName(1), "Live");
    EXPECT_EQ(restored.listLanePresets(1).size(), 1);

    // A stored bank that would lead out of the lane's folder reads as the User bank.
    uint32_t count = 0;
    // The state is read as a 4-byte header word, a 4-byte text length and then that many bytes of
    // UTF-8 text, all in the machine's byte order.
    std::memcpy(&count, static_cast<const char*>(block.getData()) + 4, 4);
    const juce::String text =
        juce::String::fromUTF8(static_cast<const char*>(block.getData()) + 8, int(count))
            .replace("SNARE_BANK=\"Live\"", "SNARE_BANK=\"..\"");
    juce::MemoryBlock hostile;
    const auto utf8 = text.toStdString();
    const uint32_t magic = 0x21324356, size = uint32_t(utf8.size());
    hostile.append(&magic, 4);
    hostile.append(&size, 4);
    // The rebuilt block keeps the same header layout and adds one byte for the string's
    // terminating zero.
    hostile.append(utf8.data(), utf8.size() + 1);
    restored.setStateInformation(hostile.getData(), int(hostile.getSize()));
    EXPECT_EQ(restored.lanePresetName(1), "Crack"); // the document was taken
    // The rejected ".." bank reads as "", so bankFolder is the lane folder itself rather than its
    // parent.
    EXPECT_EQ(restored.laneBankName(1), "");
    EXPECT_EQ(restored.bankFolder(1), AyTumboProcessor::laneFolder(1));
}

TEST_F(LaneHistories, LoadsAndInitsReachTheHostAsOneGesturePerParameterAndTellTheEditorOnce)
{
    AyTumboProcessor p;
    ASSERT_TRUE(p.saveLanePreset(0, "Kick"));
    const juce::File preset = p.listLanePresets(0)[0];
    // This preset file names the SNARE lane, so loading it into lane 0 is refused.
    const juce::File wrong = presettest::writeText(home.getChildFile("w.atpreset"),
                                                   "<AYTUMBO_PRESET lane=\"SNARE\" version=\"1\"/>");
    int notified = 0;
    // Counts editor notices for each action. The count is reset before each case, and the callback
    // is unset at the end so the processor keeps no callback into this test's local.
    p.setEditorNotify([&notified] { ++notified; });

    const struct
    {
        const char* what;
        std::function<void()> action;
        int gestures, notices;
    } cases[] = {
        {"load", [&] { EXPECT_TRUE(p.loadLanePreset(0, preset)); }, 29, 1},
        {"Init", [&] { p.initLane(0); }, 29, 1},
        {"refused load", [&] { EXPECT_FALSE(p.loadLanePreset(0, wrong)); }, 0, 0},
        {"save", [&] { EXPECT_TRUE(p.saveLanePreset(0, "Kick 2")); }, 0, 0},
    };
    // 29 is BODY's lane size. A load or Init sends one begin, change and end per lane parameter
    // and one editor notice, while a refused load and a save send none.
    for (const auto& c : cases)
    {
        // The watch is attached only around the action, so its counts cover that action alone.
        presettest::HostWatch watch;
        p.addListener(&watch);
        notified = 0;
        c.action();
        p.removeListener(&watch);
        EXPECT_EQ(watch.begins, c.gestures) << c.what;
        EXPECT_EQ(watch.ends, c.gestures) << c.what;
        EXPECT_EQ(watch.changes, c.gestures) << c.what;
        EXPECT_LE(watch.maxOpen, 1) << c.what; // one gesture closed before the next opens
        EXPECT_EQ(notified, c.notices) << c.what;
    }
    p.setEditorNotify(nullptr);
}
