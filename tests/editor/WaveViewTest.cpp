// The MACHINE wave view's stack of frames, its texts and preview; the corner thumbnails (their
// stand-in before the first refresh, what the timer gives them, their painting in the panel); and
// the panel's refresh of the wave view, the thumbnails, the source choosers and the captions.

#include "SourcesSupport.h"

#include <cmath>

using namespace sourcestest;

namespace
{

// Installs `count` flat frames as the MACHINE file frames: frame f sits at
// -0.9 + 1.8 f / (count - 1) (0.5 for a single frame).
float installFlatFrames(AyTumboProcessor& processor, int count)
{
    std::vector<float> frames;
    for (int f = 0; f < count; ++f)
    {
        const float v = count == 1 ? 0.5f : -0.9f + 1.8f * float(f) / float(count - 1);
        frames.insert(frames.end(), 128, v);
    }
    processor.installWaveFileFrames(frames, count, "flat", {}, 0.0);
    return count == 1 ? 0.5f : -0.9f;
}

bool lit(juce::Colour p)
{
    return int(p.getRed()) + p.getGreen() + p.getBlue() > 40; // the view's own fill is black
}

// The rows of column x where a lit run of pixels is centred, top to bottom.
std::vector<float> litRuns(const juce::Image& image, int x)
{
    std::vector<float> runs;
    for (int y = 0; y < image.getHeight();)
    {
        if (!lit(image.getPixelAt(x, y)))
        {
            ++y;
            continue;
        }
        const int top = y;
        while (y < image.getHeight() && lit(image.getPixelAt(x, y))) ++y;
        runs.push_back(0.5f * float(top + y)); // the run's middle as a line position
    }
    return runs;
}

} // namespace

using WaveViewPaint = ThemeFixture;

TEST_F(WaveViewPaint, TheStackSamplesUpToSixteenFramesEvenlyFrontToBack)
{
    AyTumboProcessor processor;
    WaveView view(processor);
    view.setSize(400, 300);
    for (const int count : {1, 10, 16, 40})
    {
        SCOPED_TRACE(count);
        installFlatFrames(processor, count);
        view.preview(4); // From file: the flat frames
        ASSERT_EQ(view.shownFrameCount(), count);

        // Trace n (0 in front) shows frame round((count - 1) n / d) on its centre line
        // 4 + amp + 1.6 (m - n - 1), with amp = (h - 8 - 1.6 d) / 2.
        const int m = std::min(count, 16), d = m - 1;
        const float amp = (300.0f - 8.0f - 1.6f * float(d)) / 2.0f;
        std::vector<float> expected;
        for (int n = 0; n < m; ++n)
        {
            const int g = d == 0 ? 0 : int(std::lround(double(count - 1) * n / d));
            const float v = count == 1 ? 0.5f : -0.9f + 1.8f * float(g) / float(count - 1);
            expected.push_back(4.0f + amp + 1.6f * float(m - n - 1) - v * amp);
        }
        std::sort(expected.begin(), expected.end());
        const auto runs = litRuns(paintOf(view), 200);
        ASSERT_EQ(runs.size(), expected.size());
        for (size_t i = 0; i < runs.size(); ++i) EXPECT_NEAR(runs[i], expected[i], 1.0f) << "trace " << i;
    }
}

TEST_F(WaveViewPaint, WithoutWavesItSaysWhyAndAPreviewEndsAtOnce)
{
    AyTumboProcessor processor; // the MACHINE corners start on the four textures
    WaveView view(processor);
    view.setSize(150, 48);
    EXPECT_EQ(view.shownFrameCount(), -1);
    view.refresh();
    EXPECT_EQ(view.shownFrameCount(), 0);
    const auto none = paintOf(view);
    EXPECT_GT(countNear(none, {6, 6, 138, 36}, Palette::dimText, 40), 10) << "No wave corner: ...";
    EXPECT_EQ(countNear(none, {75, 0, 75, 14}, Palette::text, 40), 0) << "no name without a preview";

    view.preview(1); // Grind, a texture
    EXPECT_TRUE(view.isPreviewing());
    EXPECT_EQ(view.shownFrameCount(), 0);
    const auto texture = paintOf(view);
    int changed = 0;
    for (int y = 14; y < 40; ++y)
        for (int x = 6; x < 144; ++x) changed += texture.getPixelAt(x, y) != none.getPixelAt(x, y) ? 1 : 0;
    EXPECT_GT(changed, 10) << "A texture (no wave)";
    EXPECT_GT(countNear(texture, {75, 0, 75, 14}, Palette::text, 60), 5) << "Grind, top right";

    processor.setParam("m_mat_a", 12.0f);
    view.preview(-1);
    EXPECT_FALSE(view.isPreviewing());
    EXPECT_EQ(view.shownFrameCount(), 16) << "the live morph, without waiting for a tick";
    EXPECT_EQ(countNear(paintOf(view), {75, 0, 75, 14}, Palette::text, 60), 0);
}

TEST_F(WaveViewPaint, AThumbnailShowsTheSweptToneUntilItsFirstRefresh)
{
    AyTumboProcessor processor;
    CornerThumb fresh(0), squeal(1), steam(2);
    for (auto* t : {&fresh, &squeal, &steam}) t->setSize(28, 23);
    EXPECT_EQ(fresh.shownMaterial(), -1);
    EXPECT_TRUE(squeal.show(3, {}, 0));
    EXPECT_TRUE(steam.show(0, {}, 0));
    EXPECT_FALSE(steam.show(0, {}, 0)) << "nothing changed";

    const auto a = paintOf(fresh), b = paintOf(squeal), c = paintOf(steam);
    int differsFromSqueal = 0, differsFromSteam = 0;
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 28; ++x)
        {
            differsFromSqueal += a.getPixelAt(x, y) != b.getPixelAt(x, y) ? 1 : 0;
            differsFromSteam += a.getPixelAt(x, y) != c.getPixelAt(x, y) ? 1 : 0;
        }
    EXPECT_EQ(differsFromSqueal, 0);
    EXPECT_GT(differsFromSteam, 10);

    // Frames that differ only in a NaN count as changed.
    int count = 0;
    auto frames = processor.materialFrames(9, count);
    EXPECT_TRUE(squeal.show(9, frames, count));
    EXPECT_FALSE(squeal.show(9, frames, count));
    frames[5] = std::nanf("");
    EXPECT_TRUE(squeal.show(9, frames, count));
}

TEST_F(WaveViewPaint, ThePanelKeepsWaveViewThumbnailsSourcesAndCaptionsUpToDate)
{
    AyTumboProcessor processor;
    AyTumboPanel panel(processor);
    const auto thumbs = findAll<CornerThumb>(panel);
    const auto views = findAll<WaveView>(panel);
    ASSERT_EQ(thumbs.size(), 4u);
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0]->getBounds(), juce::Rectangle<int>(612, 256, 150, 48));
    EXPECT_TRUE(views[0]->getTooltip().startsWith("What the wave corners play at the dot"));

    // The captions are there from the start.
    auto* yours = childAt<juce::Label>(panel, {906, 282, 210, 20});
    auto* waveFile = childAt<juce::Label>(panel, {768, 282, 112, 20});
    ASSERT_NE(yours, nullptr);
    ASSERT_NE(waveFile, nullptr);
    EXPECT_EQ(yours->getText(), "Yours: " + processor.yoursSourceText());
    EXPECT_EQ(yours->getTooltip(), yours->getText());
    EXPECT_EQ(waveFile->getText(), "No file loaded");

    // The timer: the thumbnails follow their corners, the wave view the morph, a source its lane.
    processor.setParam("m_mat_a", 12.0f); // the dot sits at corner A until audio moves it
    processor.setParam("m_mat_b", 9.0f);
    processor.setParam("h_source", 1.0f);
    auto* hat = findAll<LaneSource>(panel).back();
    runMessagesUntil([&]
                     { return thumbs[1]->shownMaterial() == 9 && hat->sourceButton(1).getToggleState(); });
    const int shown[4] = {12, 9, 2, 3};
    for (int c = 0; c < 4; ++c) EXPECT_EQ(thumbs[size_t(c)]->shownMaterial(), shown[c]);
    EXPECT_EQ(thumbs[1]->shownFrameCount(), 16);
    EXPECT_EQ(views[0]->shownFrameCount(), 16);
    EXPECT_TRUE(hat->sourceButton(1).getToggleState());

    // At the thumbnails' places: the outline over the black fill, Vox in the bright MACHINE
    // colour, Pulse's stand-in dim.
    const auto image = paintOf(panel);
    const auto outline = Palette::surface.overlaidWith(juce::Colours::black.withAlpha(0.4f))
                             .overlaidWith(laneColours[2].withAlpha(0.55f));
    EXPECT_TRUE(near(image.getPixelAt(850, 159), outline, 3));
    EXPECT_TRUE(near(image.getPixelAt(877, 185), outline, 3));
    EXPECT_GT(countNear(image, {853, 152, 22, 15}, laneColours[2].brighter(0.3f), 10), 5);
    EXPECT_EQ(countNear(image, {853, 178, 22, 15}, laneColours[2].brighter(0.3f), 10), 0);
    EXPECT_GT(countNear(image, {853, 178, 22, 15}, Palette::dimText, 40), 5);

    // After a change the processor reports: the file's caption and the wave view at once.
    installFlatFrames(processor, 20);
    panel.refreshFromProcessor();
    EXPECT_EQ(waveFile->getText(), processor.waveFileText());
    EXPECT_TRUE(waveFile->getText().startsWith("\"flat\""));
}
