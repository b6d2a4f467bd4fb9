// The editor a host opens: for now JUCE's generic editor over every parameter.

#include "plugin/AyTumboProcessor.h"

#include <gtest/gtest.h>

TEST(Editor, OpensOverEveryParameterAndClosesCleanly)
{
    AyTumboProcessor processor;
    ASSERT_TRUE(processor.hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditorIfNeeded());
    ASSERT_NE(editor, nullptr);
    EXPECT_GT(editor->getWidth(), 0);
    EXPECT_GT(editor->getHeight(), 0);
    EXPECT_EQ(processor.getActiveEditor(), editor.get());

    // It paints: every parameter's control draws into an image without trouble.
    const auto image = editor->createComponentSnapshot(editor->getLocalBounds());
    EXPECT_EQ(image.getWidth(), editor->getWidth());
    editor.reset();
    EXPECT_EQ(processor.getActiveEditor(), nullptr);
}
