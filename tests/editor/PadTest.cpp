// The lanes' pads: the pixel to unit mapping, dot drags as one gesture per axis, path drawing
// with REC, what the pad shows after the timer's refresh, its pixels, and its REC button.

#include "EditorSupport.h"

#include "editor/widgets/Pad.h"
#include "seq/Motion.h"

#include <cmath>
#include <memory>

namespace
{

using Points = std::vector<juce::Point<float>>;

// Builds a left-button mouse event at `p` with the pad as both its event and original component,
// so `p` is read in the pad's own pixels; each call stamps the current time and a click count of
// one.
juce::MouseEvent mouseAt(Pad& pad, juce::Point<float> p)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), p,
                            juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
                            0.0f, 0.0f, 0.0f, 0.0f, &pad, &pad, now, p, now, 1, false);
}

// A press at the first point, a drag event for each further point, and no release.
void pressAndDrag(Pad& pad, const Points& pixels)
{
    // `pixels` must hold at least one point; a single point makes a bare press, which leaves the
    // gesture open for the caller to drag further or release.
    pad.mouseDown(mouseAt(pad, pixels.front()));
    for (size_t i = 1; i < pixels.size(); ++i) pad.mouseDrag(mouseAt(pad, pixels[i]));
}

// The release lands on the last point, so a one-point list is a click where the press was made.
void gesture(Pad& pad, const Points& pixels)
{
    pressAndDrag(pad, pixels);
    pad.mouseUp(mouseAt(pad, pixels.back()));
}

// `count` pixels of the pad from (x0, y0) to (x1, y1).
Points line(int count, float x0, float y0, float x1, float y1)
{
    // Spaces `count` points evenly with both ends included: count 3 from x 0 to 10 gives 0, 5, 10;
    // a count of one gives only the start.
    Points p;
    for (int i = 0; i < count; ++i)
    {
        const float t = count > 1 ? float(i) / float(count - 1) : 0.0f;
        p.push_back({x0 + (x1 - x0) * t, y0 + (y1 - y0) * t});
    }
    return p;
}

// Counts a parameter's listener calls: `begins` and `ends` for gesture starts and ends, `values`
// for each value change. It removes itself in its destructor, so it must not outlive the
// parameter.
struct GestureCount : juce::AudioProcessorParameter::Listener
{
    explicit GestureCount(juce::AudioProcessorParameter& p) : param(p) { param.addListener(this); }
    ~GestureCount() override { param.removeListener(this); }
    void parameterValueChanged(int, float) override { ++values; }
    void parameterGestureChanged(int, bool starting) override { ++(starting ? begins : ends); }

    juce::AudioProcessorParameter& param;
    int begins = 0, ends = 0, values = 0;
};

// Returns the parameter's value in its own range rather than its normalised 0 to 1 value; `id`
// must name a parameter in the tree, since the pointer is used unchecked.
float raw(AyTumboProcessor& processor, const char* id)
{
    auto* p = processor.getParameterTree().getParameter(id);
    return p->convertFrom0to1(p->getValue());
}

// Order matters: equal only with the same length and each pair within 1e-5 of each other.
bool samePoints(const Points& a, const Points& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].getDistanceFrom(b[i]) > 1.0e-5f) return false;
    return true;
}

class PadTest : public ThemeFixture
{
protected:
    void SetUp() override
    {
        ThemeFixture::SetUp();
        // A pad for lane 0 driving "b_x" and "b_y", as the panel's drums lane does.
        pad = std::make_unique<Pad>(processor, 0, "b_x", "b_y", laneColours[0], "drums");
        // At 104 pixels with an eight-pixel margin the unit square spans 88 pixels, so pixel = 8 +
        // 88 * unit; fromUnit(0.25, 0.75) gives (8 + 22, 8 + 66) = (30, 74).
        pad->setSize(104, 104);
        pad->onRecorded = [this] { ++recordedCalls; };
    }

    void record(const Points& pixels)
    {
        // REC goes on before the press, so the whole gesture is drawn as a path.
        pad->setRecording(true);
        gesture(*pad, pixels);
    }

    AyTumboProcessor processor;
    std::unique_ptr<Pad> pad;
    int recordedCalls = 0;
};

} // namespace

TEST_F(PadTest, PixelsMapToTheSquareInsideAnEightPixelMarginClampedAtTheEdges)
{
    struct Case
    {
        juce::Point<float> pixel, unit;
    } cases[] = {{{8, 8}, {0, 0}},   {{96, 96}, {1, 1}},   {{52, 30}, {0.5f, 0.25f}},
                 {{0, 104}, {0, 1}}, {{-60, 300}, {0, 1}}, {{500, -20}, {1, 0}}};
    for (const auto& c : cases)
    {
        const auto u = pad->toUnit(c.pixel);
        EXPECT_NEAR(u.x, c.unit.x, 1.0e-6f) << c.pixel.toString();
        EXPECT_NEAR(u.y, c.unit.y, 1.0e-6f) << c.pixel.toString();
    }
    EXPECT_EQ(pad->fromUnit({0.25f, 0.75f}), juce::Point<float>(30, 74));

    // At 10 by 12 the margins leave no span, so every pixel maps to (0, 0) and every unit point to
    // the margin corner (8, 8).
    pad->setSize(10, 12); // smaller than its margins: no division by zero
    EXPECT_EQ(pad->toUnit({9, 3}), juce::Point<float>(0, 0));
    EXPECT_EQ(pad->fromUnit({1, 1}), juce::Point<float>(8, 8));
}

TEST_F(PadTest, ADotDragIsOneGesturePerAxisWhateverItSets)
{
    auto& tree = processor.getParameterTree();
    GestureCount x(*tree.getParameter("b_x")), y(*tree.getParameter("b_y"));

    // A press alone at (30, 74) already sets both axes to (0.25, 0.75).
    pressAndDrag(*pad, {{30, 74}});
    EXPECT_NEAR(raw(processor, "b_x"), 0.25f, 1.0e-6f) << "a click puts the dot under the mouse";
    EXPECT_NEAR(raw(processor, "b_y"), 0.75f, 1.0e-6f);
    // Twenty drag events head past the right and top edges, so x clamps to 1 and y to 0 while the
    // gesture stays open.
    for (const auto& p : line(20, 30, 74, 500, -40)) pad->mouseDrag(mouseAt(*pad, p)); // on past the edge
    EXPECT_EQ(x.begins, 1);
    EXPECT_EQ(x.ends, 0) << "the gesture stays open until the release";
    pad->mouseUp(mouseAt(*pad, {500, -40}));

    // Twenty drags yet one begin and one end on each axis: every value change falls inside a
    // single gesture.
    for (const auto* axis : {&x, &y})
    {
        EXPECT_EQ(axis->begins, 1);
        EXPECT_EQ(axis->ends, 1);
        EXPECT_GT(axis->values, 5);
    }
    EXPECT_FLOAT_EQ(raw(processor, "b_x"), 1.0f) << "clamped to the right edge";
    EXPECT_FLOAT_EQ(raw(processor, "b_y"), 0.0f) << "clamped to the top edge";
    EXPECT_TRUE(processor.motionPath(0).empty()) << "a dot drag records nothing";
}

TEST_F(PadTest, APadClosedDuringADragEndsItsGestures)
{
    auto& tree = processor.getParameterTree();
    GestureCount x(*tree.getParameter("b_x")), y(*tree.getParameter("b_y"));
    // Five drag points leave both gestures open when the pad is destroyed; its destructor must
    // close them, and nothing is recorded because REC was off.
    pressAndDrag(*pad, line(5, 20, 20, 60, 60));
    pad.reset(); // the editor closes before the release arrives
    EXPECT_EQ(x.begins, 1);
    EXPECT_EQ(x.ends, 1);
    EXPECT_EQ(y.begins, 1);
    EXPECT_EQ(y.ends, 1);
    EXPECT_EQ(recordedCalls, 0);
}

TEST_F(PadTest, APathOf64PointsIsStoredAsTheRecordedMotionAtFullDepth)
{
    // Depth starts at 0.3 and x at 0.4, so the 1.0 depth afterwards and the unmoved x both show
    // what the recording did.
    processor.setParam("b_motion_depth", 0.3f);
    processor.setParam("b_x", 0.4f);
    auto& tree = processor.getParameterTree();
    GestureCount x(*tree.getParameter("b_x"));

    // A circle of 40 pixels around the pad centre (52, 52), which is unit (0.5, 0.5); its radius
    // in units is 40 / 88, about 0.455.
    Points circle;
    for (int i = 0; i < 64; ++i)
    {
        const float a = juce::MathConstants<float>::twoPi * float(i) / 64.0f;
        circle.push_back({52.0f + 40.0f * std::cos(a), 52.0f + 40.0f * std::sin(a)});
    }
    pad->setRecording(true);
    pressAndDrag(*pad, circle);
    // One press and 63 drags give 64 points before the release stores them.
    EXPECT_EQ(pad->points.size(), 64u) << "every event adds a point";
    pad->mouseUp(mouseAt(*pad, circle.back()));

    EXPECT_EQ(int(raw(processor, "b_motion")), aytumbo::seq::kMotionRecorded);
    EXPECT_FLOAT_EQ(raw(processor, "b_motion_depth"), 1.0f);
    const auto stored = processor.motionPath(0);
    ASSERT_EQ(stored.size(), 64u);
    EXPECT_LT(stored[0].getDistanceFrom(pad->toUnit(circle[0])), 1.0e-5f)
        << "it starts where the drawing did";
    for (size_t i = 0; i < 64; ++i) // the drawn circle, in the order drawn
    {
        const auto d = stored[i] - juce::Point<float>(0.5f, 0.5f);
        EXPECT_NEAR(d.getDistanceFromOrigin(), 40.0f / 88.0f, 2.0e-3f) << i;
        if (i == 0) continue;
        const auto e = stored[i - 1] - juce::Point<float>(0.5f, 0.5f);
        // For two points a step apart on the circle this cross product is the radius squared times
        // the sine of the step, positive only when each point follows the drawing's direction.
        EXPECT_GT(e.x * d.y - e.y * d.x, 0.0f) << i; // each point a step further round
    }
    EXPECT_NEAR(raw(processor, "b_x"), 0.4f, 1.0e-5f) << "drawing does not move the dot";
    // Drawing with REC opens no gesture on the dot's parameters.
    EXPECT_EQ(x.begins, 0);
    EXPECT_FALSE(pad->recording);
    EXPECT_TRUE(pad->points.empty());
    EXPECT_EQ(recordedCalls, 1);
}

TEST_F(PadTest, AClickOrATwoEventDragWithRecStoresNothingButEndsRec)
{
    // Both the one-event click and the two-event drag are too short to store, yet REC still ends
    // and onRecorded fires once each round.
    for (const int events : {1, 2})
    {
        recordedCalls = 0;
        record(line(events, 20, 20, 80, 70));
        EXPECT_TRUE(processor.motionPath(0).empty()) << events;
        EXPECT_EQ(int(raw(processor, "b_motion")), aytumbo::seq::kMotionOff) << events;
        EXPECT_FALSE(pad->recording) << events;
        EXPECT_TRUE(pad->points.empty()) << events;
        EXPECT_EQ(recordedCalls, 1) << events;
    }
}

TEST_F(PadTest, ASecondRecordingReplacesThePathShown)
{
    // Ten drawn points are stored as 64, the stored path's length whatever was drawn.
    record(line(10, 10, 10, 90, 90));
    pad->refresh();
    const auto first = processor.motionPath(0);
    ASSERT_EQ(first.size(), 64u);
    EXPECT_TRUE(pad->showPath);
    EXPECT_TRUE(samePoints(pad->path, first));

    // Drawn from the other corner, so the second path differs from the first.
    record(line(10, 90, 10, 10, 90)); // the shape is already Recorded
    const auto second = processor.motionPath(0);
    ASSERT_FALSE(samePoints(first, second));
    EXPECT_TRUE(samePoints(pad->path, second)) << "shown at once";
    pad->refresh();
    EXPECT_TRUE(samePoints(pad->path, second)) << "and still after the timer's look";
}

TEST_F(PadTest, RefreshFollowsTheValuesAndShowsTheStoredPathOnlyWhileRecorded)
{
    // refresh returns true only when what the pad shows has changed, which is when it needs a
    // repaint.
    EXPECT_TRUE(pad->refresh()) << "the first look takes the values";
    EXPECT_FALSE(pad->refresh()) << "nothing moved: no repaint";
    processor.setParam("b_y", 0.6f);
    EXPECT_TRUE(pad->refresh());
    EXPECT_NEAR(pad->lastY, 0.6f, 1.0e-5f);

    // Switching the shape to Recorded with no path shows an empty path; a second look finds
    // nothing new.
    processor.setParam("b_motion", float(aytumbo::seq::kMotionRecorded)); // no path recorded yet
    EXPECT_TRUE(pad->refresh());
    EXPECT_TRUE(pad->showPath);
    EXPECT_TRUE(pad->path.empty());
    EXPECT_FALSE(pad->refresh());

    processor.setMotionPath(0, {{0.1f, 0.1f}, {0.9f, 0.5f}, {0.2f, 0.8f}});
    // With a path now stored, refresh asks for it again while the path shown is still empty, and
    // the three points come back as 64.
    EXPECT_TRUE(pad->refresh()) << "asked again while none is shown";
    EXPECT_EQ(pad->path.size(), 64u);

    // Any other shape hides the path and clears it.
    processor.setParam("b_motion", float(aytumbo::seq::kMotionCircle));
    EXPECT_TRUE(pad->refresh());
    EXPECT_FALSE(pad->showPath);
    EXPECT_TRUE(pad->path.empty());
}

TEST_F(PadTest, DrawsTheDotWithItsHaloOrARingAndTheMovedDot)
{
    processor.setParam("b_x", 0.25f);
    processor.setParam("b_y", 0.75f);
    const auto deep = Palette::deepBackground, lane = laneColours[0];
    auto image = paintOf(*pad);
    // (30, 74) is fromUnit(0.25, 0.75), the dot's centre.
    EXPECT_TRUE(near(image.getPixelAt(30, 74), lane)) << "the dot at its place";
    // Eleven pixels right of the centre lies in the halo, a 20 % blend of the lane colour over the
    // background.
    EXPECT_TRUE(near(image.getPixelAt(41, 74), deep.interpolatedWith(lane, 0.2f), 4)) << "its halo";
    EXPECT_TRUE(near(image.getPixelAt(62, 40), deep)) << "nothing else there";

    // While moving, the dot is drawn at `live`, (0.75, 0.25), which is pixel (74, 30).
    pad->moving = true;
    pad->live = {0.75f, 0.25f};
    image = paintOf(*pad);
    EXPECT_TRUE(near(image.getPixelAt(74, 30), lane)) << "the moved dot";
    EXPECT_TRUE(near(image.getPixelAt(84, 30), deep.interpolatedWith(lane, 0.2f), 4))
        << "the moved dot's halo";
    // The parameters' place becomes a hollow ring: background at its centre, colour six pixels
    // out.
    EXPECT_TRUE(near(image.getPixelAt(30, 74), deep)) << "the parameters' place is a ring, hollow";
    EXPECT_FALSE(near(image.getPixelAt(36, 74), deep, 20)) << "the ring itself";
}

TEST_F(PadTest, DrawsTheOutlineWhileRecordingAndThePathInRedWhileDrawn)
{
    const auto red = juce::Colour(0xffc0443a);
    // Column 1 is the pad's left edge, background until REC draws its outline there.
    EXPECT_TRUE(near(paintOf(*pad).getPixelAt(1, 40), Palette::deepBackground));
    pad->setRecording(true);
    EXPECT_FALSE(near(paintOf(*pad).getPixelAt(1, 40), Palette::deepBackground, 20)) << "the red outline";

    // Pixels at x 60.5 lie on column 60; (60, 36) should carry the stroke at 55 % over the
    // background.
    pressAndDrag(*pad, line(40, 60.5f, 20, 60.5f, 96)); // a vertical stroke over the pixel column 60
    const auto image = paintOf(*pad);
    EXPECT_TRUE(near(image.getPixelAt(60, 36), Palette::deepBackground.interpolatedWith(red, 0.55f), 8))
        << image.getPixelAt(60, 36).toString();

    // Switching REC off mid-drag drops the points, so the release stores nothing and onRecorded
    // stays uncalled.
    pad->setRecording(false); // REC switched off before the release
    EXPECT_TRUE(pad->points.empty());
    pad->mouseUp(mouseAt(*pad, {60, 96}));
    EXPECT_TRUE(processor.motionPath(0).empty());
    EXPECT_EQ(recordedCalls, 0);
}

// ---- the pads in the panel

namespace
{

// Finds a lane's pad by its bounds: lanes are 294 pixels apart, the pad 104 square at (24, 122)
// within its lane; null when none matches.
Pad* padOf(AyTumboPanel& panel, int lane)
{
    for (auto* child : panel.getChildren())
        if (child->getBounds() == juce::Rectangle<int>(294 * lane + 24, 122, 104, 104))
            if (auto* pad = dynamic_cast<Pad*>(child)) return pad;
    return nullptr;
}

// A lane's REC button, 35 by 22 at (255, 232) within its lane; null when none matches.
juce::Button* recOf(AyTumboPanel& panel, int lane)
{
    for (auto* child : panel.getChildren())
        if (child->getBounds() == juce::Rectangle<int>(294 * lane + 255, 232, 35, 22))
            if (auto* button = dynamic_cast<juce::Button*>(child)) return button;
    return nullptr;
}

} // namespace

using PanelPads = ThemeFixture;

TEST_F(PanelPads, EveryLaneHasItsPadWithItsParametersColourAndTooltip)
{
    AyTumboProcessor processor;
    AyTumboPanel panel(processor);
    struct Case
    {
        const char *x, *y, *words;
    } cases[] = {{"b_x", "b_y", "drums"},
                 {"s_x", "s_y", "snare types"},
                 {"m_x", "m_y", "textures"},
                 {"x", "y", "materials"},
                 {"h_x", "h_y", "hat types"}};
    for (int lane = 0; lane < 5; ++lane)
    {
        const auto& c = cases[lane];
        // Set before the snapshot, so each pad's dot sits at (0.6, 0.4) when the panel is painted.
        processor.setParam(c.x, 0.6f);
        processor.setParam(c.y, 0.4f);
        auto* pad = padOf(panel, lane);
        ASSERT_NE(pad, nullptr) << lane;
        EXPECT_EQ(pad->xParam->paramID, c.x);
        EXPECT_EQ(pad->yParam->paramID, c.y);
        EXPECT_EQ(pad->colour, laneColours[lane]);
        EXPECT_EQ(pad->getTooltip(),
                  juce::String("The vector: drag the dot between the four ") + c.words +
                      " at the corners (A B on top, C D below). MOTION moves it by itself; "
                      "with REC on, draw a path here and it loops.");
    }
    const auto image = panel.createComponentSnapshot(panel.getLocalBounds(), false, 1.0f);
    // 8 + 0.6 * 88 = 60.8 and 8 + 0.4 * 88 = 43.2, taken as pixel (61, 43) inside the pad.
    for (int lane = 0; lane < 5; ++lane) // the dot at (8 + 0.6 * 88, 8 + 0.4 * 88) inside the pad
        EXPECT_TRUE(near(image.getPixelAt(294 * lane + 24 + 61, 122 + 43), laneColours[lane])) << lane;
}

TEST_F(PanelPads, RecFollowsItsButtonAndAFinishedDrawingSwitchesItOff)
{
    AyTumboProcessor processor;
    AyTumboPanel panel(processor);
    auto* pad = padOf(panel, 3);
    auto* rec = recOf(panel, 3);
    ASSERT_NE(pad, nullptr);
    ASSERT_NE(rec, nullptr);

    rec->triggerClick();
    // The click's toggle reaches the pad only once pending messages have run.
    runPendingMessages();
    EXPECT_TRUE(rec->getToggleState());
    EXPECT_TRUE(pad->recording);
    int clicks = 0;
    // The replaced onClick counts clicks and still forwards the toggle to the pad, so the later
    // clicks keep working.
    rec->onClick = [&clicks, &rec, &pad]
    {
        ++clicks;
        pad->setRecording(rec->getToggleState());
    };
    gesture(*pad, line(8, 20, 80, 90, 15));
    // The finished drawing turned the button off without calling onClick.
    EXPECT_FALSE(rec->getToggleState());
    EXPECT_EQ(clicks, 0) << "switched off without a click notice";
    EXPECT_EQ(processor.motionPath(3).size(), 64u);

    rec->triggerClick();
    runPendingMessages();
    rec->triggerClick(); // off again before drawing
    runPendingMessages();
    EXPECT_FALSE(pad->recording);
}

TEST_F(PanelPads, TheTimerKeepsThePadsCurrentAndALoadShowsItsPath)
{
    AyTumboProcessor processor;
    AyTumboPanel panel(processor);
    auto* pad = padOf(panel, 1);
    ASSERT_NE(pad, nullptr);
    processor.setParam("s_x", 0.3f);
    // `lastX` holds the normalised value, so it is compared with getValue rather than the raw 0.3.
    const float shown = pad->xParam->getValue();
    runMessagesUntil([&] { return pad->lastX == shown; }); // the panel's next tick
    EXPECT_EQ(pad->lastX, shown);

    processor.setMotionPath(1, {{0.1f, 0.1f}, {0.9f, 0.1f}, {0.5f, 0.9f}});
    pad->refresh();
    ASSERT_EQ(pad->path.size(), 64u);
    // A new path arriving by other ways than the pad (a preset or a state load) while the shape
    // stays Recorded; the processor's change notice refreshes the panel.
    processor.setMotionPath(1, {{0.9f, 0.9f}, {0.1f, 0.5f}, {0.8f, 0.2f}});
    // The pad's own refresh asks for the stored path only while none is shown, so a replaced path
    // reaches it through the panel's refresh.
    panel.refreshFromProcessor();
    pad->refresh();
    EXPECT_TRUE(samePoints(pad->path, processor.motionPath(1)));
}

TEST_F(PanelPads, InTheEditorWindowEveryDotDragsAndAPathRecords)
{
    AyTumboProcessor processor;
    auto editor = openHalfSizeEditorWindow(processor);
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->getPeer(), nullptr);
    WindowMouse mouse{*editor->getPeer()};
    // The pad's unit square starts at (294 * lane + 24 + 8, 122 + 8) in the panel; the window is
    // half size, hence the halving.
    const auto window = [](int lane, float u, float v) // a pad's unit point in the half-size window
    { return juce::Point<float>(float(294 * lane + 32) + 88.0f * u, 130.0f + 88.0f * v) * 0.5f; };

    const char* ids[5][2] = {{"b_x", "b_y"}, {"s_x", "s_y"}, {"m_x", "m_y"}, {"x", "y"}, {"h_x", "h_y"}};
    for (int lane = 0; lane < 5; ++lane)
    {
        // The last point decides the dot, (0.8, 0.1); half-size pixels allow only about 0.02 of
        // precision.
        mouse.drag({window(lane, 0.5f, 0.5f), window(lane, 0.7f, 0.6f), window(lane, 0.8f, 0.1f)});
        EXPECT_NEAR(raw(processor, ids[lane][0]), 0.8f, 0.02f) << lane;
        EXPECT_NEAR(raw(processor, ids[lane][1]), 0.1f, 0.02f) << lane;
    }

    // A one-point drag is a click; (294 * 2 + 272, 243) lies inside lane 2's REC bounds.
    mouse.drag({juce::Point<float>(294 * 2 + 272, 243) * 0.5f}); // MACHINE's REC
    Points stroke;
    // Thirty points from (0.1, 0.9) rising right to (0.825, 0.32).
    for (int i = 0; i < 30; ++i)
        stroke.push_back(window(2, 0.1f + 0.025f * float(i), 0.9f - 0.02f * float(i)));
    mouse.drag(stroke);
    EXPECT_EQ(int(raw(processor, "m_motion")), aytumbo::seq::kMotionRecorded);
    const auto path = processor.motionPath(2);
    ASSERT_EQ(path.size(), 64u);
    EXPECT_NEAR(path.front().x, 0.1f, 0.02f);
    EXPECT_NEAR(path.front().y, 0.9f, 0.02f);
    // m_x still holds the 0.8 from lane 2's dot drag above.
    EXPECT_NEAR(raw(processor, "m_x"), 0.8f, 0.02f) << "drawing leaves the dot where it was";
    editor.reset();
}
