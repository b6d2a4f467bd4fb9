// What the panel leaves behind when it goes: an open file chooser is closed with the last panel.

#include "EditorSupport.h"

#include "RecordingPlatform.h"

TEST(PanelLifetime, TheLastPanelToGoClosesTheFileChooser)
{
    RecordingPlatform platform;
    AyTumboProcessor first, second;
    auto a = std::make_unique<AyTumboPanel>(first);
    auto b = std::make_unique<AyTumboPanel>(second);
    a.reset();
    EXPECT_EQ(platform.chooserCloses, 0) << "another instance's editor may still be using it";
    b.reset();
    EXPECT_EQ(platform.chooserCloses, 1);
}
