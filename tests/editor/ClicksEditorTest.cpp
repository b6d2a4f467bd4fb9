// The built bundle's editor used with the mouse and the keyboard, as a host shows it: the
// headless host clicks and types in its window on an X display of its own (no window manager),
// renders what the clicks play and reads the parameters and files they change.

#include "LibraryTestSupport.h"

#include "common/HostRun.h"
#include "library/presets/ContentFolders.h"

namespace
{

hostrun::Result clicks(const juce::StringArray& steps)
{
    juce::StringArray args{"clicks", hostrun::bundle().getFullPathName()};
    args.addArray(steps);
    return hostrun::runHostOnOwnDisplay("2560x1600x24", args);
}

// Panel pixels (the window at scale 1) of the lane buttons' and the generator's centres.
juce::String at(int x, int y)
{
    return "click:" + juce::String(x) + "," + juce::String(y);
}
juce::String playAt(int lane)
{
    return at(294 * lane + 74, 78);
}
const juce::String mutateBody = at(160, 78), undoBody = at(207, 78), generator = at(1131, 28);
// The pop-up's GENERATE and UNDO: the call-out box opens below the GENERATOR button, its
// content at (921, 57) of the panel.
const juce::String generate = at(921 + 271, 57 + 294), undoGenerate = at(921 + 380, 57 + 294);

double field(const juce::String& line, const char* name)
{
    return hostrun::field(line, name).getDoubleValue();
}

// The centre of the value box under the knob in column `col` and row `row` of a lane's knob grid.
juce::String knobValueBox(int lane, int col, int row)
{
    return at(294 * lane + 49 + 54 * col, 370 + 72 * row);
}

// Types a text and presses Return, wherever the keyboard goes.
juce::StringArray typeAndReturn(const juce::String& text)
{
    return {"type:" + text, "key:Return"};
}

} // namespace

TEST(EditorClicks, PlayMutateUndoAndTheGeneratorWorkWithTheMouseInTheBundlesEditor)
{
    juce::StringArray steps;
    for (int lane = 0; lane < 5; ++lane)
        steps.addArray({"render:3000", playAt(lane), "render:400"}); // the tails die away, then the hit
    steps.addArray(
        {"params", mutateBody, "params", "render:3000", playAt(0), "render:400", undoBody, "params"});
    steps.addArray({"state", generator, generate, "state", undoGenerate, "state"});

    // Each click step returns once the editor has answered it.
    const auto run = clicks(steps);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto renders = hostrun::linesStartingWith(run.output, "render ");
    const auto params = hostrun::linesStartingWith(run.output, "params ");
    const auto states = hostrun::linesStartingWith(run.output, "state ");
    ASSERT_EQ(renders.size(), 12) << run.output;
    ASSERT_EQ(params.size(), 3) << run.output;
    ASSERT_EQ(states.size(), 3) << run.output;

    for (int lane = 0; lane < 5; ++lane)
    {
        const auto& hit = renders[2 * lane + 1];
        EXPECT_GT(field(hit, "peak_db"), -30.0) << "lane " << lane << ": " << hit;
        EXPECT_LT(field(hit, "onset_ms"), 50.0) << hit;
        EXPECT_GE(field(hit, "onset_ms"), 0.0) << hit;
    }
    // The low drum crosses zero far less often than the hi-hat.
    EXPECT_LT(field(renders[1], "zcr") * 4.0, field(renders[9], "zcr"));

    EXPECT_NE(params[1], params[0]) << "MUTATE moved BODY's knobs";
    // MUTATE draws at random, and a few draws leave BODY near silent (a peak of -53 dBFS seen):
    // the click plays the mutated lane at once, whatever its level.
    EXPECT_GE(field(renders[11], "onset_ms"), 0.0) << "the mutated BODY plays: " << renders[11];
    EXPECT_LT(field(renders[11], "onset_ms"), 50.0) << renders[11];
    EXPECT_EQ(params[2], params[0]) << "undo brought them back";

    EXPECT_NE(states[1], states[0]) << "GENERATE made a new kit";
    EXPECT_EQ(states[2], states[0]) << "UNDO took it back";
}

TEST(EditorClicks, AKnobsValueFieldReadsWhatIsTypedAsMeant)
{
    struct Case
    {
        juce::String box;
        const char* id;
        const char* typed;
        const char* shown; // the value's text a host shows, compared as a number where it is one
    };
    const juce::String metalDecay = knobValueBox(3, 1, 0), tapeTime = at(1494 + 27, 198 + 66);
    const Case cases[] = {
        {metalDecay, "decay", "300 ms", "0.3"},         // from 0.90 s
        {at(103, 704 + 66), "b_env_d", "1,5 s", "1.5"}, // BODY's envelope DECAY
        {knobValueBox(3, 1, 2), "ring_hz", "1.2 khz", "1200"},
        {knobValueBox(0, 1, 0), "b_decay", "0,25", "0.25"},
        {tapeTime, "tape_time", "1/8t", "1/8T"},       // from 1/8.
        {knobValueBox(0, 2, 0), "b_tone", "x", "0.5"}, // kept
        {metalDecay, "decay", "2 khz", "0.3"},         // kept
        {tapeTime, "tape_time", "1/2.", "1/8T"},       // no such division: kept
    };
    juce::StringArray steps;
    for (const auto& c : cases)
    {
        steps.add(c.box); // one click opens the field, with its text selected
        steps.addArray(typeAndReturn(c.typed));
        steps.add(juce::String("param:") + c.id);
    }
    const auto run = clicks(steps);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto params = hostrun::linesStartingWith(run.output, "param ");
    ASSERT_EQ(size_t(params.size()), std::size(cases)) << run.output;
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const auto& c = cases[i];
        const auto text = hostrun::field(params[int(i)], "text").unquoted();
        if (juce::String(c.shown).containsOnly("0123456789."))
            EXPECT_NEAR(text.getDoubleValue(), juce::String(c.shown).getDoubleValue(),
                        1e-4 * text.getDoubleValue())
                << c.id << " \"" << c.typed << "\": " << params[int(i)];
        else
            EXPECT_EQ(text, c.shown) << c.id << " \"" << c.typed << "\": " << params[int(i)];
    }
}

// The name dialog opened from a menu entry takes the name typed straight after, with no click
// into its field, as it does from a button: the menu's window took the X input focus with it
// when it closed.
using EditorMenuNames = LibraryFixture;

TEST_F(EditorMenuNames, EachMenuEntrySavesANameTypedStraightAfterItOpens)
{
    // Panel pixels of BODY's preset name button and of the kit name button, and of the entries
    // of their menus as they open in a fresh library (the User bank empty, no kits of the user's).
    const juce::String presetMenu = at(73 + 80, 94 + 10), kitMenu = at(759 + 110, 15 + 13);
    const juce::String saveAs = at(146, 236), changeBank = at(126, 153), newBank = at(342, 198),
                       saveKitAs = at(810, 431);
    struct Case
    {
        const char* entry;
        juce::StringArray clicks;
        juce::File made;
    };
    const Case cases[] = {
        {"SAVE", {at(238 + 26, 94 + 10)}, aytumbo::laneFolder(0).getChildFile("typed save.atpreset")},
        {"Save as...", {presetMenu, saveAs}, aytumbo::laneFolder(0).getChildFile("typed preset.atpreset")},
        {"New bank...", {presetMenu, changeBank, newBank}, aytumbo::laneFolder(0).getChildFile("typed bank")},
        {"Save kit as...",
         {kitMenu, saveKitAs},
         AyTumboProcessor::kitsFolder().getChildFile("typed kit.atkit")},
    };
    for (const auto& c : cases)
    {
        auto steps = c.clicks;
        steps.addArray(typeAndReturn(c.made.getFileNameWithoutExtension()));
        const auto run = clicks(steps);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_TRUE(c.made.exists()) << c.entry << ": nothing saved as " << c.made.getFullPathName();
        c.made.deleteRecursively();
    }
}
