// The wave picker: the grids of the corner and lane pickers, the hover reports, a pick as one
// change gesture that closes the box, a drag that does nothing, and the cells' painting; then the
// corner picker opened from the panel's thumbnails, previewing in the wave view.

#include "SourcesSupport.h"

#include "editor/widgets/WaveThumb.h"

using namespace sourcestest;

namespace
{

// The call-out box and the picker it owns. Once the box closes and deletes itself, both pointers
// dangle.
struct Opened
{
    juce::CallOutBox* box;
    WavePicker* picker;
};

// A picker for `id` launched in a call-out box on `parent`, as the panel launches one.
Opened launch(juce::Component& parent, AyTumboProcessor& processor, const char* id, int first, int frameIndex,
              std::function<void(int)> hover = {})
{
    // The raw pointer is taken before ownership moves into the box, which opens anchored at (10,
    // 10, 20, 20) on parent.
    auto owned = std::make_unique<WavePicker>(processor, id, first, first, frameIndex, "test", std::move(hover));
    auto* picker = owned.get();
    auto& box = juce::CallOutBox::launchAsynchronously(std::move(owned), {10, 10, 20, 20}, &parent);
    return {&box, picker};
}

} // namespace

using WavePickerView = ThemeFixture;

// Cells lie three to a row, 108 pixels apart across and 54 down, starting 22 below the top. Cell 7
// sits at column 1, row 2, so at (112, 130), 104 x 50. The 21 corner cells fill 7 rows: 22 + 7 x
// 54 + 4 = 404 high. The 16 lane cells need 6 rows, giving 350. Three columns give 3 x 108 + 4 =
// 328 wide.
TEST_F(WavePickerView, CornerAndLanePickersListTheirMaterialsInThreeColumns)
{
    AyTumboProcessor processor;
    struct Kind
    {
        const char* id;
        int first, frameIndex, cells, height;
    } kinds[] = {
        {"m_mat_c", 0, WavePicker::kAllFrames, 21, 404}, // every material, every frame
        {"s_wave", 5, 8, 16, 350},                       // the families, frame 8 of each
        {"h_wave", 5, 40, 16, 350},                      // a frame index past the frames keeps them all
    };
    EXPECT_EQ(WavePicker::kAllFrames, -1);
    for (const auto& k : kinds)
    {
        SCOPED_TRACE(k.id);
        WavePicker picker(processor, k.id, k.first, k.first, k.frameIndex, "t", {});
        EXPECT_EQ(picker.getWidth(), 328);
        EXPECT_EQ(picker.getHeight(), k.height);
        ASSERT_EQ(int(picker.getCells().size()), k.cells);
        for (int i = 0; i < k.cells; ++i)
        {
            const auto& cell = picker.getCells()[size_t(i)];
            // Cell ids count up from the first id given.
            EXPECT_EQ(cell.id, k.first + i);
            const auto r = WavePicker::cellBounds(i);
            EXPECT_EQ(r, juce::Rectangle<int>((i % 3) * 108 + 4, (i / 3) * 54 + 22, 104, 50));
            EXPECT_EQ(picker.indexAt(r.getTopLeft()), i);
            EXPECT_EQ(picker.indexAt(r.getBottomRight() - juce::Point<int>(1, 1)), i);
            int count = 0;
            // Gives every frame of the material, 128 samples each, and sets count to their number.
            const auto frames = processor.materialFrames(cell.id, count);
            // Frame index 8 keeps only that frame, the 128 samples from 8 x 128 on. kAllFrames, or
            // an index past the frames such as 40, keeps them all.
            if (k.frameIndex == 8)
            {
                ASSERT_EQ(cell.frameCount, 1);
                EXPECT_TRUE(std::equal(cell.frames.begin(), cell.frames.end(), frames.begin() + 8 * 128));
            }
            else
            {
                EXPECT_EQ(cell.frameCount, count);
                EXPECT_EQ(cell.frames, frames);
            }
        }
        // The title row, the gaps and the empty places of the last row are no cell.
        for (const auto p : {juce::Point<int>(50, 10), {110, 30}, {50, 74}, {327, 40}, {150, k.height - 5}})
            EXPECT_EQ(picker.indexAt(p), -1) << p.toString();
    }
}

TEST_F(WavePickerView, HoverReportsTheMaterialUnderThePointerOnceAndMinusOneWhenItLeaves)
{
    AyTumboProcessor processor;
    std::vector<int> reports;
    {
        WavePicker picker(processor, "m_mat_a", 0, 0, WavePicker::kAllFrames, "t",
                          [&](int id) { reports.push_back(id); });
        const auto centre = [](int i) { return WavePicker::cellBounds(i).getCentre(); };
        picker.mouseMove(mouseAt(picker, centre(4)));
        // This move stays inside cell 4 and reports nothing; reports come only when the hovered
        // cell changes.
        picker.mouseMove(mouseAt(picker, centre(4) + juce::Point<int>(3, 3)));
        picker.mouseMove(mouseAt(picker, {110, 30})); // a gap
        picker.mouseMove(mouseAt(picker, centre(0)));
        EXPECT_EQ(picker.hoveredCell(), 0);
        picker.mouseExit(mouseAt(picker, {-5, -5}));
        EXPECT_EQ(picker.hoveredCell(), -1);
        picker.mouseMove(mouseAt(picker, centre(20)));
    }
    EXPECT_EQ(reports, (std::vector<int>{4, -1, 0, -1, 20, -1})) << "the last -1 when the picker goes";
}

TEST_F(WavePickerView, AClickSetsTheParameterInOneGestureAndClosesTheBoxADragDoesNeither)
{
    AyTumboProcessor processor;
    juce::Component parent;
    parent.setSize(800, 800);
    // Destroyed before parent and processor, so boxes still open at the end close while those
    // still exist.
    CloseCallOutBoxes closer;
    auto& tree = processor.getParameterTree();

    struct Case
    {
        const char* id;
        int first, cell;
        float value;
    } cases[] = {
        {"b_wave", 5, 2, 2.0f},   // Fold Fire: the lane's wave 2
        {"b_wave", 5, 2, 2.0f},   // the current cell again: set again, closed again
        {"m_mat_d", 0, 13, 13.0f}, // a corner: the material id itself
        {"m_mat_d", 0, 0, 0.0f},
    };
    // In the lane case, cell 2 (id 7, first 5) sets 2, while the corner's cell 13 sets 13. The
    // repeated case shows that a click on the cell already chosen still sends its gesture and
    // closes the box.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.id) + " cell " + juce::String(c.cell));
        const auto opened = launch(parent, processor, c.id, c.first, -1);
        // Made after launch, so it counts only what the two mouse-ups do.
        GestureCounter gestures(*tree.getParameter(c.id));
        const auto at = WavePicker::cellBounds(c.cell).getCentre();

        // A mouse-up flagged as dragged must start no gesture and leave the box open, which is
        // checked after the message queue has run.
        opened.picker->mouseUp(mouseAt(*opened.picker, at, true));
        runPendingMessages();
        EXPECT_EQ(gestures.begins, 0);
        ASSERT_EQ(openPicker(parent), opened.picker) << "a drag leaves the box open";

        // A plain click sets the value through one begin, one change and one end.
        opened.picker->mouseUp(mouseAt(*opened.picker, at));
        EXPECT_EQ(processor.paramValue(c.id), c.value);
        EXPECT_EQ(gestures.begins, 1);
        EXPECT_EQ(gestures.ends, 1);
        EXPECT_EQ(gestures.changes, 1);
        // The box closes asynchronously, so it has gone only after pending messages run, taking
        // the picker with it.
        runPendingMessages();
        EXPECT_EQ(openPicker(parent), nullptr) << "the box closed";
    }
}

TEST_F(WavePickerView, PaintsTheTitleTheCurrentCellOutlinedAndTheHoveredCellLighter)
{
    AyTumboProcessor processor;
    // Corner B on material 7 makes cell 7 the current cell.
    processor.setParam("m_mat_b", 7.0f);
    WavePicker picker(processor, "m_mat_b", 0, 0, WavePicker::kAllFrames, "MACHINE  corner B", {});
    const auto plain = Palette::surface.brighter(0.12f), lit = Palette::surface.brighter(0.35f);

    auto image = paintOf(picker);
    const auto current = WavePicker::cellBounds(7), other = WavePicker::cellBounds(6);
    // The current cell's outline shows in the MACHINE colour at both side edges, while x + 101
    // lies just inside it on the plain fill.
    EXPECT_TRUE(near(image.getPixelAt(current.getX(), current.getY() + 25), laneColours[2]));
    EXPECT_TRUE(near(image.getPixelAt(current.getRight() - 1, current.getY() + 25), laneColours[2]));
    EXPECT_TRUE(near(image.getPixelAt(current.getX() + 101, current.getY() + 25), plain, 3)) << "inside the outline";
    EXPECT_TRUE(near(image.getPixelAt(other.getX(), other.getY() + 25), plain, 3));

    // The title in the text colour; a family's wave in the bright MACHINE colour, a texture's stand-in
    // dim (drawn at alpha 0.75).
    int title = 0, family = 0, texture = 0;
    for (int y = 2; y < 20; ++y)
        for (int x = 6; x < 200; ++x) title += near(image.getPixelAt(x, y), Palette::text, 40) ? 1 : 0;
    // The area where a cell draws its wave. Cell 6 at (4, 130, 104, 50) loses its 15-pixel top
    // strip and is inset 6 across and 3 down, giving (10, 148, 92, 29).
    const auto wave = [](int i) { return WavePicker::cellBounds(i).withTrimmedTop(15).reduced(6, 3); };
    for (int y = 0; y < picker.getHeight(); ++y)
        for (int x = 0; x < picker.getWidth(); ++x)
        {
            const auto p = image.getPixelAt(x, y);
            family += wave(6).contains(x, y) && near(p, laneColours[2].brighter(0.35f), 12) ? 1 : 0;
            texture += wave(0).contains(x, y) && near(p, plain.interpolatedWith(Palette::dimText, 0.75f), 12) ? 1 : 0;
        }
    EXPECT_GT(title, 20);
    EXPECT_GT(family, 20);
    EXPECT_GT(texture, 20);

    // Hovering cell 6 lights it, while the current cell keeps its plain fill.
    picker.mouseMove(mouseAt(picker, other.getCentre()));
    image = paintOf(picker);
    EXPECT_TRUE(near(image.getPixelAt(other.getX(), other.getY() + 25), lit, 3));
    EXPECT_TRUE(near(image.getPixelAt(current.getX() + 101, current.getY() + 25), plain, 3));
}

TEST_F(WavePickerView, ACornerThumbnailOpensItsPickerWhichPreviewsInTheWaveView)
{
    AyTumboProcessor processor;
    AyTumboPanel panel(processor);
    CloseCallOutBoxes closer;
    // One thumbnail per corner; the second is corner B.
    const auto thumbs = findAll<CornerThumb>(panel);
    ASSERT_EQ(thumbs.size(), 4u);
    auto* thumbB = thumbs[1];
    EXPECT_EQ(thumbB->getBounds(), juce::Rectangle<int>(850, 148, 28, 23));
    EXPECT_EQ(thumbB->getTooltip(), "Corner B: click to see every wave and pick one.");
    EXPECT_EQ(thumbB->getMouseCursor(), juce::MouseCursor(juce::MouseCursor::PointingHandCursor));
    const auto views = findAll<WaveView>(panel);
    ASSERT_EQ(views.size(), 1u);
    auto& view = *views[0];

    // A dragged mouse-up opens nothing, and only the plain one below opens the picker.
    thumbB->mouseUp(mouseAt(*thumbB, {5, 5}, true));
    EXPECT_EQ(openPicker(panel), nullptr) << "a drag opens nothing";
    thumbB->mouseUp(mouseAt(*thumbB, {5, 5}));
    auto* picker = openPicker(panel);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->getTitle(), "MACHINE  corner B");
    EXPECT_EQ(picker->getParamId(), "m_mat_b");
    EXPECT_EQ(picker->getCells().size(), 21u);
    // Cell 5 is a family, and it keeps all 16 frames because the corner picker asks for every
    // frame.
    EXPECT_EQ(picker->getCells()[5].frameCount, 16) << "every frame of a family";

    // A texture: the preview has no frames; a family: its 16; off the cells: the live wave again.
    picker->mouseMove(mouseAt(*picker, WavePicker::cellBounds(2).getCentre()));
    EXPECT_TRUE(view.isPreviewing());
    EXPECT_EQ(view.shownFrameCount(), 0);
    picker->mouseMove(mouseAt(*picker, WavePicker::cellBounds(9).getCentre()));
    EXPECT_EQ(view.shownFrameCount(), 16);
    // Off the cells the preview ends, and the view shows the live morph again with as many frames
    // as machineMorphFrames reports.
    picker->mouseMove(mouseAt(*picker, {110, 30}));
    EXPECT_FALSE(view.isPreviewing());
    int live = 0;
    processor.machineMorphFrames(live);
    EXPECT_EQ(view.shownFrameCount(), live);

    // A click on cell 12 sets corner B to 12. Once the box has closed, the view no longer
    // previews.
    picker->mouseUp(mouseAt(*picker, WavePicker::cellBounds(12).getCentre()));
    EXPECT_EQ(processor.paramValue("m_mat_b"), 12.0f);
    runPendingMessages();
    EXPECT_EQ(openPicker(panel), nullptr);
    EXPECT_FALSE(view.isPreviewing());
}
