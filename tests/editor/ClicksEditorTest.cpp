// The built bundle's editor used with the mouse, as a host shows it: the headless host clicks
// in its window on an X display of its own and renders what the clicks play.

#include "EditorSupport.h"

#include "common/HostRun.h"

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
