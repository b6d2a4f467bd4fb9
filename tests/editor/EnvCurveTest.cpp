// The envelope picture's points for several settings, its HOLD word, and the wave thumbnails'
// lines and stand-in pictures.

#include "EditorSupport.h"

#include "editor/widgets/EnvCurve.h"
#include "editor/widgets/WaveThumb.h"

namespace
{
const juce::Rectangle<float> area(6.0f, 10.0f, 100.0f, 40.0f); // bottom 50

float width(const std::array<juce::Point<float>, 5>& p, int leg)
{
    return p[size_t(leg + 1)].x - p[size_t(leg)].x;
}
} // namespace

TEST(EnvCurve, PointsFollowTheFourSettings)
{
    struct Case
    {
        float a, d, s, r;
        bool holds;
    } cases[] = {{0.0f, 0.3f, 0.5f, 0.5f, false}, {0.5f, 1.0f, 1.0f, 1.0f, true},
                 {2.0f, 5.0f, 0.0f, 0.998f, false}, {0.01f, 0.005f, 0.2f, 0.999f, true}};
    for (const auto& c : cases)
    {
        const auto p = envCurvePoints(area, c.a, c.d, c.s, c.r);
        EXPECT_EQ(p[0], juce::Point<float>(6.0f, 50.0f));
        EXPECT_FLOAT_EQ(p[1].y, 10.0f) << "the attack reaches the top";
        EXPECT_FLOAT_EQ(p[2].y, 50.0f - 40.0f * c.s) << "the decay falls to the sustain";
        EXPECT_FLOAT_EQ(p[3].y, p[2].y);
        EXPECT_FLOAT_EQ(p[4].y, c.holds ? p[3].y : 50.0f) << "release " << c.r;
        EXPECT_NEAR(p[4].x, 106.0f, 0.01f) << "the curve spans the width";
        for (int leg = 0; leg < 4; ++leg) EXPECT_GE(width(p, leg), 0.0f);
    }
    // Attack 0 is a vertical line at the left edge.
    EXPECT_FLOAT_EQ(envCurvePoints(area, 0.0f, 0.3f, 0.5f, 0.5f)[1].x, 6.0f);
    // Sustain 1 makes the decay leg 30 % as wide (against the fixed sustain stretch) as sustain 0.
    const auto full = envCurvePoints(area, 0.1f, 1.0f, 1.0f, 0.5f), none = envCurvePoints(area, 0.1f, 1.0f, 0.0f, 0.5f);
    EXPECT_NEAR(width(full, 1) / width(full, 2), 0.3f * width(none, 1) / width(none, 2), 1e-4f);
    // Too small an area draws every point on one spot.
    const auto tiny = envCurvePoints({6.0f, 10.0f, 0.0f, 0.0f}, 1.0f, 1.0f, 0.5f, 0.5f);
    for (const auto& q : tiny) EXPECT_EQ(q, tiny[0]);
}

using EnvCurvePaint = ThemeFixture;

TEST_F(EnvCurvePaint, HoldWordOnlyWithTheReleaseAtItsTop)
{
    AyTumboProcessor processor;
    auto& tree = processor.getParameterTree();
    std::array<juce::RangedAudioParameter*, 4> params{tree.getParameter("h_env_a"), tree.getParameter("h_env_d"),
                                                      tree.getParameter("h_env_s"), tree.getParameter("h_env_r")};
    EnvCurve curve(params, laneColours[4]);
    curve.setSize(54, 56);
    params[2]->setValueNotifyingHost(0.0f); // the curve ends low, clear of the word's corner
    const auto wordPixels = [&](float release)
    {
        params[3]->setValueNotifyingHost(release);
        const auto image = paintOf(curve);
        int n = 0;
        // The word is grey; the curve, in the lane's purple, may cross the corner too.
        for (int y = 30; y < 48; ++y)
            for (int x = 24; x < 48; ++x)
            {
                const auto c = image.getPixelAt(x, y);
                n += c.getSaturation() < 0.15f && c.getBrightness() > Palette::deepBackground.getBrightness() + 0.15f;
            }
        return n;
    };
    EXPECT_GT(wordPixels(1.0f), 8);
    EXPECT_EQ(wordPixels(0.99f), 0);

    // The panel's timer repaints only when a value moved.
    EXPECT_TRUE(curve.takeChangedValues());
    EXPECT_FALSE(curve.takeChangedValues());
    params[0]->setValueNotifyingHost(0.3f);
    EXPECT_TRUE(curve.takeChangedValues());
}

TEST(WaveThumb, StandInPicturesAreTheNamedShapes)
{
    const auto click = waveThumbPlaceholder(2);
    EXPECT_FLOAT_EQ(click[0], 0.95f);
    EXPECT_FLOAT_EQ(click[33], 0.65f);
    EXPECT_FLOAT_EQ(click[66], 0.35f);
    EXPECT_NEAR(click[3], 0.05f * std::sin(60.0f * 3.0f / 128.0f), 1e-6f);
    const auto swept = waveThumbPlaceholder(7);
    EXPECT_FLOAT_EQ(swept[0], 0.0f);
    EXPECT_NEAR(swept[16], 0.8f * std::sin(6.2831853f * 0.125f * (2.0f * std::sin(6.2831853f * 0.125f) + 4.0f)), 1e-5f);

    const auto noise = waveThumbPlaceholder(0), bursts = waveThumbPlaceholder(1);
    EXPECT_EQ(noise, waveThumbPlaceholder(0)) << "the same picture every time";
    float noisePeak = 0.0f, quietPeak = 0.0f;
    for (int i = 0; i < 128; ++i)
    {
        noisePeak = std::max(noisePeak, std::abs(noise[size_t(i)]));
        // the second half of each sixth is quiet
        if (std::fmod(6.0 * i / 128.0, 1.0) >= 0.5) quietPeak = std::max(quietPeak, std::abs(bursts[size_t(i)]));
    }
    EXPECT_LE(noisePeak, 0.7f);
    EXPECT_GT(noisePeak, 0.4f);
    EXPECT_LE(quietPeak, 0.08f);
}

TEST(WaveThumb, DrawsTheFirstFrameBoldAndTheLastFaint)
{
    // Frame 0 at +1 (a line at y 3.2), the last frame at -1 (at y 36.8), between them 0.
    const auto framesOf = [](int count, size_t values)
    {
        std::vector<float> f(values, 0.0f);
        for (size_t i = 0; i < 128 && i < values; ++i) f[i] = 1.0f;
        if (count > 1)
            for (size_t i = 128 * size_t(count - 1); i < 128 * size_t(count) && i < values; ++i) f[i] = -1.0f;
        return f;
    };
    struct Case
    {
        int count;
        size_t values;
        bool top, bottom; // lines drawn near the top and the bottom
    } cases[] = {{1, 128, true, false}, {16, 2048, true, true}, {16, 2047, false, false}};
    for (const auto& c : cases)
    {
        juce::Image image(juce::Image::RGB, 100, 40, true);
        {
            juce::Graphics g(image);
            drawWaveThumb(g, {0.0f, 0.0f, 100.0f, 40.0f}, 3, framesOf(c.count, c.values), c.count,
                          juce::Colours::white);
        }
        const bool top = image.getPixelAt(50, 3).getBrightness() > 0.5f;
        const bool bottom = image.getPixelAt(50, 36).getBrightness() > 0.1f;
        EXPECT_EQ(top, c.top) << c.count << " frames, " << c.values << " values";
        EXPECT_EQ(bottom, c.bottom) << c.count << " frames, " << c.values << " values";
        if (c.bottom)
        {
            EXPECT_LT(image.getPixelAt(50, 36).getBrightness(), 0.5f) << "the last frame is faint";
        }
    }
    const std::vector<float> frame(128, 1.0f);
    const auto points = waveThumbPoints({0.0f, 0.0f, 96.0f, 40.0f}, frame.data());
    ASSERT_EQ(points.size(), 49u);
    EXPECT_FLOAT_EQ(points[48].x, 96.0f);
    EXPECT_FLOAT_EQ(points[10].y, 20.0f - 0.42f * 40.0f);
}

TEST(EnvCurve, TheMouseFindsEachCurveSoItsTooltipShows)
{
    AyTumboProcessor processor;
    AyTumboPanel panel(processor);
    panel.setVisible(true); // the mouse only finds visible components
    int curves = 0;
    for (auto* child : panel.getChildren())
        if (auto* curve = dynamic_cast<EnvCurve*>(child))
        {
            ++curves;
            EXPECT_EQ(panel.getComponentAt(curve->getBounds().getCentre()), curve);
            EXPECT_FALSE(curve->getTooltip().isEmpty());
        }
    EXPECT_EQ(curves, 5);
}
