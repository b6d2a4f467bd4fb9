// The editor window: its size from the stored scale or the display, its limits and aspect ratio,
// the scale it stores, and the panel rebuilt after a theme pick.

#include "EditorSupport.h"

#include <cmath>
#include <limits>

namespace
{

double storedScale(AyTumboProcessor& p)
{
    return p.getParameterTree().state.getProperty("ui_scale", -1.0);
}

juce::MemoryBlock saved(AyTumboProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation(block);
    return block;
}

} // namespace

using EditorWindow = ThemeFixture;

TEST_F(EditorWindow, OpensAtTheStoredScaleClampedToHalfAndDouble)
{
    const double fit = juce::jlimit(0.5, 2.0, Editor::displayFit(1780, 1082));
    struct Case
    {
        juce::var stored;
        double scale;
    } cases[] = {
        {2.0, 2.0},   {0.5, 0.5},   {0.75, 0.75}, {3.0, 2.0},
        {0.2, 0.5},   {1.25, 1.25}, {-1.0, fit},  {0.0, fit},
        {"big", fit}, {std::numeric_limits<double>::quiet_NaN(), fit},
        {juce::var(), fit},
    };
    for (const auto& c : cases)
    {
        AyTumboProcessor processor;
        auto tree = processor.getParameterTree().state;
        if (!c.stored.isVoid()) tree.setProperty("ui_scale", c.stored, nullptr);
        Editor editor(processor, tree);
        const auto label = c.stored.toString();
        EXPECT_EQ(editor.getWidth(), juce::roundToInt(c.scale * 1780)) << label;
        EXPECT_EQ(editor.getHeight(), juce::roundToInt(c.scale * 1082)) << label;
        // What is stored is the scale the window opened at, not the minimum size it passed through.
        EXPECT_NEAR(storedScale(processor), editor.getWidth() / 1780.0, 1e-6) << label;
        EXPECT_EQ(editor.getPanel()->getBounds(), juce::Rectangle<int>(0, 0, 1780, 1082)) << label;
    }
}

TEST_F(EditorWindow, FitsTheMainDisplayWhenNoScaleIsStored)
{
    const auto fit = Editor::fitScale({0, 0, 1920, 1040}, 1780, 1082);
    EXPECT_NEAR(fit, 0.8170, 1e-4);
    EXPECT_EQ(juce::roundToInt(fit * 1780), 1454);
    EXPECT_EQ(juce::roundToInt(fit * 1082), 884);
    EXPECT_EQ(Editor::fitScale({0, 0, 3840, 2160}, 1780, 1082), 1.0);
    // A screen too small for half size still opens the window at half size.
    juce::ValueTree tree("AYTUMBO");
    EXPECT_LT(Editor::fitScale({0, 0, 800, 600}, 1780, 1082), 0.5);
    tree.setProperty("ui_scale", Editor::fitScale({0, 0, 800, 600}, 1780, 1082), nullptr);
    EXPECT_EQ(Editor::startScale(tree, 1780, 1082), 0.5);
}

TEST_F(EditorWindow, ResizesWithinLimitsAtTheAspectRatioAndStoresTheScale)
{
    AyTumboProcessor processor;
    auto* editor = dynamic_cast<Editor*>(processor.createEditorIfNeeded());
    ASSERT_NE(editor, nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> owner(editor);
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE(constrainer, nullptr);
    EXPECT_TRUE(editor->isResizable());
    EXPECT_EQ(constrainer->getMinimumWidth(), 890);
    EXPECT_EQ(constrainer->getMinimumHeight(), 541);
    EXPECT_EQ(constrainer->getMaximumWidth(), 3560);
    EXPECT_EQ(constrainer->getMaximumHeight(), 2164);
    EXPECT_NEAR(constrainer->getFixedAspectRatio(), 1780.0 / 1082.0, 1e-9);

    struct Case
    {
        juce::Rectangle<int> asked;
        int width;
    } cases[] = {{{0, 0, 890, 541}, 890},
                 {{0, 0, 5000, 3000}, 3560},
                 {{0, 0, 100, 100}, 890},
                 {{0, 0, 1335, 812}, 1336}}; // 1335 would not keep the aspect ratio
    for (const auto& c : cases)
    {
        editor->setBoundsConstrained(c.asked);
        EXPECT_EQ(editor->getWidth(), c.width) << c.asked.toString();
        EXPECT_NEAR(double(editor->getWidth()) / editor->getHeight(), 1780.0 / 1082.0, 0.002);
        const double s = c.width / 1780.0;
        EXPECT_NEAR(storedScale(processor), s, 1e-6);
        // The panel keeps its layout; only its transform follows the window.
        EXPECT_EQ(editor->getPanel()->getBounds(), juce::Rectangle<int>(0, 0, 1780, 1082));
        EXPECT_EQ(editor->getPanel()->getTransform(), juce::AffineTransform::scale(float(s)));
    }
}

TEST_F(EditorWindow, DrawsThePanelAtTheWindowsScale)
{
    AyTumboProcessor processor;
    processor.getParameterTree().state.setProperty("ui_scale", 0.5, nullptr);
    Editor editor(processor, processor.getParameterTree().state);
    const auto image = paintOf(editor);
    ASSERT_EQ(image.getWidth(), 890);
    // The BODY lane's colour bar (panel y 60..63), between two sequencer rows, the top-left corner.
    EXPECT_TRUE(near(image.getPixelAt(100, 30), laneColours[0], 6));
    EXPECT_TRUE(near(image.getPixelAt(450, 420), Palette::background));
    EXPECT_TRUE(near(image.getPixelAt(5, 5), Palette::background));
}

TEST_F(EditorWindow, ScaleSurvivesAStateRoundTripAndAStateLoadedWhileOpen)
{
    AyTumboProcessor first;
    auto editor = std::make_unique<Editor>(first, first.getParameterTree().state);

    // A state loaded while the editor is open replaces the parameter tree; a resize afterwards
    // must still reach the state the host saves.
    AyTumboProcessor other;
    other.getParameterTree().state.setProperty("ui_scale", 1.25, nullptr);
    const auto otherState = saved(other);
    first.setStateInformation(otherState.getData(), int(otherState.getSize()));
    EXPECT_EQ(storedScale(first), 1.25);
    editor->setBoundsConstrained({0, 0, 1335, 812});
    editor.reset();

    const auto state = saved(first);
    AyTumboProcessor second;
    second.setStateInformation(state.getData(), int(state.getSize()));
    EXPECT_NEAR(storedScale(second), 1336.0 / 1780.0, 1e-6);
    Editor reopened(second, second.getParameterTree().state);
    EXPECT_EQ(reopened.getWidth(), 1336);
    EXPECT_EQ(reopened.getHeight(), 812);
}

TEST_F(EditorWindow, AScaleInALoadedStateIsIgnoredWhenNotPositiveAndClampedOtherwise)
{
    // The state keeps the scale as saved; the editor alone decides what it means.
    const double fit = juce::jlimit(0.5, 2.0, Editor::displayFit(1780, 1082));
    struct Case
    {
        double stored, scale;
    } cases[] = {{-1.0, fit}, {0.0, fit}, {0.2, 0.5}, {3.0, 2.0}, {1.25, 1.25}};
    for (const auto& c : cases)
    {
        AyTumboProcessor saver;
        saver.getParameterTree().state.setProperty("ui_scale", c.stored, nullptr);
        const auto state = saved(saver);
        AyTumboProcessor processor;
        processor.setStateInformation(state.getData(), int(state.getSize()));
        EXPECT_EQ(storedScale(processor), c.stored);
        Editor editor(processor, processor.getParameterTree().state);
        EXPECT_EQ(editor.getWidth(), juce::roundToInt(c.scale * 1780)) << c.stored;
        EXPECT_EQ(editor.getHeight(), juce::roundToInt(c.scale * 1082)) << c.stored;
    }
}

TEST_F(EditorWindow, KitLoadKeepsTheWindowsScale)
{
    // A kit saved while the window was at double size.
    AyTumboProcessor saver;
    saver.getParameterTree().state.setProperty("ui_scale", 2.0, nullptr);
    ASSERT_TRUE(saver.saveKit("Wide"));
    const auto kit = AyTumboProcessor::kitsFolder().getChildFile("Wide.atkit");
    ASSERT_TRUE(kit.existsAsFile());

    for (const bool scaleStored : {true, false})
    {
        AyTumboProcessor processor;
        auto tree = processor.getParameterTree().state;
        if (scaleStored) tree.setProperty("ui_scale", 0.75, nullptr);
        {
            Editor editor(processor, tree);
            const auto opened = processor.getParameterTree().state.getProperty("ui_scale");
            ASSERT_TRUE(processor.loadKit(kit));
            EXPECT_EQ(processor.getParameterTree().state.getProperty("ui_scale"), opened) << scaleStored;
            editor.setBoundsConstrained({0, 0, 890, 541});
        }
        // The resize after the load reached the state a host saves.
        EXPECT_EQ(storedScale(processor), 0.5) << scaleStored;
    }
    // Without an open editor a kit leaves the absence of a scale as it is.
    AyTumboProcessor closed;
    ASSERT_TRUE(closed.loadKit(kit));
    EXPECT_FALSE(closed.getParameterTree().state.hasProperty("ui_scale"));
}

TEST_F(EditorWindow, ThemePickRebuildsThePanelLaterAtTheSameScale)
{
    AyTumboProcessor processor;
    processor.getParameterTree().state.setProperty("ui_scale", 0.75, nullptr);
    Editor editor(processor, processor.getParameterTree().state);
    juce::Component::SafePointer<AyTumboPanel> old(editor.getPanel());

    // Twice in a row from the same panel: both rebuilds run, the last pick holds.
    pickTheme(1, *old);
    pickTheme(3, *old);
    EXPECT_EQ(editor.getPanel(), old.getComponent()) << "the rebuild must not run inside the pick";
    runPendingMessages();

    EXPECT_EQ(old.getComponent(), nullptr);
    ASSERT_NE(editor.getPanel(), nullptr);
    EXPECT_EQ(editor.getPanel()->getParentComponent(), &editor);
    EXPECT_EQ(currentThemeIndex(), 3);
    EXPECT_EQ(Palette::background, getThemes()[3].background);
    EXPECT_EQ(editor.getPanel()->getTransform(), juce::AffineTransform::scale(0.75f));
    EXPECT_NEAR(storedScale(processor), 0.75, 1e-6);
    EXPECT_TRUE(near(paintOf(editor).getPixelAt(3, 3), getThemes()[3].background));
}

TEST_F(EditorWindow, RebuildQueuedWhenTheEditorClosesDoesNothing)
{
    AyTumboProcessor processor;
    auto editor = std::make_unique<Editor>(processor, processor.getParameterTree().state);
    pickTheme(2, *editor->getPanel());
    editor.reset();
    runPendingMessages(); // must not touch the closed editor (the sanitizer build checks)
    EXPECT_EQ(currentThemeIndex(), 2);
    EXPECT_EQ(processor.getActiveEditor(), nullptr);
}

TEST_F(EditorWindow, OpensOnTheDesktopAsAHostShowsIt)
{
    AyTumboProcessor processor;
    auto editor = openHalfSizeEditorWindow(processor);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(processor.getActiveEditor(), editor.get());
    auto* peer = editor->getPeer();
    ASSERT_NE(peer, nullptr);
    EXPECT_EQ(peer->getBounds().getWidth(), 890);
    EXPECT_EQ(peer->getBounds().getHeight(), 541);
    editor.reset();
    EXPECT_EQ(processor.getActiveEditor(), nullptr);
}
