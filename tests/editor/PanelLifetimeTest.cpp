// What the panel leaves behind when it goes: an open file chooser is closed with the last panel.

#include "EditorSupport.h"

#include "editor/Platform.h"

namespace
{

struct ChooserPlatform final : EditorPlatform
{
    ChooserPlatform() { installEditorPlatform(this); }
    ~ChooserPlatform() override { installEditorPlatform(nullptr); }

    void showAlert(const juce::String&, const juce::String&) override {}
    void askOkCancel(const juce::String&, const juce::String&, std::function<void(bool)>) override {}
    void chooseFile(const juce::String&, const juce::File&, const juce::String&, bool,
                    std::function<void(const juce::File&)>) override
    {
    }
    void closeChooser() override { ++closed; }
    bool moveToTrash(const juce::File&) override { return false; }
    void revealFolder(const juce::File&) override {}

    int closed = 0;
};

} // namespace

TEST(PanelLifetime, TheLastPanelToGoClosesTheFileChooser)
{
    ChooserPlatform platform;
    AyTumboProcessor first, second;
    auto a = std::make_unique<AyTumboPanel>(first);
    auto b = std::make_unique<AyTumboPanel>(second);
    a.reset();
    EXPECT_EQ(platform.closed, 0) << "another instance's editor may still be using it";
    b.reset();
    EXPECT_EQ(platform.closed, 1);
}
