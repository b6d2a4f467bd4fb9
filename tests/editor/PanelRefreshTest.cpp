// What the panel shows besides the parameters: captions after kit, preset and state changes, the
// clock button, the undo buttons, the change call a host thread makes, and the panel's end.

#include "EditorSupport.h"

#include "editor/widgets/EnvCurve.h"

#include <thread>

namespace
{

juce::Button* buttonAt(AyTumboPanel& panel, juce::Rectangle<int> bounds)
{
    for (auto* child : panel.getChildren())
        if (child->getBounds() == bounds)
            if (auto* b = dynamic_cast<juce::Button*>(child)) return b;
    return nullptr;
}

juce::Button* kitButton(AyTumboPanel& panel)
{
    return buttonAt(panel, {759, 15, 220, 26});
}
juce::Button* presetButton(AyTumboPanel& panel, int lane)
{
    return buttonAt(panel, {294 * lane + 73, 94, 161, 21});
}
juce::Button* undoButton(AyTumboPanel& panel, int lane)
{
    return buttonAt(panel, {294 * lane + 195, 67, 24, 22});
}

// The processor's state with the given kit, BODY preset and BODY bank names.
void loadNames(AyTumboProcessor& processor, const juce::String& kit, const juce::String& preset,
               const juce::String& bank)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    auto xml = juce::AudioProcessor::getXmlFromBinary(block.getData(), int(block.getSize()));
    ASSERT_NE(xml, nullptr);
    auto* presets = xml->getChildByName("PRESETS");
    ASSERT_NE(presets, nullptr);
    presets->setAttribute("KIT", kit);
    presets->setAttribute("BODY", preset);
    presets->setAttribute("BODY_BANK", bank);
    block.reset();
    juce::AudioProcessor::copyXmlToBinary(*xml, block);
    processor.setStateInformation(block.getData(), int(block.getSize()));
}

// Lets the 30 Hz timer run until the button reads `text`; then lets it tick three more times.
void runTicksUntil(juce::Button& button, const juce::String& text)
{
    runMessagesUntil([&] { return button.getButtonText() == text; });
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(runTimersFor(1000 / AyTumboPanel::kRefreshHz + 1));
}

} // namespace

using PanelRefresh = ThemeFixture;

TEST(PanelCaptions, ReadTheNamesOrSayThereAreNone)
{
    EXPECT_EQ(kitCaption(""), "KIT:  - none -");
    EXPECT_EQ(kitCaption("Night Drive"), "KIT:  Night Drive");
    EXPECT_EQ(presetCaption("Factory", "Deep"), "Factory / Deep");
    EXPECT_EQ(presetCaption("", "Deep"), "Deep");
    EXPECT_EQ(presetCaption("", ""), "- no preset -");
    EXPECT_EQ(presetCaption("Factory", ""), "Factory / - no preset -");
    EXPECT_EQ(transportCaption(false, true), "SYNC");
    EXPECT_EQ(transportCaption(true, true), "STOP");
    EXPECT_EQ(transportCaption(true, false), "STOP");
    EXPECT_EQ(transportCaption(false, false), "PLAY");
}

TEST_F(PanelRefresh, CaptionsAreRightAtConstructionAndAfterStateLoads)
{
    AyTumboProcessor processor;
    loadNames(processor, "Night Drive", "Deep", "Factory");
    {
        AyTumboPanel panel(processor);
        // No tick has run yet: the names are there from the start.
        EXPECT_EQ(kitButton(panel)->getButtonText(), "KIT:  Night Drive");
        EXPECT_EQ(presetButton(panel, 0)->getButtonText(), "Factory / Deep");
        EXPECT_EQ(presetButton(panel, 3)->getButtonText(), "- no preset -");

        // A load on a host thread: its change call reaches the panel as a message.
        std::thread host([&] { loadNames(processor, "", "Snap", ""); });
        host.join();
        runPendingMessages();
        EXPECT_EQ(kitButton(panel)->getButtonText(), "KIT:  - none -");
        EXPECT_EQ(presetButton(panel, 0)->getButtonText(), "Snap");

        // A lane's Init names its preset and can be undone.
        processor.initLane(3);
        runPendingMessages();
        EXPECT_EQ(presetButton(panel, 3)->getButtonText(), "Init");
        EXPECT_TRUE(undoButton(panel, 3)->isEnabled());
    }
    // The panel is gone: a change call now posts nothing and nothing breaks.
    loadNames(processor, "Later", "", "");
    runPendingMessages();
}

TEST_F(PanelRefresh, ClockButtonFollowsTheInternalClock)
{
    AyTumboProcessor processor;
    AyTumboPanel panel(processor);
    auto* transport = buttonAt(panel, {210, 15, 72, 26});
    ASSERT_NE(transport, nullptr);
    EXPECT_EQ(transport->getButtonText(), "PLAY");
    processor.setClockRunning(true);
    runTicksUntil(*transport, "STOP");
    EXPECT_EQ(transport->getButtonText(), "STOP");
    EXPECT_FALSE(bool(transport->getProperties()["hot"])) << "lit only while playing";
    processor.setClockRunning(false);
    runTicksUntil(*transport, "PLAY");
    EXPECT_EQ(transport->getButtonText(), "PLAY");
}

TEST_F(PanelRefresh, UndoButtonsFollowTheLaneHistoriesAfterAChangeCallFromAnyThread)
{
    AyTumboProcessor processor;
    AyTumboPanel panel(processor);
    for (int lane = 0; lane < 5; ++lane) EXPECT_FALSE(undoButton(panel, lane)->isEnabled()) << lane;

    processor.randomizeLane(2, 0.6f); // pushes MACHINE's history, then reports the change
    runPendingMessages();
    EXPECT_TRUE(undoButton(panel, 2)->isEnabled());
    EXPECT_FALSE(undoButton(panel, 1)->isEnabled());

    // Two calls in a row from another thread post two messages; neither runs before delivery.
    processor.pushLaneHistory(4);
    std::thread other([&] { processor.notifyEditor(); processor.notifyEditor(); });
    other.join();
    EXPECT_FALSE(undoButton(panel, 4)->isEnabled());
    runPendingMessages();
    EXPECT_TRUE(undoButton(panel, 4)->isEnabled());

    ASSERT_TRUE(processor.undoLane(2));
    runPendingMessages();
    EXPECT_FALSE(undoButton(panel, 2)->isEnabled());
}

TEST_F(PanelRefresh, ClosingThePanelDismissesItsOpenLists)
{
    AyTumboProcessor processor;
    auto panel = std::make_unique<AyTumboPanel>(processor);
    juce::DocumentWindow window("test", juce::Colours::black, 0);
    window.setContentNonOwned(panel.get(), true);
    window.setVisible(true);
    // A list as the kit and preset buttons open them: drawn with the panel's look.
    juce::PopupMenu menu;
    menu.setLookAndFeel(&panel->getLookAndFeel());
    menu.addItem(1, "Night Drive");
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(kitButton(*panel)));
    runPendingMessages();
    ASSERT_GT(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0) << "the list is open";

    window.clearContentComponent();
    panel.reset();
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    runPendingMessages();
    EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus()) << "no list outlives the panel";
}

TEST_F(PanelRefresh, EnvelopePictureFollowsAHostChangeWithinATick)
{
    AyTumboProcessor processor;
    AyTumboPanel panel(processor);
    EnvCurve* curve = nullptr;
    for (auto* child : panel.getChildren())
        if (child->getBounds() == juce::Rectangle<int>(294 + 238, 712, 54, 56)) curve = dynamic_cast<EnvCurve*>(child);
    ASSERT_NE(curve, nullptr);
    auto* sustain = processor.getParameterTree().getParameter("s_env_s");
    sustain->setValueNotifyingHost(0.25f);
    runMessagesUntil([&] { return curve->shown[2] == sustain->getValue(); });
    EXPECT_EQ(curve->shown[2], sustain->getValue());
    EXPECT_EQ(curve->params[2], sustain) << "SNARE's picture reads SNARE's sustain";
}
