#pragma once

// Shared by the name dialog, preset menu and kit menu tests (with RecordingPlatform): a fixture
// that leaves the private HOME with only the factory content and no trash yet, and ways
// to reach the panel's controls and read a menu's items.

#include "EditorSupport.h"

#include "RecordingPlatform.h"

#include <vector>

// The user's presets, banks and kits and the trash are emptied before and after each test; the
// factory content stays.
class LibraryFixture : public ThemeFixture
{
protected:
    void SetUp() override;
    void TearDown() override;
    static void clearUserContent();
};

// The panel's control placed exactly at `bounds`.
juce::Button* buttonAt(AyTumboPanel& panel, juce::Rectangle<int> bounds);
NameAsk* nameAskOf(AyTumboPanel& panel);
void click(juce::Button* button);

// A menu item as a test reads it; sub-menu items follow their sub-menu's entry, indented by "> ".
struct MenuLine
{
    juce::String text;
    int id = 0;
    bool enabled = true, ticked = false;
    bool operator==(const MenuLine& o) const
    {
        return text == o.text && id == o.id && enabled == o.enabled && ticked == o.ticked;
    }
};
std::ostream& operator<<(std::ostream& os, const MenuLine& line);
// Section headers read "[text]", separators "---", sub-menus "text >" followed by their items.
std::vector<MenuLine> linesOf(const juce::PopupMenu& menu, const juce::String& indent = {});

// StringArrays in failure messages as their items.
namespace juce
{
inline void PrintTo(const StringArray& a, std::ostream* os)
{
    *os << "[" << a.joinIntoString("|") << "]";
}
} // namespace juce

// Types `text` over the dialog's field, as a user would after it opened, and presses Return.
void typeAndConfirm(NameAsk& dialog, const juce::String& text);
// A file that is not a preset or a kit: loading it fails.
void writeBroken(const juce::File& file);
