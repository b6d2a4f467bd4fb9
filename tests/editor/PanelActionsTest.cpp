// What the lane buttons and the header's actions do: play, MUTATE and its undo, mute and solo
// (Alt: solo alone), the loading buttons through a desktop layer of the test's own, RESET, the
// clock, the bars' texts and the GENERATOR pop-up.

#include "EditorSupport.h"
#include "SourcesSupport.h"

#include "editor/panel/BarTexts.h"
#include "editor/platform/Platform.h"
#include "samples/SoundFiles.h"

#include <cmath>
#include <map>
#include <set>

namespace
{

using sourcestest::childAt;

juce::Button& laneButton(AyTumboPanel& panel, int lane, int x, int width)
{
    auto* b = childAt<juce::Button>(panel, {294 * lane + x, 67, width, 22});
    if (b == nullptr) throw std::runtime_error("no lane button");
    return *b;
}
juce::Button& playButton(AyTumboPanel& p, int lane)
{
    return laneButton(p, lane, 24, 100);
}
juce::Button& mutateButton(AyTumboPanel& p, int lane)
{
    return laneButton(p, lane, 127, 66);
}
juce::Button& undoButton(AyTumboPanel& p, int lane)
{
    return laneButton(p, lane, 195, 24);
}
juce::Button& soloButton(AyTumboPanel& p, int lane)
{
    return laneButton(p, lane, 261, 26);
}

// A click as the user makes it, with the modifier keys held that JUCE then reports.
void click(juce::Button& button, juce::ModifierKeys held = {})
{
    juce::ModifierKeys::currentModifiers = held;
    button.triggerClick();
    runPendingMessages();
    juce::ModifierKeys::currentModifiers = {};
}

const juce::ModifierKeys shift(juce::ModifierKeys::shiftModifier), alt(juce::ModifierKeys::altModifier);

// Every parameter's normalised value.
std::map<juce::String, float> paramValues(AyTumboProcessor& processor)
{
    std::map<juce::String, float> values;
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p))
            values[ranged->paramID] = ranged->getValue();
    return values;
}

// The MIDI the keyboard state holds for the next block.
std::vector<juce::MidiMessage> takeKeyboardMidi(AyTumboProcessor& processor)
{
    juce::MidiBuffer buffer;
    processor.getKeyboardState().processNextMidiBuffer(buffer, 0, 512, true);
    std::vector<juce::MidiMessage> messages;
    for (const auto m : buffer) messages.push_back(m.getMessage());
    return messages;
}

// A keyboard message and when it was made: after `before` (the start of the message dispatch
// that made it) and before `after` (that dispatch's end).
struct TimedMidi
{
    juce::MidiMessage message;
    double before, after;
};

// Runs the message loop one message at a time until `done` holds (or kPatienceMs has passed),
// taking the keyboard's MIDI after each one: the keyboard drops an untaken event after half a
// second, and each event is timed to its own dispatch.
void collectUntil(AyTumboProcessor& processor, std::vector<TimedMidi>& all, const std::function<bool()>& done)
{
    const auto now = [] { return juce::Time::getMillisecondCounterHiRes(); };
    const double end = now() + kPatienceMs;
    double before = now();
    for (;;)
    {
        for (auto& m : takeKeyboardMidi(processor)) all.push_back({m, before, now()});
        if (done() || now() > end) return;
        before = now();
        if (!dispatchNextMessage()) juce::Thread::sleep(1);
    }
}

bool soloed(AyTumboProcessor& processor, int lane)
{
    return processor.getParameterTree().getParameter(aytumbo::kLaneIds[lane].solo)->getValue() >= 0.5f;
}

// A decaying tone rich in partials: both loaders take it.
juce::File toneFile()
{
    std::vector<float> x(48000);
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double t = double(i) / 48000.0;
        double v = 0.0;
        for (int h = 1; h <= 8; ++h) v += std::sin(2.0 * juce::MathConstants<double>::pi * 220.0 * h * t) / h;
        x[i] = float(0.5 * v * std::exp(-3.0 * t));
    }
    return soundfiles::writeMono("tone", soundfiles::Kind::wav, 48000.0, x);
}

class PanelActions : public ThemeFixture
{
protected:
    void TearDown() override
    {
        panel.reset();
        runPendingMessages();
        ThemeFixture::TearDown();
    }

    AyTumboProcessor processor;
    std::unique_ptr<AyTumboPanel> panel = std::make_unique<AyTumboPanel>(processor);
};

} // namespace

TEST_F(PanelActions, PlayButtonsSendTheLaneNoteAndReleaseIt220msLater)
{
    runPendingMessages(); // the panel's own start-up messages
    for (int lane = 0; lane < 5; ++lane)
    {
        playButton(*panel, lane).triggerClick();
        std::vector<TimedMidi> midi;
        collectUntil(processor, midi, [&] { return midi.size() >= 2; });
        ASSERT_EQ(midi.size(), 2u) << lane;
        const auto& on = midi[0].message;
        const auto& off = midi[1].message;
        EXPECT_TRUE(on.isNoteOn()) << lane;
        EXPECT_EQ(on.getChannel(), 1);
        EXPECT_EQ(on.getNoteNumber(), 36 + 12 * lane);
        EXPECT_EQ(on.getVelocity(), 108);
        EXPECT_TRUE(off.isNoteOff()) << lane;
        EXPECT_EQ(off.getChannel(), 1);
        EXPECT_EQ(off.getNoteNumber(), 36 + 12 * lane);

        // From the start of the note-on's dispatch to the end of the note-off's: never shorter
        // than the note was held.
        const double held = midi[1].after - midi[0].before;
        EXPECT_GE(held, 220.0) << lane;
        EXPECT_LT(held, 1500.0) << lane; // late by a loaded machine's delay at most
    }
}

TEST_F(PanelActions, APlayRightAfterTheMessageThreadWasBusyIsStillHeld220ms)
{
    // A host's message thread busy for a while (a redraw, a project load) holds back JUCE's
    // timer thread, which waits for its tick to be delivered and then counts the whole wait
    // against every timer, new ones too. A click handled right then must still hold its note.
    runPendingMessages();
    juce::Timer::callAfterDelay(1, [] {});
    juce::Thread::sleep(250); // busy: the timer thread's tick is waiting in the queue
    const double before = juce::Time::getMillisecondCounterHiRes();
    playButton(*panel, 1).onClick(); // as a mouse click does, at once
    std::vector<TimedMidi> midi;
    collectUntil(processor, midi, [&] { return midi.size() >= 2; });
    ASSERT_EQ(midi.size(), 2u);
    EXPECT_TRUE(midi[0].message.isNoteOn());
    EXPECT_TRUE(midi[1].message.isNoteOff());
    EXPECT_GE(midi[1].after - before, 220.0);
}

TEST_F(PanelActions, TwoQuickPlaysSendTwoNoteOnsAndOneNoteOff)
{
    std::vector<TimedMidi> midi;
    const auto countOf = [&](bool ons)
    {
        int n = 0;
        for (const auto& m : midi) n += (ons ? m.message.isNoteOn() : m.message.isNoteOff()) ? 1 : 0;
        return n;
    };
    for (int i = 0; i < 2; ++i)
    {
        playButton(*panel, 2).triggerClick();
        collectUntil(processor, midi, [&] { return countOf(true) == i + 1; });
    }
    // Both releases are due within 220 ms of now. Once that is past, a one-shot longer than any
    // wait a release still has fires after both (due timers fire in order).
    const double due = juce::Time::getMillisecondCounterHiRes() + 220.0;
    collectUntil(processor, midi, [&] { return juce::Time::getMillisecondCounterHiRes() >= due; });
    const auto later = std::make_shared<bool>(false);
    juce::Timer::callAfterDelay(300, [later] { *later = true; });
    collectUntil(processor, midi, [&] { return *later; });
    EXPECT_TRUE(*later);
    // The first note-off releases the note; the second finds it released.
    EXPECT_EQ(countOf(true), 2);
    EXPECT_EQ(countOf(false), 1);
}

TEST(PanelActionsLifetime, APlayButtonsNoteOffOutlivesTheInstrument)
{
    // A host may delete the instrument right after a click: the delayed note-off then has
    // nothing to release and must not touch the freed processor.
    auto processor = std::make_unique<AyTumboProcessor>();
    {
        AyTumboPanel panel(*processor);
        click(playButton(panel, 0));
    }
    const double due = juce::Time::getMillisecondCounterHiRes() + 220.0;
    processor.reset();
    // Past the release's time, a one-shot longer than any wait it still has fires after it.
    runMessagesUntil([&] { return juce::Time::getMillisecondCounterHiRes() >= due; });
    EXPECT_TRUE(runTimersFor(300)) << "the note-off's timer has fired";
}

TEST_F(PanelActions, MutateMovesOnlyTheLanesListedParametersWithinTheirWindowsAndUndoTakesItBack)
{
    for (int lane = 0; lane < 5; ++lane)
    {
        SCOPED_TRACE(lane);
        EXPECT_FALSE(undoButton(*panel, lane).isEnabled());
        const auto before = paramValues(processor);
        std::map<juce::String, aytumbo::RandomRange> listed;
        for (const auto& r : aytumbo::laneRandomRanges(lane)) listed[r.id] = r;
        std::set<juce::String> allowed;
        if (lane == 3) // METAL's MUTATE also mutates its material, which sets these and "tune"
            for (const auto* id : aytumbo::kMaterialKnobs) allowed.insert(id);
        allowed.insert("tune");

        click(mutateButton(*panel, lane));
        const auto after = paramValues(processor);
        int moved = 0;
        for (const auto& [id, value] : after)
        {
            if (value == before.at(id)) continue;
            ++moved;
            const auto it = listed.find(id);
            if (it == listed.end())
            {
                EXPECT_TRUE(lane == 3 && allowed.count(id) > 0) << id << " is not MUTATE's";
                continue;
            }
            if (!id.endsWith("tune"))
            {
                // A choice lands on the step nearest to its limited value.
                auto* p = processor.getParameterTree().getParameter(id);
                const float slack = p->isDiscrete() ? 0.5f / float(std::max(p->getNumSteps() - 1, 1)) : 1e-6f;
                EXPECT_GE(value, it->second.lo - slack) << id;
                EXPECT_LE(value, it->second.hi + slack) << id;
            }
        }
        EXPECT_GT(moved, 2);
        EXPECT_TRUE(undoButton(*panel, lane).isEnabled()) << "enabled by the click's own refresh";

        click(undoButton(*panel, lane));
        for (const auto& [id, value] : paramValues(processor)) EXPECT_NEAR(value, before.at(id), 1e-5f) << id;
        EXPECT_FALSE(undoButton(*panel, lane).isEnabled());
    }
}

TEST_F(PanelActions, ShiftMutateMovesOnlyALittle)
{
    // Tunes move by whole semitones within +-12 x amount: at most 2 with Shift (0.2); a plain
    // click (0.6) reaches further than that in a few rounds.
    const char* tunes[] = {"b_tune", "s_tune", "m_tune", nullptr, "h_tune"};
    float furthest[2] = {0.0f, 0.0f};
    for (int held = 0; held < 2; ++held)
        for (int round = 0; round < 12; ++round)
            for (const int lane : {0, 1, 2, 4})
            {
                auto* tune = processor.getParameterTree().getParameter(tunes[lane]);
                const float before = tune->convertFrom0to1(tune->getValue());
                click(mutateButton(*panel, lane), held == 1 ? shift : juce::ModifierKeys());
                const float move = std::abs(tune->convertFrom0to1(tune->getValue()) - before);
                furthest[held] = std::max(furthest[held], move);
                click(undoButton(*panel, lane));
            }
    EXPECT_GT(furthest[0], 2.5f) << "plain click";
    EXPECT_LE(furthest[1], 2.0f + 1e-4f) << "Shift-click";
}

TEST_F(PanelActions, MuteAndSoloButtonsWriteTheirParameters)
{
    auto* mute = childAt<juce::Button>(*panel, {294 * 4 + 232, 67, 26, 22});
    ASSERT_NE(mute, nullptr);
    click(*mute);
    EXPECT_GE(processor.getParameterTree().getParameter("h_mute")->getValue(), 0.5f);
    click(soloButton(*panel, 1));
    EXPECT_TRUE(soloed(processor, 1));
    for (const int lane : {0, 2, 3, 4}) EXPECT_FALSE(soloed(processor, lane)) << lane;
}

TEST_F(PanelActions, AltClickSolosTheLaneAloneWhateverTheClickDid)
{
    struct Case
    {
        std::vector<int> soloedBefore;
        int clicked;
        bool alt;
        std::vector<bool> expected;
    };
    const Case cases[] = {
        {{3}, 1, false, {false, true, false, true, false}},       // plain: only this lane's S toggles
        {{0, 4}, 2, true, {false, false, true, false, false}},    // Alt turns it on, alone
        {{0, 2, 4}, 2, true, {false, false, true, false, false}}, // Alt on a soloed lane: still alone
        {{}, 3, true, {false, false, false, true, false}},
    };
    for (const auto& c : cases)
    {
        for (int lane = 0; lane < 5; ++lane) processor.setParam(aytumbo::kLaneIds[lane].solo, 0.0f);
        for (const int lane : c.soloedBefore) processor.setParam(aytumbo::kLaneIds[lane].solo, 1.0f);
        runPendingMessages();
        click(soloButton(*panel, c.clicked), c.alt ? alt : juce::ModifierKeys());
        for (int lane = 0; lane < 5; ++lane)
        {
            EXPECT_EQ(soloed(processor, lane), c.expected[size_t(lane)])
                << "clicked " << c.clicked << " lane " << lane;
            EXPECT_EQ(soloButton(*panel, lane).getToggleState(), c.expected[size_t(lane)]);
        }
    }
}

TEST_F(PanelActions, SoloChangesNotClickedByTheUserNeverSoloAlone)
{
    // With Alt held, solo changes from elsewhere (a host, a preset) reach the S buttons'
    // click call through their attachments; they change only their own lane.
    processor.setParam("b_solo", 1.0f);
    juce::ModifierKeys::currentModifiers = alt;
    processor.setParam("x_solo", 1.0f);
    runPendingMessages();
    juce::ModifierKeys::currentModifiers = {};
    EXPECT_TRUE(soloed(processor, 0));
    EXPECT_TRUE(soloed(processor, 3));
    EXPECT_TRUE(soloButton(*panel, 3).getToggleState());
}

TEST_F(PanelActions, BarsShowTheirValueTexts)
{
    EXPECT_EQ(tempoBarText(120.0), "120.0 BPM");
    EXPECT_EQ(tempoBarText(97.04), "97.0 BPM");
    EXPECT_EQ(percentBarText("SWING", 0.5), "SWING 50 %");
    EXPECT_EQ(percentBarText("GATE", 0.07), "GATE 7 %");
    EXPECT_EQ(depthBarText(0.5), "DEPTH 50");

    struct Case
    {
        const char* id;
        float value;
        juce::Rectangle<int> bounds;
        const char* text;
    };
    const Case cases[] = {
        {"bpm", 120.0f, {290, 15, 120, 26}, "120.0 BPM"},
        {"bpm", 87.5f, {290, 15, 120, 26}, "87.5 BPM"},
        {"swing", 0.5f, {418, 15, 120, 26}, "SWING 50 %"},
        {"gate", 0.25f, {546, 15, 120, 26}, "GATE 25 %"},
        {"b_motion_depth", 0.5f, {176, 232, 76, 22}, "DEPTH 50"},
        {"h_motion_depth", 0.33f, {294 * 4 + 176, 232, 76, 22}, "DEPTH 33"},
    };
    for (const auto& c : cases)
    {
        auto* slider = childAt<juce::Slider>(*panel, c.bounds);
        ASSERT_NE(slider, nullptr) << c.id;
        processor.setParam(c.id, c.value);
        runPendingMessages();
        EXPECT_EQ(slider->getTextFromValue(slider->getValue()), c.text) << c.id;
        EXPECT_EQ(slider->getSliderStyle(), juce::Slider::LinearBar);
    }
}

// Types into a bar's text box as a user does, and presses Return.
void typeInto(juce::Slider& slider, const juce::String& text)
{
    juce::Label* box = nullptr;
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*>(child)) box = label;
    ASSERT_NE(box, nullptr);
    box->showEditor();
    auto* editor = box->getCurrentTextEditor();
    ASSERT_NE(editor, nullptr);
    editor->setText(text, false);
    box->hideEditor(false); // what Return does
    runPendingMessages();
}

TEST_F(PanelActions, TypedTextInABarReadsInTheUnitTheBarShows)
{
    struct Case
    {
        const char* id;
        juce::Rectangle<int> bounds;
        const char* typed;
        float value; // the parameter's real value afterwards
        const char* shown;
    };
    const Case cases[] = {
        {"swing", {418, 15, 120, 26}, "30", 0.30f, "SWING 30 %"},
        {"swing", {418, 15, 120, 26}, "30 %", 0.30f, "SWING 30 %"},
        {"swing", {418, 15, 120, 26}, "SWING 30 %", 0.30f, "SWING 30 %"},
        {"swing", {418, 15, 120, 26}, "250", 1.0f, "SWING 100 %"},
        {"gate", {546, 15, 120, 26}, "GATE 75 %", 0.75f, "GATE 75 %"},
        {"gate", {546, 15, 120, 26}, "1", 0.05f, "GATE 5 %"}, // below the range: its start
        {"bpm", {290, 15, 120, 26}, "128", 128.0f, "128.0 BPM"},
        {"bpm", {290, 15, 120, 26}, "128 BPM", 128.0f, "128.0 BPM"},
        {"bpm", {290, 15, 120, 26}, "97.5", 97.5f, "97.5 BPM"},
        {"b_motion_depth", {176, 232, 76, 22}, "30", 0.30f, "DEPTH 30"},
        {"h_motion_depth", {294 * 4 + 176, 232, 76, 22}, "DEPTH 80", 0.80f, "DEPTH 80"},
        {"m_motion_depth", {294 * 2 + 176, 232, 76, 22}, "15 %", 0.15f, "DEPTH 15"},
        // A decimal comma, blanks and any case, as the parameters read them.
        {"swing", {418, 15, 120, 26}, "swing 12,6 %", 0.126f, "SWING 13 %"},
        {"bpm", {290, 15, 120, 26}, "128,5 bpm", 128.5f, "128.5 BPM"},
        {"b_motion_depth", {176, 232, 76, 22}, " depth 40,4 ", 0.404f, "DEPTH 40"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.id) + " \"" + c.typed + "\"");
        auto* slider = childAt<juce::Slider>(*panel, c.bounds);
        ASSERT_NE(slider, nullptr);
        typeInto(*slider, c.typed);
        EXPECT_NEAR(processor.getParameterTree().getRawParameterValue(c.id)->load(), c.value, 1e-4);
        EXPECT_EQ(slider->getTextFromValue(slider->getValue()), c.shown);
    }
}

TEST_F(PanelActions, TextItCannotReadLeavesABarAsItWas)
{
    struct Bar
    {
        const char* id;
        juce::Rectangle<int> bounds;
        float value;
        const char* foreign; // another bar's text
    };
    const Bar bars[] = {{"bpm", {290, 15, 120, 26}, 133.3f, "30 %"},
                        {"swing", {418, 15, 120, 26}, 0.42f, "GATE 30 %"},
                        {"gate", {546, 15, 120, 26}, 0.66f, "120 BPM"},
                        {"b_motion_depth", {176, 232, 76, 22}, 0.21f, "SWING 30"}};
    for (const auto& bar : bars)
    {
        SCOPED_TRACE(bar.id);
        processor.setParam(bar.id, bar.value);
        runPendingMessages();
        auto* slider = childAt<juce::Slider>(*panel, bar.bounds);
        ASSERT_NE(slider, nullptr);
        const auto before = slider->getTextFromValue(slider->getValue());
        // No number, a unit of no bar, more than a number and its unit, another bar's text.
        for (const char* junk : {"", "fast", "SWING %", "2 kHz", "1,2,3", "30 % more", bar.foreign})
        {
            typeInto(*slider, junk);
            EXPECT_NEAR(processor.getParameterTree().getRawParameterValue(bar.id)->load(), bar.value, 1e-4);
            EXPECT_EQ(slider->getTextFromValue(slider->getValue()), before);
        }
    }
}

TEST_F(PanelActions, TransportButtonRunsAndStopsTheClock)
{
    auto* transport = childAt<juce::Button>(*panel, {210, 15, 72, 26});
    ASSERT_NE(transport, nullptr);
    EXPECT_FALSE(processor.isClockRunning());
    click(*transport);
    EXPECT_TRUE(processor.isClockRunning());
    runMessagesUntil([&] { return transport->getButtonText() == "STOP"; }); // the panel's next tick
    EXPECT_EQ(transport->getButtonText(), "STOP");
    click(*transport);
    EXPECT_FALSE(processor.isClockRunning());
}

namespace
{
// The alerts shown so far, as "title: message".
juce::StringArray alertTexts(const RecordingPlatform& platform)
{
    juce::StringArray texts;
    for (const auto& a : platform.alerts) texts.add(a.title + ": " + a.message);
    return texts;
}
} // namespace

TEST_F(PanelActions, LoadButtonsAskForASoundFileAndLoadWhatIsChosen)
{
    RecordingPlatform platform;
    auto* loadWav = childAt<juce::Button>(*panel, {1038, 258, 134, 22});
    auto* loadFile = childAt<juce::Button>(*panel, {770, 258, 108, 22});
    ASSERT_NE(loadWav, nullptr);
    ASSERT_NE(loadFile, nullptr);

    click(*loadWav);
    ASSERT_EQ(platform.requests.size(), 1u);
    EXPECT_EQ(platform.requests[0].title, "Load a sound");
    EXPECT_EQ(platform.requests[0].patterns,
              "*.wav;*.bwf;*.aif;*.aiff;*.flac;"
              "*.[wW][aA][vV];*.[bB][wW][fF];*.[aA][iI][fF];*.[aA][iI][fF][fF];*.[fF][lL][aA][cC]");
    EXPECT_FALSE(platform.requests[0].forSaving);
    // A second LOAD while the chooser is open is ignored, whichever button it is.
    click(*loadWav);
    click(*loadFile);
    EXPECT_EQ(platform.requests.size(), 1u);

    // Cancel: no alert, no load, and the panel refreshed all the same.
    processor.pushLaneHistory(0);
    platform.choose({});
    EXPECT_TRUE(platform.alerts.empty());
    EXPECT_FALSE(processor.loadedSound().loaded);
    EXPECT_TRUE(undoButton(*panel, 0).isEnabled());

    // A path that is not a file: nothing either.
    click(*loadFile);
    ASSERT_EQ(platform.requests.size(), 2u);
    EXPECT_EQ(platform.requests[1].title, "A sound file as the oscillator's wave");
    platform.choose(juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile("none.wav"));
    EXPECT_TRUE(platform.alerts.empty());

    // A file that is no sound: an alert naming it.
    const auto junk = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile("junk.wav");
    ASSERT_TRUE(junk.replaceWithText("not a sound"));
    click(*loadWav);
    platform.choose(junk);
    click(*loadFile);
    platform.choose(junk);
    EXPECT_EQ(alertTexts(platform), juce::StringArray({"Ay Tumbo: Could not read a sound from junk.wav.",
                                                       "Ay Tumbo: Could not make a wave from junk.wav."}));

    // A sound: METAL's Yours is made of it, MACHINE gets its frames.
    const auto tone = toneFile();
    click(*loadWav);
    platform.choose(tone);
    EXPECT_TRUE(processor.loadedSound().loaded);
    click(*loadFile);
    platform.choose(tone);
    EXPECT_GT(processor.waveFileFrameCount(), 0);
    EXPECT_EQ(platform.alerts.size(), 2u);
    EXPECT_EQ(platform.requests.size(), 6u);
}

TEST_F(PanelActions, AChooserAnsweringAfterThePanelClosedDoesNothing)
{
    RecordingPlatform platform;
    click(*childAt<juce::Button>(*panel, {1038, 258, 134, 22}));
    panel.reset();
    platform.choose(toneFile());
    EXPECT_FALSE(processor.loadedSound().loaded);
    EXPECT_TRUE(platform.alerts.empty());
}

TEST_F(PanelActions, ResetForgetsMetalsMutations)
{
    click(mutateButton(*panel, 3));
    ASSERT_TRUE(processor.isYoursMutated());
    click(*childAt<juce::Button>(*panel, {1120, 282, 52, 20}));
    EXPECT_FALSE(processor.isYoursMutated());
}

TEST_F(PanelActions, GeneratorButtonOpensThePopUpAtTheButtonAndItsGenerateReachesThePanel)
{
    auto* generator = childAt<juce::Button>(*panel, {1079, 15, 104, 26});
    ASSERT_NE(generator, nullptr);
    click(*generator);
    juce::CallOutBox* box = nullptr;
    for (auto* child : panel->getChildren())
        if (auto* b = dynamic_cast<juce::CallOutBox*>(child)) box = b;
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->getNumChildComponents(), 1);
    auto* popup = dynamic_cast<AyTumboPanel::GeneratorPanel*>(box->getChildComponent(0));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getWidth(), 420);
    EXPECT_EQ(popup->getHeight(), 318);
    EXPECT_LT(std::abs(box->getBounds().getCentreX() - generator->getBounds().getCentreX()), 40);
    EXPECT_GT(box->getBounds().getCentreY(), generator->getBottom()) << "below the button, pointing at it";

    // GENERATE makes a kit, and the panel's refresh shows the new kit at once.
    processor.pushLaneHistory(1);
    popup->generateButton.triggerClick();
    runPendingMessages();
    EXPECT_TRUE(processor.currentKitName().startsWith("Generated "));
    auto* kit = childAt<juce::Button>(*panel, {759, 15, 220, 26});
    EXPECT_EQ(kit->getButtonText(), "KIT:  " + processor.currentKitName());
}

TEST_F(PanelActions, APopUpStillOpenWhenTheEditorClosesChangesNothingThere)
{
    click(*childAt<juce::Button>(*panel, {1079, 15, 104, 26}));
    juce::CallOutBox* box = nullptr;
    for (auto* child : panel->getChildren())
        if (auto* b = dynamic_cast<juce::CallOutBox*>(child)) box = b;
    ASSERT_NE(box, nullptr);
    auto* popup = dynamic_cast<AyTumboPanel::GeneratorPanel*>(box->getChildComponent(0));
    ASSERT_NE(popup, nullptr);
    panel.reset();
    popup->generateButton.onClick(); // the kit is made; no panel is there to refresh
    EXPECT_TRUE(processor.currentKitName().startsWith("Generated "));
    runPendingMessages();
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0)
        << "the closing panel dismissed its pop-up";
}

TEST(DesktopPlatform, AChooserReplacedByAnotherAnswersAsCancelled)
{
    // A caller that waits for its chooser's answer (LOAD ignores a second click until then) must
    // hear one even when another chooser takes the desktop layer's single slot.
    installEditorPlatform(nullptr);
    juce::StringArray answers;
    const auto record = [&answers](const juce::String& who)
    { return [&answers, who](const juce::File& f) { answers.add(who + ":" + f.getFullPathName()); }; };
    editorPlatform().chooseFile("first", {}, "*.wav", false, record("first"));
    editorPlatform().chooseFile("second", {}, "*.wav", false, record("second"));
    EXPECT_EQ(answers, juce::StringArray("first:"));

    // The second one's window (JUCE's own dialog where the system has none) closed by the user.
    runPendingMessages();
    juce::FileChooserDialogBox* dialog = nullptr;
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* d = dynamic_cast<juce::FileChooserDialogBox*>(juce::Desktop::getInstance().getComponent(i)))
            dialog = d;
    ASSERT_NE(dialog, nullptr);
    dialog->exitModalState(0);
    runPendingMessages();
    EXPECT_EQ(answers, juce::StringArray({"first:", "second:"}));
}
