// The source choosers of BODY, SNARE and HIHAT: their buttons and captions, the sample chooser's
// flow through the desktop layer (loads, refusals, Cancel, a late answer), the clicks in the
// preview box, the wave hovered in the picker, and the sample preview.

#include "SourcesSupport.h"

#include "library/samples/LaneSampleFile.h"
#include "samples/SoundFiles.h"

using namespace sourcestest;

namespace
{

// One row per lane that has a source chooser: the lane index, the chooser's x on the panel, the
// prefix of its parameter ids, and the name used in traces and chooser titles.
struct SourceLane
{
    int lane, x;
    const char* prefix;
    const char* name;
};
// Only lanes 0, 1 and 4 have a chooser, and all of them sit at y 256 with size 266 x 48, so only x
// tells them apart.
const SourceLane kSourceLanes[] = {{0, 24, "b_", "BODY"}, {1, 318, "s_", "SNARE"}, {4, 1200, "h_", "HIHAT"}};

// Finds the chooser by its exact bounds on the panel. It returns null for a lane missing from
// kSourceLanes, or when no LaneSource child sits at those bounds, so callers ASSERT on the result.
LaneSource* sourceOf(AyTumboPanel& panel, int lane)
{
    for (const auto& l : kSourceLanes)
        if (l.lane == lane) return childAt<LaneSource>(panel, {l.x, 256, 266, 48});
    return nullptr;
}

// The refresh makes the buttons, caption and paint read the new parameter value before the next
// check runs, instead of waiting for a later update.
void setAndRefresh(AyTumboProcessor& processor, LaneSource& source, const juce::String& id, float value)
{
    processor.setParam(id, value);
    source.refresh(false);
}

// A sample of 64 * 100 values: magnitude `first` in its first half, `second` in its second.
std::unique_ptr<aytumbo::LaneSample> twoLevelSample(float first, float second)
{
    // Gives 100 values to each of 64 buckets. Index 3200 is the midpoint, so buckets 0 to 31 peak
    // at `first` and buckets 32 to 63 peak at `second`; the alternating sign keeps each bucket's
    // peak equal to that magnitude.
    auto s = std::make_unique<aytumbo::LaneSample>();
    for (int i = 0; i < 6400; ++i) s->samples.push_back((i % 2 == 0 ? 1.0f : -1.0f) * (i < 3200 ? first : second));
    return s;
}

} // namespace

using LaneSourceView = ThemeFixture;

// For each lane, button i sits at x 52 i, 50 wide with a 2 px gap: x 0, 52 and 104. The buttons
// don't toggle on click, so their lit state can only follow the parameter.
TEST_F(LaneSourceView, ButtonsAndCaptionFollowTheSource)
{
    AyTumboProcessor processor;
    AyTumboPanel panel(processor);
    for (const auto& l : kSourceLanes)
    {
        SCOPED_TRACE(l.name);
        auto* source = sourceOf(panel, l.lane);
        ASSERT_NE(source, nullptr);
        // Builds a lane's parameter ids, for example "s_source" or "s_wave" for SNARE.
        const auto id = [&](const char* what) { return juce::String(l.prefix) + what; };
        const char* texts[] = {"SYNTH", "WAVE", "SAMPLE"};
        for (int i = 0; i < 3; ++i)
        {
            auto& b = source->sourceButton(i);
            EXPECT_EQ(b.getButtonText(), texts[i]);
            EXPECT_EQ(b.getBounds(), juce::Rectangle<int>(i * 52, 2, 50, 22));
            EXPECT_EQ(int(b.getProperties()["tint"]), int(laneColours[l.lane].getARGB()));
            EXPECT_FALSE(b.getClickingTogglesState());
            EXPECT_TRUE(b.getTooltip().isNotEmpty());
        }
        EXPECT_EQ(source->getTooltip(), "");
        EXPECT_EQ(source->sourceButton(1).getTooltip(),
                  "The lane's oscillator plays a built-in wave: click the box to see them all.");
        EXPECT_EQ(source->getLoadButton().getBounds(), juce::Rectangle<int>(106, 26, 50, 20));
        EXPECT_EQ(source->getCaption().getFont().getHeight(), 10.5f);
        EXPECT_EQ(source->getCaption().findColour(juce::Label::textColourId), laneColours[l.lane].brighter(0.3f));

        // The rows run in order on one processor. The last row finds the sample installed by the
        // row before it, and it shows that SYNTH hides the sample's name.
        struct Case
        {
            int source, wave;
            const char* sample;
            const char* caption;
        } cases[] = {
            {0, 0, nullptr, "The lane's own sound"},
            {1, 2, nullptr, "Fold Fire  (click the box)"},
            {1, 15, nullptr, "Stack  (click the box)"},
            {2, 15, nullptr, "No sample yet"},
            {2, 15, "Kick 909", "Kick 909"},
            {0, 15, "Kick 909", "The lane's own sound"},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.caption);
            // The sample goes in before the source switches, so the first refresh on SAMPLE
            // already finds it.
            if (c.sample != nullptr)
                processor.installSample(aytumbo::sampleSlotOfLane(l.lane), twoLevelSample(0.5f, 0.5f), c.sample);
            processor.setParam(id("wave"), float(c.wave));
            setAndRefresh(processor, *source, id("source"), float(c.source));
            EXPECT_EQ(source->getCaption().getText(), c.caption);
            for (int i = 0; i < 3; ++i) EXPECT_EQ(source->sourceButton(i).getToggleState(), i == c.source);
            const bool load = c.source == 2;
            EXPECT_EQ(source->getLoadButton().isVisible(), load);
            // The caption gives up room to the load button when it is visible: 104 px wide plus a
            // 2 px gap reaches the button at x 106, and 106 + 50 = 156 is the full width it has
            // otherwise.
            EXPECT_EQ(source->getCaption().getBounds(), juce::Rectangle<int>(0, 26, load ? 104 : 156, 20));
        }
    }
}

TEST_F(LaneSourceView, TheSampleChooserLoadsReportsAFailureAndIgnoresCancel)
{
    using namespace soundfiles;
    RecordingPlatform platform;
    AyTumboProcessor processor;
    AyTumboPanel panel(processor);
    auto* source = sourceOf(panel, 1);
    ASSERT_NE(source, nullptr);

    // SAMPLE on a lane without a sample switches the source and opens the chooser at once.
    source->sourceButton(2).triggerClick();
    // triggerClick acts through the message queue, so the queue must run before the parameter and
    // the chooser request can be checked.
    runPendingMessages();
    EXPECT_EQ(processor.paramValue("s_source"), 2.0f);
    ASSERT_EQ(platform.requests.size(), 1u);
    EXPECT_EQ(platform.requests[0].title, "A sample for SNARE");
    // The bracketed forms repeat each extension so that it matches in any letter case wherever the
    // glob matching is case-sensitive.
    EXPECT_EQ(platform.requests[0].patterns,
              "*.wav;*.bwf;*.aif;*.aiff;*.flac;"
              "*.[wW][aA][vV];*.[bB][wW][fF];*.[aA][iI][fF];*.[aA][iI][fF][fF];*.[fF][lL][aA][cC]");
    EXPECT_EQ(platform.requests[0].start, juce::File());
    EXPECT_FALSE(platform.requests[0].forSaving);

    // An empty File is how the platform reports Cancel: no alert appears, and the lane stays on
    // SAMPLE with no sample and the load button showing.
    platform.choose(juce::File()); // Cancel
    EXPECT_TRUE(platform.alerts.empty());
    EXPECT_EQ(source->getCaption().getText(), "No sample yet");
    EXPECT_TRUE(source->getLoadButton().isVisible());

    // A .wav name over plain text: decoding fails, and the alert names the file by its file name
    // only.
    const auto garbage = scratch("words.wav");
    garbage.replaceWithText("no sound in here");
    source->getLoadButton().triggerClick();
    runPendingMessages();
    ASSERT_EQ(platform.requests.size(), 2u);
    platform.choose(garbage);
    ASSERT_EQ(platform.alerts.size(), 1u);
    EXPECT_EQ(platform.alerts[0].title, "Ay Tumbo");
    EXPECT_EQ(platform.alerts[0].message, "Could not load words.wav.");
    EXPECT_EQ(processor.laneSampleName(1), "");
    EXPECT_EQ(processor.paramValue("s_source"), 2.0f) << "a refused file leaves the source as it was";

    // This is still the second request's answer. A path with no file behind it neither loads nor
    // alerts, so the alert count stays at 1.
    platform.choose(scratch("gone.wav")); // a path that is no file: no load, no alert
    EXPECT_EQ(platform.alerts.size(), 1u);

    // A real mono wav loads, and the chooser reports no alert. Its name appears in both the
    // processor and the caption.
    platform.choose(writeMono("Rim Shot", Kind::wav, 44100.0, hitAfterSilence(44100.0, 0, 0.3, 0.5f)));
    EXPECT_EQ(platform.alerts.size(), 1u);
    EXPECT_EQ(processor.laneSampleName(1), "Rim Shot");
    EXPECT_EQ(source->getCaption().getText(), "Rim Shot");

    // With a sample loaded SAMPLE only switches the source.
    source->sourceButton(0).triggerClick();
    runPendingMessages();
    EXPECT_EQ(processor.paramValue("s_source"), 0.0f);
    source->sourceButton(2).triggerClick();
    runPendingMessages();
    EXPECT_EQ(processor.paramValue("s_source"), 2.0f);
    // Still two requests: with a sample on the lane, SAMPLE opened no new chooser.
    EXPECT_EQ(platform.requests.size(), 2u);
}

// The chooser is asked for, and its LaneSource is destroyed before the platform answers. The late
// answer must neither install the file on lane 4 nor raise an alert.
TEST_F(LaneSourceView, AnAnswerAfterTheChooserIsGoneDoesNothing)
{
    RecordingPlatform platform;
    AyTumboProcessor processor;
    juce::Component parent;
    auto source = std::make_unique<LaneSource>(parent, processor, 4);
    source->chooseSample();
    source.reset();
    platform.choose(soundfiles::writeMono("Late", soundfiles::Kind::wav, 44100.0,
                                          soundfiles::hitAfterSilence(44100.0, 0, 0.2, 0.5f)));
    EXPECT_EQ(processor.laneSampleName(4), "");
    EXPECT_TRUE(platform.alerts.empty());
}

TEST_F(LaneSourceView, AClickInThePreviewBoxOpensThePickerOrTheChooser)
{
    RecordingPlatform platform;
    AyTumboProcessor processor;
    AyTumboPanel panel(processor);
    CloseCallOutBoxes closer;
    auto* body = sourceOf(panel, 0);
    ASSERT_NE(body, nullptr);
    // Starting from SYNTH makes the click into the box switch the lane to WAVE.
    setAndRefresh(processor, *body, "b_source", 0.0f);

    // A drag that starts in the box, and a click left of it, open nothing.
    body->mouseUp(mouseAt(*body, {200, 24}, true));
    body->mouseUp(mouseAt(*body, {150, 24}));
    EXPECT_EQ(openPicker(panel), nullptr);
    EXPECT_EQ(processor.paramValue("b_source"), 0.0f);

    // Synth: the lane switches to Wave and the families' picker opens over the box.
    body->mouseUp(mouseAt(*body, {200, 24}));
    EXPECT_EQ(processor.paramValue("b_source"), 1.0f);
    auto* picker = openPicker(panel);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->getTitle(), "BODY  wave");
    EXPECT_EQ(picker->getParamId(), "b_wave");
    // The picker holds the 16 families, with ids running from 5 to 20. It opens at 328 x 350, and
    // its call-out box is a child of the panel.
    ASSERT_EQ(picker->getCells().size(), 16u);
    EXPECT_EQ(picker->getCells().front().id, 5);
    EXPECT_EQ(picker->getCells().back().id, 20);
    EXPECT_EQ(picker->getBounds().getWidth(), 328);
    EXPECT_EQ(picker->getBounds().getHeight(), 350);
    auto* box = picker->findParentComponentOfClass<juce::CallOutBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getParentComponent(), &panel);
    EXPECT_TRUE(platform.requests.empty());

    // Sample: the box opens the chooser.
    auto* hat = sourceOf(panel, 4);
    setAndRefresh(processor, *hat, "h_source", 2.0f);
    // On SAMPLE, the same kind of click asks the platform for a file instead of opening the
    // picker.
    hat->mouseUp(mouseAt(*hat, {250, 10}));
    ASSERT_EQ(platform.requests.size(), 1u);
    EXPECT_EQ(platform.requests[0].title, "A sample for HIHAT");
}

TEST_F(LaneSourceView, AHoveredFamilyIsPreviewedUntilThePointerLeavesTheGrid)
{
    AyTumboProcessor processor;
    juce::Component parent;
    parent.setSize(600, 600);
    LaneSource source(parent, processor, 0);
    parent.addAndMakeVisible(source);
    source.setBounds(24, 256, 266, 48);
    CloseCallOutBoxes closer;

    processor.setParam("b_wave", 4.0f); // the family of material 9, Vox
    setAndRefresh(processor, source, "b_source", 1.0f);
    // Two reference paints: the lane playing Vox, and the lane on wave 0, which the paint must
    // return to after the hover.
    const auto vox = paintOf(source);
    processor.setParam("b_wave", 0.0f);
    source.refresh(false);
    const auto own = paintOf(source);

    source.openWavePicker();
    auto* picker = openPicker(parent);
    ASSERT_NE(picker, nullptr);
    // A cell's index is not its wave: cell 4 holds family id 9, the first id 5 plus 4. In the same
    // way, cell 0 reports 5 further down.
    picker->mouseMove(mouseAt(*picker, WavePicker::cellBounds(4).getCentre()));
    EXPECT_EQ(source.getHoverWave(), 9);
    const auto hovered = paintOf(source);

    // Below the name the hovered family's picture is the one the lane shows when it plays it.
    int differing = 0, named = 0;
    // Rows 17 to 45 of the preview strip (x 160 to 265) must match the Vox paint pixel for pixel.
    // Rows 3 to 15 carry the name in text colour.
    for (int y = 17; y < 46; ++y)
        for (int x = 160; x < 266; ++x) differing += hovered.getPixelAt(x, y) != vox.getPixelAt(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0);
    for (int y = 3; y < 16; ++y)
        for (int x = 165; x < 261; ++x) named += near(hovered.getPixelAt(x, y), Palette::text, 60) ? 1 : 0;
    EXPECT_GT(named, 8) << "the family's name top right";

    // Leaving the grid clears the hover to -1, and the whole strip repaints exactly as on wave 0.
    picker->mouseExit(mouseAt(*picker, {0, 0}));
    EXPECT_EQ(source.getHoverWave(), -1);
    const auto back = paintOf(source);
    for (int y = 0; y < 48; ++y)
        for (int x = 160; x < 266; ++x) ASSERT_EQ(back.getPixelAt(x, y), own.getPixelAt(x, y)) << x << ", " << y;

    // The preview also ends when the box closes.
    picker->mouseMove(mouseAt(*picker, WavePicker::cellBounds(0).getCentre()));
    EXPECT_EQ(source.getHoverWave(), 5);
    // Cancelling every modal component closes the call-out box. The queue then runs, so the close
    // and the end of the hover have taken effect.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    runPendingMessages();
    EXPECT_EQ(openPicker(parent), nullptr);
    EXPECT_EQ(source.getHoverWave(), -1);
}

TEST_F(LaneSourceView, TheSamplePreviewDrawsPeaksAndNoticesANewSampleUnderTheSameName)
{
    AyTumboProcessor processor;
    juce::Component parent;
    LaneSource source(parent, processor, 0);
    source.setBounds(0, 0, 266, 48);
    // The preview colour is the lane colour brightened by 0.3, the same colour as the caption.
    const auto pc = laneColours[0].brighter(0.3f);

    // Sample without a sample: the hint in dim text, no bars.
    setAndRefresh(processor, source, "b_source", 2.0f);
    auto image = paintOf(source);
    // With no sample, only dim hint text shows, and not a single pixel is in the preview colour.
    EXPECT_GT(countNear(image, {164, 5, 98, 38}, Palette::dimText, 40), 10);
    EXPECT_EQ(countNear(image, {160, 0, 106, 48}, pc, 10), 0);

    // 64 buckets over iw = 96 px, half height 19 px about y 24: bucket i at x 165 + 1.5 i.
    processor.installSample(0, twoLevelSample(0.9f, 0.9f), "Hit");
    source.refresh(false);
    image = paintOf(source);
    for (const int i : {0, 10, 40, 62}) // even buckets start on a whole pixel
    {
        // For even i, 165 + 1.5 i is a whole pixel: i = 10 gives 180, 40 gives 225, 62 gives 258.
        // A 0.9 peak makes a bar of about 17 px either side of y 24, so y 9 and y 39 fall inside
        // it, while y 3 lies above the tallest possible bar.
        const int x = 165 + (3 * i) / 2;
        EXPECT_TRUE(near(image.getPixelAt(x, 24 - 15), pc)) << "bucket " << i;
        EXPECT_TRUE(near(image.getPixelAt(x, 24 + 15), pc)) << "bucket " << i;
        EXPECT_FALSE(near(image.getPixelAt(x, 24 - 19 - 2), pc)) << "above bucket " << i;
    }

    // Another sample under the same name, quiet in its second half: the next tick shows it.
    processor.installSample(0, twoLevelSample(0.9f, 0.05f), "Hit");
    source.refresh(false);
    image = paintOf(source);
    EXPECT_TRUE(near(image.getPixelAt(165 + 15, 24 - 15), pc));
    EXPECT_FALSE(near(image.getPixelAt(165 + 60, 24 - 15), pc));
    EXPECT_TRUE(near(image.getPixelAt(165 + 60, 24), pc, 25)) << "a quiet bucket is a thin bar about the middle";

    // Synth draws the keyboard in the preview colour.
    setAndRefresh(processor, source, "b_source", 0.0f);
    // On SYNTH the preview strip shows the keyboard icon in the preview colour.
    EXPECT_GT(countNear(paintOf(source), {166, 6, 94, 36}, pc, 10), 20);
}
