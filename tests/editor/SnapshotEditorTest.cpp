// The built bundle's editor as a host opens it: the headless host's snapshot of its window on an
// X display of its own (a 24-bit screen large enough for the window at double size).

#include "EditorSupport.h"
#include "SeqViewPixels.h"

#include "common/HostRun.h"

#include <set>

namespace
{

// Without a scale the window opens at the one in the state or else the one that fits the screen.
hostrun::Result snapshot(const juce::File& out, const juce::String& scale, const juce::StringArray& more = {})
{
    juce::StringArray args{"snapshot", hostrun::bundle().getFullPathName(), "--out", out.getFullPathName()};
    if (scale.isNotEmpty()) args.addArray({"--scale", scale});
    args.addArray(more);
    return hostrun::runHostOnOwnDisplay("3600x2200x24", args);
}

} // namespace

using EditorSnapshot = ThemeFixture;

TEST_F(EditorSnapshot, BundleOpensItsPanelWithTheDefaultThemesColours)
{
    hostrun::ScratchDir scratch;
    struct Case
    {
        const char* scale;
        int width, height;
    } cases[] = {{"1", 1780, 1082}, {"0.5", 890, 541}};
    const auto& graphite = getThemes()[0];
    for (const auto& c : cases)
    {
        const auto png = scratch.file(juce::String("editor-") + c.scale + ".png");
        const auto run = snapshot(png, c.scale);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const auto image = juce::ImageFileFormat::loadFrom(png);
        ASSERT_TRUE(image.isValid()) << run.output;
        EXPECT_EQ(image.getWidth(), c.width);
        EXPECT_EQ(image.getHeight(), c.height);

        const double s = c.width / 1780.0;
        const auto at = [&](int x, int y) { return image.getPixelAt(int(x * s), int(y * s)); };
        EXPECT_TRUE(near(at(5, 5), graphite.background)) << at(5, 5).toDisplayString(true);
        EXPECT_TRUE(near(at(800, 840), graphite.background)); // between two sequencer rows
        EXPECT_TRUE(near(at(150, 560), graphite.surface, 4)); // the BODY box below its knobs
        EXPECT_TRUE(near(at(100, 61), laneColours[0], 12));
        EXPECT_TRUE(near(at(1000, 61), laneColours[3], 12));
        // The Steel dot's right half in the header.
        EXPECT_TRUE(near(at(1605 + 50 + 16, 28), getThemes()[2].accent, 12));
        if (c.width != 1780) continue;
        // Every lane's lit MUTATE in its colour and its envelope picture's well, the GENERATOR lit.
        for (int lane = 0; lane < 5; ++lane)
        {
            EXPECT_TRUE(near(at(294 * lane + 130, 78), laneColours[lane].darker(0.15f), 12)) << lane;
            EXPECT_TRUE(near(at(294 * lane + 241, 740), graphite.deepBackground, 4)) << lane;
        }
        EXPECT_TRUE(near(at(1082, 28), graphite.accent.darker(0.15f), 12));
    }
}

TEST_F(EditorSnapshot, BundleDrawsEachThemePickedInTheThemeFile)
{
    hostrun::ScratchDir scratch;
    const auto& themes = getThemes();
    for (int t = 0; t < int(themes.size()); ++t)
    {
        // The host runs with this test's HOME, so it reads the theme file written here.
        ASSERT_TRUE(writeThemeFile(t));
        const auto png = scratch.file("theme-" + juce::String(t) + ".png");
        const auto run = snapshot(png, "1");
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const auto image = juce::ImageFileFormat::loadFrom(png);
        ASSERT_TRUE(image.isValid()) << run.output;
        ASSERT_EQ(image.getWidth(), 1780);

        const auto& theme = themes[size_t(t)];
        struct Probe
        {
            int x, y;
            juce::Colour colour;
            int tolerance;
        } probes[] = {
            {5, 5, theme.background, 2},        // the window's background
            {1768, 300, theme.background, 2},   // right of the FX & MASTER box
            {19, 400, theme.surface, 3},        // the BODY box, left of its knobs
            {1490, 700, theme.surface, 3},      // the FX & MASTER box, left of its knobs
            {1600, 61, theme.accent, 12},       // the FX & MASTER bar
            {100, 600, theme.lines, 4},         // BODY: the rule above the sends
            {1300, 688, theme.lines, 4},        // HIHAT: the rule above the envelope
            {1600, 91, theme.lines, 4},         // FX: the rule above CHORUS
            {100, 61, laneColours[0], 12},      // the BODY bar
            {294 * 4 + 100, 61, laneColours[4], 12}, // the HIHAT bar
            {1605 + 25 * t + 16, 28, theme.accent, 12}, // this theme's own dot
            // The value bars' own background where their value leaves them unfilled.
            {424, 20, theme.surface.brighter(0.08f), 1},             // SWING at 0, left end
            {294 + 176 + 72, 236, theme.surface.brighter(0.08f), 1}, // SNARE DEPTH at 0.5, right end
        };
        for (const auto& p : probes)
            EXPECT_TRUE(near(image.getPixelAt(p.x, p.y), p.colour, p.tolerance))
                << theme.name << " at " << p.x << ", " << p.y << ": "
                << image.getPixelAt(p.x, p.y).toDisplayString(true);
    }
}

TEST_F(EditorSnapshot, BundleOpensAtTheScaleInTheStateOrFitsTheScreenWhenItIsNotPositive)
{
    // On the 3600 x 2200 screen the fit is the whole size (1.0); half size would be the clamp.
    hostrun::ScratchDir scratch;
    struct Case
    {
        double stored;
        int width, height;
    } cases[] = {{-1.0, 1780, 1082}, {0.0, 1780, 1082}, {0.2, 890, 541}};
    for (const auto& c : cases)
    {
        AyTumboProcessor saver;
        saver.getParameterTree().state.setProperty("ui_scale", c.stored, nullptr);
        juce::MemoryBlock state;
        saver.getStateInformation(state);
        const auto stateFile = scratch.file("scale" + juce::String(c.stored) + ".state");
        ASSERT_TRUE(hostrun::writeHostState(stateFile, state));
        const auto png = scratch.file("scale" + juce::String(c.stored) + ".png");
        const auto run = snapshot(png, {}, {"--state-in", stateFile.getFullPathName()});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const auto image = juce::ImageFileFormat::loadFrom(png);
        ASSERT_TRUE(image.isValid()) << run.output;
        EXPECT_EQ(image.getWidth(), c.width) << c.stored;
        EXPECT_EQ(image.getHeight(), c.height) << c.stored;
    }
}

TEST_F(EditorSnapshot, SequencerShowsTheDefaultPatternAndItsPlayheadMovesWhileTheTransportRuns)
{
    hostrun::ScratchDir scratch;
    const auto firstPng = scratch.file("playing-1.png"), secondPng = scratch.file("playing-2.png");
    const auto run = snapshot(firstPng, "1", {"--play", "--then", secondPng.getFullPathName()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto pattern = aytumbo::seq::defaultPattern();
    // The view sits at (20, 794) in the panel; row r at y 48 r, cells from x 236.
    const auto cellX = [](int i) { return 20 + int(236.0f + (float(i) + 0.5f) * seqpixels::kCellPitch); };

    std::set<int> playheads[2][5];
    int shot = 0;
    for (const auto& png : {firstPng, secondPng})
    {
        const auto image = juce::ImageFileFormat::loadFrom(png);
        ASSERT_TRUE(image.isValid()) << run.output;
        for (int lane = 0; lane < 5; ++lane)
        {
            const int top = 794 + 48 * lane;
            for (int i = 0; i < 32; ++i)
            {
                const auto low = image.getPixelAt(cellX(i) + 3, top + 36);
                EXPECT_TRUE(near(low, seqpixels::lowCellColour(pattern.lanes[lane], lane, i), 8))
                    << png.getFileName() << " lane " << lane << " step " << i << ": "
                    << low.toDisplayString(true);
                if (near(image.getPixelAt(cellX(i), top + 3), Palette::text, 12))
                    playheads[shot][lane].insert(i);
            }
            // The transport runs: one playhead per lane, inside the lane's length.
            ASSERT_EQ(playheads[shot][lane].size(), 1u) << png.getFileName() << " lane " << lane;
            EXPECT_LT(*playheads[shot][lane].begin(), pattern.lanes[lane].length);
        }
        ++shot;
    }
    // 0.4 s at 120 bpm is about three sixteenths: the playheads have moved on.
    int moved = 0;
    for (int lane = 0; lane < 5; ++lane) moved += playheads[0][lane] != playheads[1][lane] ? 1 : 0;
    EXPECT_GE(moved, 1);
}
