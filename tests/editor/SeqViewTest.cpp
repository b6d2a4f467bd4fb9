// The step-sequencer view: its layout and captions on the default pattern, clicks on the cells,
// the step editor strip, the Euclid filler, CLEAR, the length and rate boxes, M and S, the
// painting of the cells and the playhead, and the panel's refresh after a state load.

#include "EditorSupport.h"
#include "SeqViewPixels.h"

#include "common/ProcessorHarness.h"
#include "editor/seqview/SeqView.h"

#include <set>

namespace
{

using aytumbo::seq::Pattern;
using aytumbo::seq::Step;
using seqpixels::barColour;
using seqpixels::cellFill;

// Fills the view's colour set from the Palette in the order the braces give, with the five lane
// colours last, so the painted pixels can be checked against the seqpixels helpers, which read the
// same Palette and laneColours.
SeqColours paletteColours()
{
    return {
        Palette::accent,  Palette::surface,
        Palette::lines,   Palette::text,
        Palette::dimText, {laneColours[0], laneColours[1], laneColours[2], laneColours[3], laneColours[4]}};
}

// Every test builds the view at 1740 x 274; the cell geometry checked below (cells from x 236, a
// pitch of 1498 / 32 px) and seqpixels::kCellPitch both hold only at this width.
std::unique_ptr<SeqView> makeView(AyTumboProcessor& processor)
{
    auto view = std::make_unique<SeqView>(processor, paletteColours());
    view->setBounds(0, 0, 1740, 274); // the place the panel gives it
    return view;
}

// Scans all kMaxSteps steps, not just the lane's length, so steps that sit hidden past the length
// also count in the comparisons.
std::vector<int> onSteps(const Pattern& p, int lane)
{
    std::vector<int> on;
    for (int i = 0; i < aytumbo::seq::kMaxSteps; ++i)
        if (p.lanes[lane].steps[i].on != 0) on.push_back(i);
    return on;
}

// Searches only the panel's direct children and returns the first SeqView found, or nullptr when
// there is none.
SeqView* seqViewOf(AyTumboPanel& panel)
{
    for (auto* child : panel.getChildren())
        if (auto* v = dynamic_cast<SeqView*>(child)) return v;
    return nullptr;
}

// Builds a synthetic single-click event at a point in c's own coordinates, with c as both the
// event and the originating component, zero pressure and tilt, and the same time for the event and
// the mouse-down.
juce::MouseEvent mouseAt(juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(source, at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, at, now, 1, false);
}

const juce::ModifierKeys leftButton(juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys rightButton(juce::ModifierKeys::rightButtonModifier);
// Left button with ctrl held; on a cell this selects without flipping, as a right click does.
const juce::ModifierKeys ctrlLeft(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);

// Calls the row's mouseDown directly at the cell's centre, so no desktop hit-testing or dispatch
// takes part.
void clickCell(SeqView& view, int lane, int cell, juce::ModifierKeys mods = leftButton)
{
    auto& row = view.row(lane);
    row.mouseDown(mouseAt(row, row.cellBounds(cell).getCentre(), mods));
}

void press(juce::Button& button, int times = 1)
{
    for (int i = 0; i < times; ++i)
    {
        // JUCE's triggerClick posts its click as a message, so the queue is pumped after each
        // press; otherwise the clicks would not land before the next press or the checks that
        // follow.
        button.triggerClick();
        runPendingMessages();
    }
}

// The cells whose top edge carries the playhead's outline in the text colour (row pixels 3 and
// the cell's middle column).
std::set<int> playheadCells(const juce::Image& rowImage, const SeqView::Row& row)
{
    // Samples pixel row 3, the cells' top edge, at each cell's centre column, and keeps the cells
    // that match the text colour within a tolerance of 12.
    std::set<int> cells;
    for (int i = 0; i < aytumbo::seq::kMaxSteps; ++i)
        if (near(rowImage.getPixelAt(int(row.cellBounds(i).getCentreX()), 3), Palette::text, 12))
            cells.insert(i);
    return cells;
}

} // namespace

using SeqViewTest = ThemeFixture;

TEST(SeqViewCaptions, StepAndSliderTexts)
{
    // stepCaption takes a lane index and a zero-based step and shows the step one-based; an off
    // step gets " (off)". Pitch shows "+" only above zero.
    EXPECT_EQ(stepCaption(1, 4, false), "STEP  SNARE 5 (off)");
    EXPECT_EQ(stepCaption(4, 31, true), "STEP  HIHAT 32");
    EXPECT_EQ(pitchText(3), "PITCH +3");
    EXPECT_EQ(pitchText(0), "PITCH 0");
    EXPECT_EQ(pitchText(-5), "PITCH -5");
    EXPECT_EQ(velocityText(127), "VELOCITY 127");
    EXPECT_EQ(chanceText(60), "CHANCE 60 %");
}

TEST_F(SeqViewTest, LaysOutRowsAndStripAndShowsTheDefaultPattern)
{
    AyTumboProcessor processor;
    auto view = makeView(processor);

    // The default pattern's Euclid counts and lengths per lane; for example, BODY's 6 hits are its
    // on-steps 0, 3, 6, 8, 11 and 14 out of 16.
    const char* hitCaptions[] = {"6 hits", "3 hits", "3 hits", "4 hits", "10 hits"};
    const char* lengths[] = {"16", "16", "7", "12", "16"};
    const char* names[] = {"BODY", "SNARE", "MACHINE", "METAL", "HIHAT"};
    for (int lane = 0; lane < 5; ++lane)
    {
        auto& row = view->row(lane);
        // Rows sit 48 px apart and are 45 px tall, so lane 4 runs from y 192 to 237 and the step
        // strip below them starts at y 244.
        EXPECT_EQ(row.getBounds(), juce::Rectangle<int>(0, 48 * lane, 1740, 45)) << lane;
        EXPECT_EQ(row.hits.label.getText(), hitCaptions[lane]);
        EXPECT_EQ(row.rot.label.getText(), "rot 0");
        EXPECT_EQ(row.lengthBox.getText(), lengths[lane]);
        EXPECT_EQ(row.rateBox.getText(), "1/16");
        EXPECT_EQ(row.nameLabel.getText(), names[lane]);
        EXPECT_EQ(row.nameLabel.findColour(juce::Label::textColourId), laneColours[lane]);
    }

    // The bounds below are local to their parents: the row for the lane controls, the view for the
    // strip, and the hits stepper for its own parts (less 0..11, label 11..53, more 53..64, which
    // makes the stepper 64 wide).
    auto& row = view->row(2);
    const std::pair<juce::Component*, juce::Rectangle<int>> places[] = {
        {&row.nameLabel, {6, 2, 62, 18}},
        {&row.muteButton, {68, 3, 22, 18}},
        {&row.soloButton, {92, 3, 22, 18}},
        {&row.clearButton, {118, 3, 48, 18}},
        {&row.euclidLabel, {168, 3, 60, 18}},
        {&row.lengthBox, {6, 24, 40, 20}},
        {&row.rateBox, {48, 24, 56, 20}},
        {&row.hits, {106, 24, 64, 20}},
        {&row.rot, {172, 24, 56, 20}},
        {&view->stepLabel, {6, 244, 160, 24}},
        {&view->cornerBox, {170, 244, 150, 24}},
        {&view->ratchetBox, {326, 244, 110, 24}},
        {&view->pitchSlider, {444, 244, 130, 24}},
        {&view->velocitySlider, {580, 244, 130, 24}},
        {&view->chanceSlider, {716, 244, 130, 24}},
        {&row.hits.lessButton, {0, 0, 11, 20}},
        {&row.hits.moreButton, {53, 0, 11, 20}},
        {&row.hits.label, {11, 0, 42, 20}},
    };
    for (const auto& [component, bounds] : places)
        EXPECT_EQ(component->getBounds(), bounds) << component->getName();
    // 32 cells of (1740 - 242) / 32 px from x = 236.
    EXPECT_NEAR(row.cellBounds(0).getX(), 237.0f, 1e-4f);
    // Cell 0 starts 1 px in from x 236, and cell 31 ends 1 px short of 236 + 1498 = 1734, at 1733.
    // Cells run from y 3 to 42, which gives the height of 39.
    EXPECT_NEAR(row.cellBounds(31).getRight(), 236.0f + 1498.0f - 1.0f, 1e-3f);
    EXPECT_NEAR(row.cellBounds(5).getHeight(), 39.0f, 1e-4f);

    // The strip shows BODY 1: on, corner A, velocity 120.
    EXPECT_EQ(view->stepLabel.getText(), "STEP  BODY 1");
    EXPECT_EQ(view->cornerBox.getText(), "Plays: corner A");
    EXPECT_EQ(view->ratchetBox.getText(), "No ratchet");
    EXPECT_EQ(view->pitchSlider.getTextFromValue(view->pitchSlider.getValue()), "PITCH 0");
    EXPECT_EQ(view->velocitySlider.getTextFromValue(view->velocitySlider.getValue()), "VELOCITY 120");
    EXPECT_EQ(view->chanceSlider.getTextFromValue(view->chanceSlider.getValue()), "CHANCE 100 %");
    // The corner box lists "the dot" first and then corners A to D, so item 4 is D. The rate box's
    // ids are rate + 1, which puts item 3, rate 3, at "1/16T". The length box has 32 entries.
    EXPECT_EQ(view->cornerBox.getNumItems(), 5);
    EXPECT_EQ(view->cornerBox.getItemText(4), "Plays: corner D");
    EXPECT_EQ(view->ratchetBox.getItemText(3), "Ratchet x4");
    EXPECT_EQ(row.rateBox.getItemText(3), "1/16T");
    EXPECT_EQ(row.lengthBox.getNumItems(), 32);
    EXPECT_EQ(view->velocitySlider.getMinimum(), 1.0);
    EXPECT_EQ(view->pitchSlider.getMaximum(), 12.0);
    // Both sides are cast to int, so the stored tint property is compared with the ARGB value as
    // an int.
    EXPECT_EQ(int(row.muteButton.getProperties()["tint"]), int(0xffc0443a));
    EXPECT_EQ(int(row.soloButton.getProperties()["tint"]), int(0xffd9b44a));
    EXPECT_EQ(row.soloButton.getTooltip(), "Solo: only soloed lanes play.");
    EXPECT_EQ(row.rot.lessButton.getTooltip(), "Euclid: turn the hits by steps (at once).");
}

TEST_F(SeqViewTest, PanelPlacesTheViewAndItsMAndSAreTheLanesParameters)
{
    AyTumboProcessor processor;
    AyTumboPanel panel(processor);
    auto* view = seqViewOf(panel);
    ASSERT_NE(view, nullptr);
    // The panel places the view at x 20, y 794, at the size makeView uses.
    EXPECT_EQ(view->getBounds(), juce::Rectangle<int>(20, 794, 1740, 274));

    // The lane box's M of METAL (panel x 294 * 3 + 232, y 67) follows a click on the row's M.
    juce::Button* laneMute = nullptr;
    // Finds METAL's mute in the panel's lane box by its exact bounds (x 294 * 3 + 232 = 1114); the
    // test fails at the ASSERT if that layout moves.
    for (auto* child : panel.getChildren())
        if (child->getBounds() == juce::Rectangle<int>(294 * 3 + 232, 67, 26, 22))
            laneMute = dynamic_cast<juce::Button*>(child);
    ASSERT_NE(laneMute, nullptr);
    press(view->row(3).muteButton);
    // The row's M writes the lane's parameter ("x_mute" for METAL), and the lane box's button
    // follows that parameter. The binding runs both ways, as the host's "b_solo" change below
    // shows.
    EXPECT_EQ(processor.paramValue("x_mute"), 1.0f);
    EXPECT_TRUE(laneMute->getToggleState());
    press(view->row(4).soloButton);
    EXPECT_EQ(processor.paramValue("h_solo"), 1.0f);
    // And the other way: the host sets BODY's solo, the row's S follows.
    processor.setParam("b_solo", 1.0f);
    runPendingMessages();
    EXPECT_TRUE(view->row(0).soloButton.getToggleState());
    press(view->row(3).muteButton);
    EXPECT_EQ(processor.paramValue("x_mute"), 0.0f);
    EXPECT_FALSE(laneMute->getToggleState());
}

TEST_F(SeqViewTest, ClicksFlipAndSelectRightAndCtrlClicksOnlySelect)
{
    // Each case gets a fresh processor and view, so flips never pile up. Left clicks toggle the
    // step's on flag even past the lane's length. Right and ctrl-left clicks change nothing and
    // only select.
    struct Case
    {
        int lane, cell;
        juce::ModifierKeys mods;
        bool flips;
        const char* caption;
    } cases[] = {
        {0, 0, leftButton, true, "STEP  BODY 1 (off)"}, // on -> off
        {1, 5, leftButton, true, "STEP  SNARE 6"},      // off -> on
        {2, 10, leftButton, true, "STEP  MACHINE 11"},  // past the length of 7
        {4, 0, rightButton, false, "STEP  HIHAT 1"},    // stays on
        {3, 3, ctrlLeft, false, "STEP  METAL 4 (off)"}, // stays off
        {4, 31, rightButton, false, "STEP  HIHAT 32 (off)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.caption);
        AyTumboProcessor processor;
        auto view = makeView(processor);
        auto expected = processor.copyPattern();
        // The XOR turns 1 into 0 and 0 into 1, so one expected line covers both directions.
        if (c.flips) expected.lanes[c.lane].steps[c.cell].on ^= 1;
        clickCell(*view, c.lane, c.cell, c.mods);
        EXPECT_TRUE(processor.copyPattern() == expected);
        EXPECT_EQ(view->getSelectedLane(), c.lane);
        EXPECT_EQ(view->getSelectedStep(), c.cell);
        EXPECT_EQ(view->stepLabel.getText(), c.caption);
    }

    // Outside the cells (on the controls' side, on the row's top and bottom margins): nothing.
    AyTumboProcessor processor;
    auto view = makeView(processor);
    const auto before = processor.copyPattern();
    auto& row = view->row(1);
    const float x = row.cellBounds(4).getCentreX();
    // x 230 lies left of the cells, which start at 236. y 2.5 is above the cells' top edge at y 3,
    // and y 42 is their bottom edge, which is not inside.
    for (const auto at :
         {juce::Point<float>(230.0f, 20.0f), juce::Point<float>(x, 2.5f), juce::Point<float>(x, 42.0f)})
    {
        EXPECT_EQ(row.cellAt(at), -1);
        row.mouseDown(mouseAt(row, at, leftButton));
    }
    EXPECT_TRUE(processor.copyPattern() == before);
    // The default selection, BODY 1, is lane 0 and stays put.
    EXPECT_EQ(view->getSelectedLane(), 0);
    EXPECT_EQ(row.cellAt({x, 3.0f}), 4);
    // A point 0.01 px short of x 1734 still hits cell 31, although cellBounds(31) ends at 1733, so
    // hit-testing covers the full pitch, including the 1 px gaps.
    EXPECT_EQ(row.cellAt({236.0f + 1498.0f - 0.01f, 20.0f}), 31);
}

TEST_F(SeqViewTest, HiddenStepClickedPastTheLengthStaysDrawnEmptyAndDark)
{
    AyTumboProcessor processor;
    auto view = makeView(processor);
    clickCell(*view, 2, 10);
    // Step 10 of MACHINE is on, but with a length of 7 it counts for nothing, and the hits caption
    // stays at 3.
    EXPECT_EQ(processor.copyPattern().lanes[2].steps[10].on, 1);
    EXPECT_EQ(view->row(2).hits.label.getText(), "3 hits"); // only steps inside the length count

    auto& row = view->row(2);
    const auto image = paintOf(row);
    const auto cell = row.cellBounds(10);
    // y 30 lies mid-cell. A step past the length is drawn with the darker empty face even when it
    // is on.
    EXPECT_TRUE(near(image.getPixelAt(int(cell.getCentreX()), 30), cellFill(10, 7)))
        << image.getPixelAt(int(cell.getCentreX()), 30).toDisplayString(true);
    // The selection outline sits just outside the cell, above its top edge.
    const auto outline = image.getPixelAt(int(cell.getCentreX()), 2);
    EXPECT_GT(outline.getBrightness(), Palette::surface.getBrightness() + 0.1f);
    // Growing the length to 11 brings the step in.
    row.lengthBox.setSelectedId(11, juce::sendNotificationSync);
    view->refresh();
    EXPECT_EQ(row.hits.label.getText(), "4 hits");
}

TEST_F(SeqViewTest, PaintsBarsByChanceAndVelocityAndMutedLanesDim)
{
    AyTumboProcessor processor;
    auto view = makeView(processor);
    const auto pattern = processor.copyPattern();

    for (int lane = 0; lane < 5; ++lane)
    {
        auto& row = view->row(lane);
        const auto image = paintOf(row);
        const auto& lp = pattern.lanes[lane];
        for (int i = 0; i < 32; ++i)
        {
            // Low in the cell, clear of letters and ratchet marks.
            const auto at = juce::Point<int>(int(row.cellBounds(i).getCentreX()) + 3, 36);
            // lowCellColour draws an on-step inside the length as its bar and anything else as the
            // empty face. Sampling 3 px right of centre at y 36 stays clear of the cell's letters
            // and marks.
            const auto expected = seqpixels::lowCellColour(lp, lane, i);
            EXPECT_TRUE(near(image.getPixelAt(at.x, at.y), expected, 3))
                << lane << " " << i << ": " << image.getPixelAt(at.x, at.y).toDisplayString(true);
        }
    }

    // SNARE 16: chance 60 % -> a bar of (0.42 + 0.3) x 39 px standing on the cell's bottom (y 14..42).
    auto& snare = view->row(1);
    const auto image = paintOf(snare);
    const int x = int(snare.cellBounds(15).getCentreX());
    // A bar for chance 60 is 0.72 x 39 ≈ 28 px tall, rising from y 42 to about y 14. So y 11 shows
    // the empty face, which for step 15 is the 0.12-brighter face since 15 % 4 != 0, and y 17
    // shows the bar. With velocity 55 the bar's alpha is 55 x 0.65 / 127 + 0.35 ≈ 0.63.
    EXPECT_TRUE(near(image.getPixelAt(x, 11), cellFill(15, 16), 3));
    EXPECT_TRUE(near(image.getPixelAt(x, 17), barColour(pattern.lanes[1].steps[15], 1, 15, false), 3));

    // Muted: every bar at alpha 0.25, whatever its velocity; a click on M repaints at once.
    press(view->row(0).muteButton);
    EXPECT_EQ(processor.paramValue("b_mute"), 1.0f);
    const auto muted = paintOf(view->row(0));
    for (const int i : {0, 3})
    {
        const int cx = int(view->row(0).cellBounds(i).getCentreX()) + 3;
        EXPECT_TRUE(near(muted.getPixelAt(cx, 36), barColour(pattern.lanes[0].steps[i], 0, i, true), 3)) << i;
    }
}

TEST_F(SeqViewTest, StepEditorStripLoadsAndEditsTheSelectedStep)
{
    AyTumboProcessor processor;
    auto view = makeView(processor);
    // A right click selects SNARE 16 without flipping it, and the strip loads its stored velocity
    // 55, chance 60 and corner 0, which shows as "the dot".
    clickCell(*view, 1, 15, rightButton);
    EXPECT_EQ(view->stepLabel.getText(), "STEP  SNARE 16");
    EXPECT_EQ(view->velocitySlider.getTextFromValue(view->velocitySlider.getValue()), "VELOCITY 55");
    EXPECT_EQ(view->chanceSlider.getTextFromValue(view->chanceSlider.getValue()), "CHANCE 60 %");
    EXPECT_EQ(view->cornerBox.getText(), "Plays: the dot");

    auto expected = processor.copyPattern();
    auto& step = expected.lanes[1].steps[15];
    view->pitchSlider.setValue(3.0, juce::sendNotificationSync);
    view->velocitySlider.setValue(90.0, juce::sendNotificationSync);
    view->chanceSlider.setValue(25.0, juce::sendNotificationSync);
    // The corner box's ids are corner + 1, so id 4 writes corner 3 ("corner C"). The ratchet box's
    // ids equal the ratchet count, so id 3 writes 3.
    view->cornerBox.setSelectedId(4, juce::sendNotificationSync);
    view->ratchetBox.setSelectedId(3, juce::sendNotificationSync);
    step.pitch = 3;
    step.velocity = 90;
    step.chance = 25;
    step.corner = 3;
    step.ratchet = 3;
    EXPECT_TRUE(processor.copyPattern() == expected);
    EXPECT_EQ(view->pitchSlider.getTextFromValue(view->pitchSlider.getValue()), "PITCH +3");
    EXPECT_EQ(view->cornerBox.getText(), "Plays: corner C");

    // An off step takes edits too; its caption keeps "(off)".
    clickCell(*view, 1, 2, ctrlLeft);
    view->pitchSlider.setValue(-5.0, juce::sendNotificationSync);
    expected.lanes[1].steps[2].pitch = -5;
    EXPECT_TRUE(processor.copyPattern() == expected);
    EXPECT_EQ(view->stepLabel.getText(), "STEP  SNARE 3 (off)");

    // A ratchet of 0 reads as "No ratchet", and loading it writes nothing back.
    processor.editPattern([](Pattern& p) { p.lanes[4].steps[5].ratchet = 0; });
    expected.lanes[4].steps[5].ratchet = 0;
    clickCell(*view, 4, 5, rightButton);
    runPendingMessages();
    EXPECT_EQ(view->ratchetBox.getText(), "No ratchet");
    EXPECT_TRUE(processor.copyPattern() == expected);
}

TEST_F(SeqViewTest, LoadingTheEditorNeverWritesThePattern)
{
    AyTumboProcessor processor;
    const auto unbuilt = processor.copyPattern();
    auto view = makeView(processor);
    runPendingMessages();
    EXPECT_TRUE(processor.copyPattern() == unbuilt); // building the view wrote nothing
    // Values the controls cannot show as they are: they must stay as stored.
    processor.editPattern(
        [](Pattern& p)
        {
            // The Step braces here are on, corner, pitch, velocity, chance, ratchet, the order the
            // CLEAR test's default step bears out. Velocity 0 lies below the slider's minimum of
            // 1, so a control that clamped it and wrote back would change the pattern.
            p.lanes[0].steps[7] = Step{1, 4, -12, 0, 0, 0}; // velocity and ratchet 0 are below the controls
            p.lanes[3].steps[20] = Step{1, 2, 12, 127, 100, 2};
        });
    const auto before = processor.copyPattern();
    for (int lane = 0; lane < 5; ++lane)
        for (int step = 0; step < 32; step += 3) view->selectStep(lane, step);
    view->selectStep(3, 20);
    view->refresh();
    view->selectStep(0, 7);
    runPendingMessages();
    EXPECT_TRUE(processor.copyPattern() == before);
}

TEST_F(SeqViewTest, EuclidMoreLessAndRotateOnSeveralLanes)
{
    enum Control
    {
        hitsMore,
        hitsLess,
        rotMore,
        rotLess
    };
    struct Case
    {
        const char* name;
        int lane;
        std::vector<Control> presses;
        std::vector<int> on;
        const char *hits, *rot;
    } cases[] = {
        {"SNARE 5 of 16", 1, {hitsMore, hitsMore}, {0, 4, 7, 10, 13}, "5 hits", "rot 0"},
        {"SNARE 5 of 16 turned by 1", 1, {hitsMore, hitsMore, rotMore}, {1, 5, 8, 11, 14}, "5 hits", "rot 1"},
        {"MACHINE 4 of 7", 2, {hitsMore}, {0, 2, 4, 6}, "4 hits", "rot 0"},
        {"METAL 3 of 12", 3, {hitsLess}, {0, 4, 8}, "3 hits", "rot 0"},
        {"HIHAT 9 of 16", 4, {hitsLess}, {0, 2, 4, 6, 8, 9, 11, 13, 15}, "9 hits", "rot 0"},
        // rot "less" at 0 wraps to length - 1, the hits figure moved one step earlier.
        {"BODY 6 of 16 turned by 15", 0, {rotLess}, {2, 5, 7, 10, 13, 15}, "6 hits", "rot 15"},
        {"MACHINE all 7",
         2,
         {hitsMore, hitsMore, hitsMore, hitsMore},
         {0, 1, 2, 3, 4, 5, 6},
         "7 hits",
         "rot 0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        AyTumboProcessor processor;
        auto view = makeView(processor);
        auto& row = view->row(c.lane);
        // A step past the length and the other fields of every step stay as they are.
        processor.editPattern([&](Pattern& p) { p.lanes[c.lane].steps[25] = Step{1, 2, 3, 40, 50, 2}; });
        auto expected = processor.copyPattern();
        for (const auto control : c.presses)
            press(control == hitsMore   ? row.hits.moreButton
                  : control == hitsLess ? row.hits.lessButton
                  : control == rotMore  ? row.rot.moreButton
                                        : row.rot.lessButton);
        const int length = expected.lanes[c.lane].length;
        // Only the on flags inside the length are redone, so the expected pattern clears them and
        // sets the case's list.
        for (int i = 0; i < length; ++i) expected.lanes[c.lane].steps[i].on = 0;
        for (const int i : c.on) expected.lanes[c.lane].steps[i].on = 1;
        // The on-step lists are compared first, so a failure prints the indices; the whole pattern
        // is compared after.
        EXPECT_EQ(onSteps(processor.copyPattern(), c.lane), onSteps(expected, c.lane));
        EXPECT_TRUE(processor.copyPattern() == expected);
        EXPECT_EQ(row.hits.label.getText(), c.hits);
        EXPECT_EQ(row.rot.label.getText(), c.rot);
    }
}

TEST_F(SeqViewTest, EuclidRefusesMoreAtTheLengthAndLessAtZero)
{
    AyTumboProcessor processor;
    auto view = makeView(processor);
    auto& machine = view->row(2);
    // MACHINE starts at 3 of 7; four presses of more reach 7 of 7, and a further press changes
    // nothing.
    press(machine.hits.moreButton, 4); // 7 of 7
    auto before = processor.copyPattern();
    press(machine.hits.moreButton);
    EXPECT_TRUE(processor.copyPattern() == before);
    EXPECT_EQ(machine.hits.label.getText(), "7 hits");

    auto& body = view->row(0);
    press(body.clearButton);
    before = processor.copyPattern();
    press(body.hits.lessButton);
    EXPECT_TRUE(processor.copyPattern() == before);
    EXPECT_EQ(body.hits.label.getText(), "0 hits");

    // A lane of length 1 keeps its rotation at 0.
    auto& metal = view->row(3);
    // Id 1 gives length 1, where any rotation taken modulo 1 is 0.
    metal.lengthBox.setSelectedId(1, juce::sendNotificationSync);
    press(metal.rot.moreButton);
    EXPECT_EQ(metal.rot.label.getText(), "rot 0");
    press(metal.rot.lessButton);
    EXPECT_EQ(metal.rot.label.getText(), "rot 0");
}

TEST_F(SeqViewTest, WheelStepsTheSteppers)
{
    struct Case
    {
        float dx, dy;
        bool reversed;
        int step;
    } cases[] = {
        {0.0f, 0.5f, false, 1},  {0.0f, -0.5f, false, -1}, {0.5f, 0.1f, false, -1},
        {-0.5f, 0.0f, false, 1}, {0.0f, 0.5f, true, -1},   {0.0f, 0.0f, false, 0},
    };
    for (const auto& c : cases)
    {
        juce::MouseWheelDetails wheel{c.dx, c.dy, c.reversed, false, false};
        EXPECT_EQ(wheelStep(wheel), c.step) << c.dx << " " << c.dy << " " << c.reversed;
    }

    AyTumboProcessor processor;
    auto view = makeView(processor);
    auto& snare = view->row(1).hits;
    // One upward wheel notch on SNARE's hits stepper acts as "more", taking 3 hits to 4 at 0, 4, 8
    // and 12.
    snare.mouseWheelMove(mouseAt(snare, {30.0f, 10.0f}, {}),
                         juce::MouseWheelDetails{0.0f, 0.3f, false, false, false});
    EXPECT_EQ(snare.label.getText(), "4 hits");
    EXPECT_EQ(onSteps(processor.copyPattern(), 1), (std::vector<int>{0, 4, 8, 12}));
}

TEST_F(SeqViewTest, ClearResetsAll32StepsAndKeepsLengthAndRate)
{
    AyTumboProcessor processor;
    auto view = makeView(processor);
    processor.editPattern(
        [](Pattern& p)
        {
            // This step sits past MACHINE's length of 7, and rate 4 reads "1/32"; CLEAR must reset
            // the step but keep the rate and the length.
            p.lanes[2].steps[20] = Step{1, 3, 5, 30, 10, 4};
            p.lanes[2].rate = 4;
        });
    auto expected = processor.copyPattern();
    clickCell(*view, 2, 5, rightButton);
    EXPECT_EQ(view->stepLabel.getText(), "STEP  MACHINE 6");

    press(view->row(2).clearButton);
    // CLEAR sets all 32 steps to off, corner 0, pitch 0, velocity 100, chance 100, ratchet 1.
    for (auto& s : expected.lanes[2].steps) s = Step{0, 0, 0, 100, 100, 1};
    EXPECT_TRUE(processor.copyPattern() == expected);
    EXPECT_EQ(processor.copyPattern().lanes[2].length, 7);
    EXPECT_EQ(view->row(2).hits.label.getText(), "0 hits");
    EXPECT_EQ(view->row(2).rateBox.getText(), "1/32");
    // The selection survives CLEAR, and the strip reloads from the cleared step.
    EXPECT_EQ(view->stepLabel.getText(), "STEP  MACHINE 6 (off)");
    EXPECT_EQ(view->cornerBox.getText(), "Plays: the dot");
}

TEST_F(SeqViewTest, LengthAndRateBoxesWriteTheLane)
{
    AyTumboProcessor processor;
    auto view = makeView(processor);
    auto expected = processor.copyPattern();
    auto& body = view->row(0);
    // Length id 5 gives length 5; rate id 1 gives rate 0, "1/8".
    body.lengthBox.setSelectedId(5, juce::sendNotificationSync);
    body.rateBox.setSelectedId(1, juce::sendNotificationSync);
    expected.lanes[0].length = 5;
    expected.lanes[0].rate = 0;
    EXPECT_TRUE(processor.copyPattern() == expected); // no step changes
    // The boxes write the lane without reloading the row. Selecting a step reloads it, and BODY
    // then counts its on-steps 0 and 3 inside the 5.
    EXPECT_EQ(body.hits.label.getText(), "6 hits");   // the old count until the next reload
    view->selectStep(0, 0);
    EXPECT_EQ(body.hits.label.getText(), "2 hits");
    EXPECT_EQ(body.rateBox.getText(), "1/8");

    view->row(4).rateBox.setSelectedId(4, juce::sendNotificationSync);
    // Rate id 4 writes rate 3.
    EXPECT_EQ(processor.copyPattern().lanes[4].rate, 3);
}

TEST_F(SeqViewTest, PlayheadFollowsTheCurrentStepsWhileTheTransportRuns)
{
    testproc::ProcessorHarness harness;
    auto& processor = harness.processor();
    auto view = makeView(processor);
    for (int lane = 0; lane < 5; ++lane)
        EXPECT_TRUE(playheadCells(paintOf(view->row(lane)), view->row(lane)).empty());

    // At 120 bpm a 1/16 step lasts 0.125 s, which is 6000 samples at the harness's rate. Each
    // render spans 2 steps; the first adds half a step, so every check lands mid-step, clear of
    // step boundaries.
    harness.playHost(120.0);
    std::set<int> seen[5];
    // 120 bpm, 1/16: a step every 6000 samples; look a little after every second step.
    for (int k = 0; k < 8; ++k)
    {
        harness.render(12000 + (k == 0 ? 3000 : 0));
        for (int lane = 0; lane < 5; ++lane)
        {
            const int current = processor.currentStep(lane);
            const int length = processor.copyPattern().lanes[lane].length;
            ASSERT_GE(current, 0);
            ASSERT_LT(current, length);
            EXPECT_EQ(playheadCells(paintOf(view->row(lane)), view->row(lane)), std::set<int>{current})
                << lane << " at step " << current;
            seen[lane].insert(current);
        }
    }
    // Two steps per check over 8 checks reach at least 4 distinct steps in every lane: 6 in
    // METAL's 12 and all 7 in MACHINE's 7.
    for (int lane = 0; lane < 5; ++lane) EXPECT_GE(seen[lane].size(), 4u) << lane;

    // A current step at or past a shortened length draws no playhead.
    int shortened = 0;
    for (int lane = 0; lane < 5; ++lane)
    {
        const int current = processor.currentStep(lane);
        if (current < 1) continue;
        // Setting the length to the current step leaves that step just past the end. Lanes at step
        // 0 are skipped, since the smallest length is 1.
        view->row(lane).lengthBox.setSelectedId(current, juce::sendNotificationSync);
        EXPECT_TRUE(playheadCells(paintOf(view->row(lane)), view->row(lane)).empty()) << lane;
        ++shortened;
    }
    // At least one lane must have been shortened, or this section would have checked nothing.
    EXPECT_GT(shortened, 0);

    harness.stopHost();
    harness.render(1024);
    for (int lane = 0; lane < 5; ++lane)
    {
        // After the transport stops, each lane reports -1 and no cell carries the playhead.
        EXPECT_EQ(processor.currentStep(lane), -1);
        EXPECT_TRUE(playheadCells(paintOf(view->row(lane)), view->row(lane)).empty()) << lane;
    }
}

TEST_F(SeqViewTest, PanelRefreshAfterAStateLoadShowsTheLoadedLengthsAndRates)
{
    AyTumboProcessor source;
    source.editPattern(
        [](Pattern& p)
        {
            p.lanes[0].length = 9;
            p.lanes[0].rate = 0;
            p.lanes[3].rate = 4;
            p.lanes[0].steps[1].on = 1;
        });
    juce::MemoryBlock state;
    // The source saves BODY at length 9 and rate 0 with step 1 turned on, and METAL at rate 4;
    // these are loaded into a second processor that has a panel attached.
    source.getStateInformation(state);

    AyTumboProcessor processor;
    AyTumboPanel panel(processor);
    auto* view = seqViewOf(panel);
    ASSERT_NE(view, nullptr);

    processor.setStateInformation(state.getData(), int(state.getSize()));
    // Loading the state leaves a message on the queue, and pumping it lets the panel refresh from
    // the loaded pattern.
    runPendingMessages(); // the editorNotify message refreshes the panel
    EXPECT_EQ(view->row(0).lengthBox.getText(), "9");
    EXPECT_EQ(view->row(0).rateBox.getText(), "1/8");
    EXPECT_EQ(view->row(0).hits.label.getText(), "5 hits"); // 0, 1, 3, 6 and 8 inside the 9 steps
    EXPECT_EQ(view->row(3).rateBox.getText(), "1/32");

    // The loaded values are not written back later: an edit made right after the refresh holds.
    processor.editPattern([](Pattern& p) { p.lanes[0].length = 12; });
    // The panel refreshes while the pattern holds length 12, and the pattern is then set to 10.
    // Pumping must not let the refresh's box updates write 12, or the loaded 9, back over the 10.
    panel.refreshFromProcessor();
    processor.editPattern([](Pattern& p) { p.lanes[0].length = 10; });
    runPendingMessages();
    EXPECT_EQ(processor.copyPattern().lanes[0].length, 10);
}
