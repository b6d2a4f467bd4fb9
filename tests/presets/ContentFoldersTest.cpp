// Which parameter belongs to which lane, where content lives and how banks are named and listed.

#include "PresetFixture.h"

#include "library/presets/PresetBanks.h"

using presettest::ContentFolders;

// Ids with no lane come back as -1 and lane ids as 0 to 4. The table also expects 3 for ids that
// no other lane claims in lower case, such as "x", "level", "B_decay" and "Shimmer". So the
// matching is case-sensitive, and "shimmer" and "Shimmer" land in different lanes.
TEST(LaneOfParam, GlobalsBelongToNoLaneAndPrefixesPickTheLane)
{
    const struct
    {
        const char* id;
        int lane;
    } cases[] = {
        {"b_mute", -1},        {"x_solo", -1},       {"b_send_chorus", -1}, {"x_send_reverb", -1},
        {"bpm", -1},           {"swing", -1},        {"gate", -1},          {"grind", -1},
        {"grind_tone", -1},    {"chorus_rate", -1},  {"tape_drive", -1},    {"delay_time", -1},
        {"reverb_size", -1},   {"b_decay", 0},       {"growl", 0},          {"growl_type", 0},
        {"b_env_a", 0},        {"s_tune", 1},        {"s_room", 1},         {"m_wave", 2},
        {"space", 2},          {"space_size", 2},    {"shimmer", 2},        {"h_decay", 4},
        {"h_motion_depth", 4}, {"mat_a", 3},         {"x", 3},              {"level", 3},
        {"velocity", 3},       {"x_motion", 3},      {"ring_hz", 3},        {"B_decay", 3},
        {"gate_time", 3},      {"Shimmer", 3},
    };
    for (const auto& c : cases) EXPECT_EQ(AyTumboProcessor::laneOfParam(c.id), c.lane) << c.id;
}

TEST(LaneOfParam, TheParameterSetSplitsIntoLanesOfTheirSizes)
{
    AyTumboProcessor p;
    // These are the per-lane counts, 148 in all, so adding or moving a lane parameter changes one
    // of them. Every snapshot entry must also map back through laneOfParam to the lane it came
    // from.
    const int expected[] = {29, 30, 30, 35, 24};
    int inLanes = 0;
    for (int lane = 0; lane < 5; ++lane)
    {
        const auto snapshot = p.laneSnapshot(lane);
        EXPECT_EQ(int(snapshot.size()), expected[lane]) << lane;
        inLanes += int(snapshot.size());
        for (const auto& v : snapshot) EXPECT_EQ(AyTumboProcessor::laneOfParam(v.id), lane) << v.id;
    }
    // mute, solo and four sends per lane, bpm, swing, gate, grind, grind_tone and the effects
    EXPECT_LT(inLanes, p.getParameters().size());
}

TEST_F(ContentFolders, FoldersLieUnderTheUsersApplicationData)
{
    const juce::File root = home.getChildFile(".config/Application Support/KELPO SOUND/Ay Tumbo");
    const struct
    {
        int lane;
        const char* name;
    } cases[] = {{-7, "BODY"}, {0, "BODY"}, {1, "SNARE"}, {2, "MACHINE"}, {3, "METAL"}, {4, "HIHAT"}, {9, "HIHAT"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(AyTumboProcessor::laneName(c.lane), c.name);
        EXPECT_EQ(AyTumboProcessor::laneFolder(c.lane), root.getChildFile("Presets").getChildFile(c.name));
    }
    AyTumboProcessor p;
    // With no folder on disk, a lane still lists the User bank and no presets, and neither call
    // may create the content root.
    EXPECT_EQ(p.listBanks(0), juce::StringArray("User"));
    EXPECT_TRUE(p.listLanePresets(0).isEmpty());
    EXPECT_FALSE(root.exists()); // listing creates nothing
}

TEST_F(ContentFolders, BanksAreListedUserFirstThenInNaturalOrder)
{
    AyTumboProcessor p;
    const juce::File lane = AyTumboProcessor::laneFolder(1);
    // The expected order puts User first, then the folders compared without case and with digits
    // by value, so "b2" comes before "B10". The text file is skipped, and lane 0 sees none of lane
    // 1's banks.
    for (const char* dir : {"Factory", "B10", "b2", "a1"}) ASSERT_TRUE(lane.getChildFile(dir).createDirectory());
    lane.getChildFile("notes.txt").replaceWithText("a file is not a bank");
    EXPECT_EQ(p.listBanks(1), juce::StringArray({"User", "a1", "b2", "B10", "Factory"}));
    EXPECT_EQ(p.listBanks(0), juce::StringArray("User"));
}

TEST_F(ContentFolders, SetBankTrimsMakesNamesLegalAndNeverLeavesTheLaneFolder)
{
    AyTumboProcessor p;
    const juce::File lane = AyTumboProcessor::laneFolder(2);
    const struct
    {
        const char* typed;
        const char* stored; // "" = the User bank
    } cases[] = {
        {"Live", "Live"}, {" User ", ""}, {"a/b", "ab"}, {"  Dusty Tape  ", "Dusty Tape"},
        {"..", ""},       {" . . ", ""},  {"", ""},      {"../../escape", "....escape"},
    };
    // Each name is trimmed and loses its "/". A name that is "User", or only dots and blanks,
    // stores "", meaning the lane folder itself. "../../escape" keeps its dots but loses its
    // slashes, so it stays one folder inside the lane.
    for (const auto& c : cases)
    {
        ASSERT_TRUE(p.setBank(2, c.typed)) << c.typed;
        EXPECT_EQ(p.laneBankName(2), c.stored) << c.typed;
        const juce::File expected = juce::String(c.stored).isEmpty() ? lane : lane.getChildFile(c.stored);
        EXPECT_EQ(p.bankFolder(2), expected) << c.typed;
        EXPECT_TRUE(p.bankFolder(2).isAChildOf(lane.getParentDirectory())) << c.typed;
        // A named bank's folder exists once setBank returns, while the User bank needs none.
        EXPECT_TRUE(expected.isDirectory() || juce::String(c.stored).isEmpty()) << c.typed;
    }
    EXPECT_FALSE(lane.getParentDirectory().getChildFile("escape").exists());
    EXPECT_EQ(p.listBanks(2), juce::StringArray({"User", "....escape", "ab", "Dusty Tape", "Live"}));

    // Unlike laneName and laneFolder, setBank refuses lanes outside 0 to 4 instead of clamping
    // them.
    EXPECT_FALSE(p.setBank(-1, "Live"));
    EXPECT_FALSE(p.setBank(5, "Live"));
}

TEST_F(ContentFolders, ABankWhoseFolderCannotBeMadeIsRefusedAndTheOldBankStays)
{
    AyTumboProcessor p;
    ASSERT_TRUE(p.setBank(4, "Live"));
    // A file where the bank's folder would go.
    presettest::writeText(AyTumboProcessor::laneFolder(4).getChildFile("Taken"), "x");
    // A plain file named "Taken" blocks the folder, so setBank returns false and the lane keeps
    // "Live".
    EXPECT_FALSE(p.setBank(4, "Taken"));
    EXPECT_EQ(p.laneBankName(4), "Live");
}
