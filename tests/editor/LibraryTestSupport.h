#pragma once

// Shared by the name dialog, preset menu and kit menu tests: a desktop layer that records what
// the editor asks of it, a fixture that leaves the private HOME with only the factory content
// and an empty Trash folder, and ways to reach the panel's controls and read a menu's items.

#include "EditorSupport.h"

#include "editor/Platform.h"

#include <vector>

// Records alerts and questions; a question waits until the test answers it. Installed while it
// lives.
class RecordingPlatform final : public EditorPlatform
{
public:
    struct Question
    {
        juce::String title, message, okText;
        std::function<void(bool)> answer;
        juce::Component* associated = nullptr; // the component the question is shown over
    };

    RecordingPlatform() { installEditorPlatform(this); }
    ~RecordingPlatform() override { installEditorPlatform(nullptr); }

    void showAlert(const juce::String& title, const juce::String& message) override;
    void askOkCancel(const juce::String& title, const juce::String& message,
                     std::function<void(bool)> answer) override;
    void askConfirm(const juce::String& title, const juce::String& message, const juce::String& okText,
                    std::function<void(bool)> answer, juce::Component* associated = nullptr) override;
    void chooseFile(const juce::String&, const juce::File&, const juce::String&, bool,
                    std::function<void(const juce::File&)> chosen) override;
    bool moveToTrash(const juce::File& file) override;
    void revealFolder(const juce::File& folder) override { revealed.add(folder); }

    // Answers the oldest open question.
    void answer(bool yes);

    juce::StringArray alertTitles, alerts;
    std::vector<Question> questions;
    juce::Array<juce::File> revealed;
    bool trashWorks = true;
};

// HOME/.Trash, where a file moved to the trash lands.
juce::File trashFolder();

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
