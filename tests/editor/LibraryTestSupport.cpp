/*
 * These are the helpers shared by the library tests. LibraryFixture empties the user presets,
 * banks and kits and the trash before and after each test, and keeps every folder named Factory.
 * Lookups find a panel's button by its exact bounds, or its name dialog by its type. click calls a
 * button's onClick at once. linesOf flattens a PopupMenu, sub-menus included, into comparable
 * MenuLine values. The last two helpers type a name into the dialog and confirm it, and write a
 * file that fails to load.
 */
#include "LibraryTestSupport.h"

#include "library/presets/ContentFolders.h"

void LibraryFixture::SetUp()
{
    ThemeFixture::SetUp();
    // The warm-up processor comes before the clearing, so the factory content it unpacks is
    // already in place when the user content is removed around it.
    AyTumboProcessor warmUp; // the factory content is unpacked by the first processor
    clearUserContent();
}

void LibraryFixture::TearDown()
{
    clearUserContent();
    ThemeFixture::TearDown();
}

void LibraryFixture::clearUserContent()
{
    // Lanes 0 to 4 each have a folder. Only its top level is listed, and each file or subfolder
    // other than Factory is deleted with everything inside it.
    for (int lane = 0; lane < 5; ++lane)
        for (const auto& f :
             aytumbo::laneFolder(lane).findChildFiles(juce::File::findFilesAndDirectories, false))
            if (f.getFileName() != "Factory") f.deleteRecursively();
    for (const auto& f :
         AyTumboProcessor::kitsFolder().findChildFiles(juce::File::findFilesAndDirectories, false))
        if (f.getFileName() != "Factory") f.deleteRecursively();
    trashHome().deleteRecursively(); // each test starts as a new account: no trash yet
}

juce::Button* buttonAt(AyTumboPanel& panel, juce::Rectangle<int> bounds)
{
    for (auto* child : panel.getChildren())
        if (child->getBounds() == bounds)
            if (auto* b = dynamic_cast<juce::Button*>(child)) return b;
    return nullptr;
}

NameAsk* nameAskOf(AyTumboPanel& panel)
{
    for (auto* child : panel.getChildren())
        if (auto* dialog = dynamic_cast<NameAsk*>(child)) return dialog;
    return nullptr;
}

// Calls onClick directly and at once, without the message queue that triggerClick uses. A failed
// ASSERT returns from this helper, not from the calling test.
void click(juce::Button* button)
{
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->onClick != nullptr);
    button->onClick();
}

std::ostream& operator<<(std::ostream& os, const MenuLine& line)
{
    return os << "{\"" << line.text << "\", " << line.id << (line.enabled ? "" : ", disabled")
              << (line.ticked ? ", ticked" : "") << "}";
}

std::vector<MenuLine> linesOf(const juce::PopupMenu& menu, const juce::String& indent)
{
    std::vector<MenuLine> lines;
    // Each sub-menu's lines follow its own entry, and their indent grows by "> " per level.
    // Separators and headers get id 0, enabled and not ticked.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            lines.push_back({indent + "---", 0, true, false});
        else if (item.isSectionHeader)
            lines.push_back({indent + "[" + item.text + "]", 0, true, false});
        else if (item.subMenu != nullptr)
        {
            lines.push_back({indent + item.text + " >", 0, item.isEnabled, false});
            for (auto& sub : linesOf(*item.subMenu, indent + "> ")) lines.push_back(sub);
        }
        else
            lines.push_back({indent + item.text, item.itemID, item.isEnabled, item.isTicked});
    }
    return lines;
}

void typeAndConfirm(NameAsk& dialog, const juce::String& text)
{
    ASSERT_TRUE(dialog.isVisible());
    dialog.field().selectAll();
    dialog.field().insertTextAtCaret(text);
    runPendingMessages(); // the field reports its edits by a message
    dialog.confirm();
}

void writeBroken(const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE(file.replaceWithText("not a document"));
}
