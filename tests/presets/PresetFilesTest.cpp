// Saving, listing and loading lane presets through the processor, as the preset menu calls it:
// round trips, the file's exact form, refused documents and files that survive a failed save.

#include "PresetFixture.h"

#include "library/files/XmlFile.h"
#include "library/files/XmlGuard.h"

#include <cmath>
#include <csignal>
#include <unistd.h>
#include <sys/resource.h>

using presettest::LanePresetFiles;
using presettest::normalised;
using presettest::normalisedValues;
using presettest::writeText;

namespace
{
// The normalised value a parameter stores is a float; a real value written as double text and
// read back may land one float step away after the range's conversion.
constexpr float kQuantum = 1.0f / 1048576.0f; // 2^-20

void expectSameValues(const std::map<juce::String, float>& a, const std::map<juce::String, float>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [id, value] : a) EXPECT_NEAR(b.at(id), value, kQuantum) << id;
}

juce::String presetText(const juce::String& lane, const juce::String& body, const juce::String& name = "Test")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<AYTUMBO_PRESET lane=\"" + lane +
           "\" version=\"1\" name=\"" + name + "\">" + body + "</AYTUMBO_PRESET>";
}
} // namespace

// Each pass scrambles one lane in the source, saves it, and loads it into a separate target. Both
// processors share the fixture's HOME, so the target lists exactly the file the source just wrote.
TEST_F(LanePresetFiles, EveryLaneRoundTripsThroughAFileIntoAnotherProcessor)
{
    // A fixed seed makes the scrambled values the same on every run, so a failure can be
    // reproduced.
    juce::Random random(20261212);
    AyTumboProcessor source, target;
    for (int lane = 0; lane < 5; ++lane)
    {
        presettest::scrambleLane(source, lane, random);
        // The name is used unchanged as the file name below, because it has no characters that
        // saving strips.
        ASSERT_TRUE(source.saveLanePreset(lane, "Deep Kick"));
        EXPECT_EQ(source.lanePresetName(lane), "Deep Kick");

        const auto files = target.listLanePresets(lane);
        ASSERT_EQ(files.size(), 1);
        EXPECT_EQ(files[0].getFileName(), "Deep Kick.atpreset");

        // The neighbouring lane wraps with % 5, so lane 4 is checked against lane 0. Its snapshot
        // shows that loading one lane leaves the others untouched.
        const auto othersBefore = normalisedValues(target, (lane + 1) % 5);
        ASSERT_TRUE(target.loadLanePreset(lane, files[0]));
        // Values are compared within kQuantum rather than exactly, because each one goes through
        // double text and the range conversion.
        expectSameValues(normalisedValues(source, lane), normalisedValues(target, lane));
        EXPECT_EQ(normalisedValues(target, (lane + 1) % 5), othersBefore);
        EXPECT_EQ(target.lanePresetName(lane), "Deep Kick");
    }
}

// This checks the in-memory document rather than a file. It must list exactly the lane's
// parameters, in the processor's own parameter order.
TEST_F(LanePresetFiles, APresetHoldsTheLanesParametersInLayoutOrder)
{
    AyTumboProcessor p;
    // These are the expected PARAM counts for lanes 0 to 4. They guard against parameters being
    // added to or dropped from a lane without notice.
    const int counts[] = {29, 30, 30, 35, 24};
    for (int lane = 0; lane < 5; ++lane)
    {
        const auto preset = p.lanePresetXml(lane);
        ASSERT_NE(preset, nullptr);
        EXPECT_EQ(preset->getTagName(), "AYTUMBO_PRESET");
        EXPECT_EQ(preset->getStringAttribute("lane"), AyTumboProcessor::laneName(lane));
        // The bare document has no name; saveLanePreset adds one, as the expected file text in the
        // next test shows.
        EXPECT_FALSE(preset->hasAttribute("name"));

        juce::StringArray ids;
        for (auto* param : p.getParameters())
        {
            const auto id = dynamic_cast<juce::RangedAudioParameter*>(param)->getParameterID();
            // laneOfParam decides lane membership, so the expected list is built the same way the
            // processor decides which parameters belong to a lane.
            if (AyTumboProcessor::laneOfParam(id) == lane) ids.add(id);
        }
        juce::StringArray written;
        for (auto* e : preset->getChildWithTagNameIterator("PARAM")) written.add(e->getStringAttribute("id"));
        EXPECT_EQ(written.size(), counts[lane]);
        EXPECT_EQ(written, ids);
    }
    // A lane past the last one gives no document at all.
    EXPECT_EQ(p.lanePresetXml(5), nullptr);
}

// This pins the byte-for-byte file form, so any change to attribute order, value formatting,
// indentation or line ends fails here.
TEST_F(LanePresetFiles, ASavedPresetHasJucesDefaultTextForm)
{
    AyTumboProcessor p;
    // Real values are stored as normalised floats. 0.45 therefore comes back as 0.4499998092651367
    // in the expected text, while -3 round-trips exactly.
    p.setParam("b_decay", 0.45f);
    p.setParam("b_tune", -3.0f);
    // The surrounding spaces are trimmed, both from the file name and from the name attribute.
    ASSERT_TRUE(p.saveLanePreset(0, " Deep Kick At Night "));
    const juce::File file = AyTumboProcessor::laneFolder(0).getChildFile("Deep Kick At Night.atpreset");
    juce::MemoryBlock bytes;
    ASSERT_TRUE(file.loadFileAsData(bytes));
    const char* const lines[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
        "",
        "<AYTUMBO_PRESET lane=\"BODY\" version=\"1\" name=\"Deep Kick At Night\">",
        "  <PARAM id=\"b_mat_a\" value=\"0.0\"/>",
        "  <PARAM id=\"b_mat_b\" value=\"1.0\"/>",
        "  <PARAM id=\"b_mat_c\" value=\"2.0\"/>",
        "  <PARAM id=\"b_mat_d\" value=\"5.0\"/>",
        "  <PARAM id=\"b_x\" value=\"0.0\"/>",
        "  <PARAM id=\"b_y\" value=\"0.0\"/>",
        "  <PARAM id=\"b_tune\" value=\"-3.0\"/>",
        "  <PARAM id=\"b_decay\" value=\"0.4499998092651367\"/>",
        "  <PARAM id=\"b_tone\" value=\"0.5\"/>",
        "  <PARAM id=\"b_fm\" value=\"1.0\"/>",
        "  <PARAM id=\"b_punch\" value=\"1.0\"/>",
        "  <PARAM id=\"b_noise\" value=\"1.0\"/>",
        "  <PARAM id=\"b_drive\" value=\"0.0\"/>",
        "  <PARAM id=\"growl\" value=\"0.0\"/>",
        "  <PARAM id=\"growl_type\" value=\"0.0\"/>",
        "  <PARAM id=\"growl_cut\" value=\"1999.998291015625\"/>",
        "  <PARAM id=\"growl_reso\" value=\"0.3500003814697266\"/>",
        "  <PARAM id=\"growl_hold\" value=\"0.3999996185302734\"/>",
        "  <PARAM id=\"b_velocity\" value=\"0.6999998092651367\"/>",
        "  <PARAM id=\"b_level\" value=\"0.8000001907348633\"/>",
        "  <PARAM id=\"b_source\" value=\"0.0\"/>",
        "  <PARAM id=\"b_wave\" value=\"0.0\"/>",
        "  <PARAM id=\"b_env_a\" value=\"0.0\"/>",
        "  <PARAM id=\"b_env_d\" value=\"0.2999991774559021\"/>",
        "  <PARAM id=\"b_env_s\" value=\"1.0\"/>",
        "  <PARAM id=\"b_env_r\" value=\"1.0\"/>",
        "  <PARAM id=\"b_motion\" value=\"0.0\"/>",
        "  <PARAM id=\"b_motion_rate\" value=\"2.0\"/>",
        "  <PARAM id=\"b_motion_depth\" value=\"0.5\"/>",
        "</AYTUMBO_PRESET>",
    };
    juce::String expected;
    // Every line, including the blank second line and the last one, ends in CR LF.
    for (const char* line : lines) expected << line << "\r\n";
    EXPECT_EQ(bytes.toString(), expected);
}

// Every refused save must create nothing, not even the lane folder, and must leave the shown name
// empty.
TEST_F(LanePresetFiles, SaveTrimsTheNameAndRefusesAnEmptyOne)
{
    AyTumboProcessor p;
    const juce::File folder = AyTumboProcessor::laneFolder(3);
    EXPECT_FALSE(p.saveLanePreset(3, "  "));
    // Stripping the characters not allowed in a file name leaves nothing, so this counts as empty.
    EXPECT_FALSE(p.saveLanePreset(3, "/:?"));
    // Lane 7 is out of range and is refused before any folder is touched.
    EXPECT_FALSE(p.saveLanePreset(7, "Bell"));
    EXPECT_FALSE(folder.exists());
    EXPECT_EQ(p.lanePresetName(3), "");

    ASSERT_TRUE(p.saveLanePreset(3, "  Bell: Low/High "));
    // Worked example: the name is trimmed to "Bell: Low/High", then ':' and '/' are dropped for
    // the file name, giving "Bell LowHigh". The attribute keeps the full trimmed name.
    const juce::File file = folder.getChildFile("Bell LowHigh.atpreset");
    ASSERT_TRUE(file.existsAsFile());
    EXPECT_EQ(aytumbo::readXmlFile(file)->getStringAttribute("name"), "Bell: Low/High");
    EXPECT_EQ(p.lanePresetName(3), "Bell: Low/High");
    // A single entry shows that saving left no temporary file beside the preset.
    EXPECT_EQ(folder.findChildFiles(juce::File::findFilesAndDirectories, false).size(), 1); // no leftovers
}

TEST_F(LanePresetFiles, PresetsAreListedFromTheSelectedBankInNaturalOrder)
{
    AyTumboProcessor p;
    // The four names differ in case and in the width of their numbers, so sorting as text would
    // order them differently.
    for (const char* name : {"Kick 10", "kick 9", "Air", "Kick 2"}) ASSERT_TRUE(p.saveLanePreset(0, name));
    writeText(AyTumboProcessor::laneFolder(0).getChildFile("readme.txt"), "not a preset");
    juce::StringArray names;
    for (const auto& f : p.listLanePresets(0)) names.add(f.getFileName());
    // The order ignores case and compares digits as numbers, so 9 comes before 10. readme.txt is
    // left out because only .atpreset files are listed.
    EXPECT_EQ(names, juce::StringArray({"Air.atpreset", "Kick 2.atpreset", "kick 9.atpreset", "Kick 10.atpreset"}));

    // Selecting a bank moves both listing and saving into that subfolder of the lane folder. The
    // presets saved before stay in the parent folder and are no longer listed.
    ASSERT_TRUE(p.setBank(0, "Factory"));
    EXPECT_TRUE(p.listLanePresets(0).isEmpty());
    ASSERT_TRUE(p.saveLanePreset(0, "Sub"));
    ASSERT_EQ(p.listLanePresets(0).size(), 1);
    EXPECT_EQ(p.listLanePresets(0)[0], AyTumboProcessor::laneFolder(0).getChildFile("Factory/Sub.atpreset"));
}

TEST_F(LanePresetFiles, DocumentsOfTheWrongKindAreRefusedWithNothingChanged)
{
    AyTumboProcessor source;
    ASSERT_TRUE(source.saveLanePreset(0, "Body"));
    const juce::File body = AyTumboProcessor::laneFolder(0).getChildFile("Body.atpreset");
    const juce::String good = body.loadFileAsString();
    // Every bad file lives outside the lane folders, so only the document's content can cause the
    // refusal.
    const juce::File dir = home.getChildFile("files");
    juce::File big = dir.getChildFile("big.atpreset");
    // The text is a valid SNARE preset, so the size limit is the only reason to refuse it.
    writeText(big, presetText("SNARE", ""));
    ASSERT_TRUE(big.getParentDirectory().isDirectory());
    // Sparse: 64 MiB + 1 byte on record, nothing on disk.
    ASSERT_EQ(::truncate(big.getFullPathName().toRawUTF8(), 0x4000001), 0);

    // Each case is loaded into lane 1. The variants swap BODY for SNARE so that only the named
    // fault stands between them and acceptance.
    const struct
    {
        const char* what;
        juce::File file;
    } cases[] = {
        {"a BODY preset", body},
        {"lane in lower case", writeText(dir.getChildFile("lower.atpreset"), presetText("snare", ""))},
        {"another root", writeText(dir.getChildFile("root.atpreset"),
                                   good.replace("AYTUMBO_PRESET", "AYTUMBO").replace("BODY", "SNARE"))},
        {"root tag in lower case", writeText(dir.getChildFile("case.atpreset"),
                                             good.replace("AYTUMBO_PRESET", "aytumbo_preset").replace("BODY", "SNARE"))},
        {"no lane", writeText(dir.getChildFile("nolane.atpreset"), "<AYTUMBO_PRESET version=\"1\"/>")},
        {"truncated", writeText(dir.getChildFile("cut.atpreset"),
                                good.replace("BODY", "SNARE").substring(0, good.length() / 2))},
        {"not XML", writeText(dir.getChildFile("text.atpreset"), "SNARE s_tune 12")},
        {"empty", writeText(dir.getChildFile("empty.atpreset"), "")},
        {"a folder", dir},
        {"missing", dir.getChildFile("missing.atpreset")},
        {"over 64 MiB", big},
    };

    AyTumboProcessor p;
    juce::Random random(7);
    presettest::scrambleLane(p, 1, random);
    // initLane leaves one history entry and the name "Init". The second scramble then makes the
    // live values differ from that entry.
    p.initLane(1); // one history entry and a name to keep
    presettest::scrambleLane(p, 1, random);
    // Lane -2 takes every parameter, so globals and the other lanes are checked as well.
    const auto before = normalisedValues(p, -2);
    for (const auto& c : cases)
    {
        EXPECT_FALSE(p.loadLanePreset(1, c.file)) << c.what;
        EXPECT_EQ(normalisedValues(p, -2), before) << c.what;
        // A refused load must not push a history entry.
        EXPECT_EQ(p.library().laneHistories[1].size(), 1u) << c.what;
        EXPECT_EQ(p.lanePresetName(1), "Init") << c.what;
    }
    // Out-of-range lanes on either side are refused, even with a valid file.
    EXPECT_FALSE(p.loadLanePreset(-1, body));
    EXPECT_FALSE(p.loadLanePreset(5, body));
    EXPECT_EQ(normalisedValues(p, -2), before);
}

// Only the target lane's parameters are taken from the file. Entries for globals, other lanes or
// unknown ids are ignored, and unknown elements are skipped at any depth.
TEST_F(LanePresetFiles, AnAcceptedPresetSetsOnlyItsLanesValuesRepairedAndClamped)
{
    AyTumboProcessor p;
    p.setParam("b_tone", 0.2f);
    p.setParam("b_level", 0.3f);
    p.setParam("b_drive", 0.4f);
    const juce::String body =
        "<PARAM id=\"b_mute\" value=\"1.0\"/>"             // global
        "<PARAM id=\"b_send_chorus\" value=\"0.8\"/>"      // global
        "<PARAM id=\"bpm\" value=\"200.0\"/>"              // global
        "<PARAM id=\"s_tune\" value=\"12.0\"/>"            // another lane
        "<PARAM id=\"b_nothing\" value=\"0.5\"/>"          // not a parameter
        "<PARAM id=\"b_level\"/>"                          // no value: default
        "<PARAM id=\"b_drive\" value=\"nan\"/>"            // not finite: default
        "<PARAM id=\"b_tune\" value=\"1.0e9\"/>"           // clamped to the top
        "<PARAM id=\"b_x\" value=\"-5.0\"/>"               // clamped to the bottom
        "<PARAM id=\"b_decay\" value=\"0.25\"/>"
        "<MOTION path=\"0.1 0.1\"/><UNKNOWN a=\"1\"><DEEPER/></UNKNOWN>";
    const juce::File file = writeText(home.getChildFile("odd.atpreset"), presetText("BODY", body));
    // The snapshots of globals (lane -1) and of lane 1 must match exactly after the load.
    const auto globals = normalisedValues(p, -1);
    const auto snare = normalisedValues(p, 1);

    ASSERT_TRUE(p.loadLanePreset(0, file));
    EXPECT_EQ(normalisedValues(p, -1), globals);
    EXPECT_EQ(normalisedValues(p, 1), snare);
    auto* tree = &p.getParameterTree();
    EXPECT_EQ(normalised(p, "b_level"), tree->getParameter("b_level")->getDefaultValue());
    EXPECT_EQ(normalised(p, "b_drive"), tree->getParameter("b_drive")->getDefaultValue());
    // 1.0e9 lies far above the range and lands on normalised 1. Likewise -5.0 for b_x lands on 0.
    EXPECT_EQ(normalised(p, "b_tune"), 1.0f);
    EXPECT_EQ(normalised(p, "b_x"), 0.0f);
    EXPECT_NEAR(presettest::realValue(p, "b_decay"), 0.25f, 1e-6f);
    EXPECT_NEAR(presettest::realValue(p, "b_tone"), 0.2f, 1e-6f); // not in the file: kept
    EXPECT_TRUE(p.motionPath(0).empty());                         // one point is no path
}

// The name falls back to the file name only when the attribute is absent. An empty attribute is
// kept as an empty name.
TEST_F(LanePresetFiles, TheShownNameIsTheNameAttributeElseTheFileName)
{
    AyTumboProcessor p;
    const juce::File named = writeText(home.getChildFile("a.atpreset"), presetText("HIHAT", "", "Tight"));
    const juce::File empty = writeText(home.getChildFile("b.atpreset"), presetText("HIHAT", "", ""));
    const juce::File none = writeText(home.getChildFile("Open Hat.atpreset"),
                                      "<AYTUMBO_PRESET lane=\"HIHAT\" version=\"1\"/>");
    ASSERT_TRUE(p.loadLanePreset(4, named));
    EXPECT_EQ(p.lanePresetName(4), "Tight");
    ASSERT_TRUE(p.loadLanePreset(4, empty));
    EXPECT_EQ(p.lanePresetName(4), "");
    ASSERT_TRUE(p.loadLanePreset(4, none));
    // With no name attribute, the file name "Open Hat.atpreset" minus its extension is shown.
    EXPECT_EQ(p.lanePresetName(4), "Open Hat");
}

TEST_F(LanePresetFiles, TheRecordedPathTravelsWithThePreset)
{
    AyTumboProcessor source, target;
    std::vector<juce::Point<float>> gesture;
    // This draws 50 points, a part of a curve moving up in y.
    for (int i = 0; i < 50; ++i) gesture.emplace_back(0.5f + 0.4f * std::cos(0.12f * float(i)), 0.1f + 0.016f * float(i));
    source.setMotionPath(2, gesture);
    ASSERT_TRUE(source.saveLanePreset(2, "Moving"));
    ASSERT_TRUE(target.loadLanePreset(2, target.listLanePresets(2)[0]));
    const auto sent = source.motionPath(2), got = target.motionPath(2);
    // The 50 points come back as 64. The source's own path is indexed up to 64 below too, so the
    // source already holds it at that length.
    ASSERT_EQ(got.size(), 64u);
    for (size_t i = 0; i < got.size(); ++i)
    {
        EXPECT_NEAR(got[i].x, sent[i].x, 0.00006f); // four decimals
        EXPECT_NEAR(got[i].y, sent[i].y, 0.00006f); // four decimals
    }

    // A preset without a path leaves the lane without one.
    AyTumboProcessor still;
    ASSERT_TRUE(still.saveLanePreset(2, "Still"));
    // Loading this file over the target's existing path must clear that path, not keep it.
    ASSERT_TRUE(target.loadLanePreset(2, AyTumboProcessor::laneFolder(2).getChildFile("Still.atpreset")));
    EXPECT_TRUE(target.motionPath(2).empty());
}

// The rlimit and the ignored signal simulate a full disk, with the limit set to half of the old
// file's size.
TEST_F(LanePresetFiles, AFailedSaveLeavesTheOldFileByteIdentical)
{
    AyTumboProcessor p;
    ASSERT_TRUE(p.saveLanePreset(3, "Bell"));
    const juce::File folder = AyTumboProcessor::laneFolder(3);
    const juce::File file = folder.getChildFile("Bell.atpreset");
    juce::MemoryBlock old;
    ASSERT_TRUE(file.loadFileAsData(old));
    p.setParam("decay", 2.0f);

    // The disk fills up half way through the new file: the system cuts the write short.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
    // process.
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = old.getSize() / 2;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved1 = p.saveLanePreset(3, "Bell");
    // The limit and the signal handler are restored before any assertion can return, so the rest
    // of the process runs normally.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(saved1);
    juce::MemoryBlock now;
    ASSERT_TRUE(file.loadFileAsData(now));
    // Identical bytes show the failed save never wrote into the preset file in place.
    EXPECT_TRUE(now == old);
    EXPECT_EQ(folder.findChildFiles(juce::File::findFilesAndDirectories, false, "*").size(), 1); // no temporary left

    // A folder in the preset's place is refused and left alone.
    ASSERT_TRUE(folder.getChildFile("Gong.atpreset").createDirectory());
    // A directory where the file would go makes the save fail. The shown name then stays at the
    // last successful save.
    EXPECT_FALSE(p.saveLanePreset(3, "Gong"));
    EXPECT_TRUE(folder.getChildFile("Gong.atpreset").isDirectory());
    EXPECT_EQ(p.lanePresetName(3), "Bell");

    // Once the disk has room again the same save goes through.
    ASSERT_TRUE(p.saveLanePreset(3, "Bell"));
    // The restored save writes new content, so the earlier failure was caused only by the limit.
    EXPECT_FALSE(file.loadFileAsString() == old.toString());
}
