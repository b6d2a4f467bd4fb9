// A lane's preset controls: stepping with wrap-around and past broken files, the preset menu's
// items and ids, saving (trimmed, Replace, from the factory bank), new banks, the delete
// question and the trash, and which failures are said and which pass silently.

#include "LibraryTestSupport.h"

#include "library/presets/ContentFolders.h"

namespace
{

// The lane's "<" step button, found by its bounds: lanes sit 294 px apart on the preset row at y
// 94, so lane 1's is at x 318.
juce::Button* prevButton(AyTumboPanel& panel, int lane)
{
    return buttonAt(panel, {294 * lane + 24, 94, 22, 21});
}
juce::Button* nextButton(AyTumboPanel& panel, int lane)
{
    return buttonAt(panel, {294 * lane + 48, 94, 22, 21});
}
// The caption button between the arrows; its text is the bank and preset caption, e.g. "Factory /
// Acid Rain", or just the preset name in the User bank.
juce::Button* nameButton(AyTumboPanel& panel, int lane)
{
    return buttonAt(panel, {294 * lane + 73, 94, 161, 21});
}
juce::Button* saveButton(AyTumboPanel& panel, int lane)
{
    return buttonAt(panel, {294 * lane + 238, 94, 52, 21});
}

// A preset file in the lane folder itself, which is where the User bank (bank name "") keeps its
// presets; other banks are subfolders such as "Factory" or "Dubs".
juce::File userPreset(int lane, const juce::String& name)
{
    return aytumbo::laneFolder(lane).getChildFile(name + ".atpreset");
}

// Member order matters: platform is built first and destroyed last, so it is installed for the
// panel's whole life, and processor exists before the panel that is given it.
class PresetMenu : public LibraryFixture
{
protected:
    // Saves the lane's sound as user presets under `names` (the last one stays current).
    void savePresets(int lane, std::initializer_list<const char*> names)
    {
        // ASSERT_TRUE in a helper only leaves the helper, so the test goes on after a failed save.
        for (const auto* n : names) ASSERT_TRUE(processor.saveLanePreset(lane, n));
    }

    // Builds a fresh menu for the lane and calls its result handler directly, as if the item with
    // that id had been picked; no popup is shown.
    void choose(int lane, int id) { panel.makeLanePresetMenu(lane).onResult(id); }

    RecordingPlatform platform;
    AyTumboProcessor processor;
    AyTumboPanel panel{processor};
};

// Drops the "Change bank" submenu's lines, which linesOf lists with a "> " prefix, so indices are
// stable: [0] bank header, [1] "Change bank >", [2] rule, [3] Init, [4] rule, [5] first preset or
// the empty notice.
std::vector<MenuLine> withoutBankItems(std::vector<MenuLine> lines)
{
    lines.erase(
        std::remove_if(lines.begin(), lines.end(), [](const MenuLine& l) { return l.text.startsWith("> "); }),
        lines.end());
    return lines;
}

} // namespace

TEST_F(PresetMenu, StepsThroughTheBankAndWrapsAround)
{
    // A fresh lane has no preset: ">" starts at the first, "<" at the last.
    for (const bool next : {true, false})
    {
        // A new processor and panel for each direction, so each starts with no preset name.
        AyTumboProcessor fresh;
        AyTumboPanel freshPanel(fresh);
        ASSERT_TRUE(fresh.setBank(0, "Factory"));
        ASSERT_EQ(fresh.lanePresetName(0), "");
        click(next ? nextButton(freshPanel, 0) : prevButton(freshPanel, 0));
        // "Acid Rain" and "Vox House" are the first and last factory presets in the bank's order.
        EXPECT_EQ(fresh.lanePresetName(0), next ? "Acid Rain" : "Vox House");
    }

    ASSERT_TRUE(processor.setBank(0, "Factory"));
    struct Case
    {
        const char* from;
        bool next;
        const char* to;
    };
    const Case cases[] = {
        {"Vox House", true, "Acid Rain"},    {"Acid Rain", false, "Vox House"},
        {"Acid Rain", true, "Arcade Crush"}, {"Init", true, "Acid Rain"},
        {"Init", false, "Vox House"},
    };
    for (const auto& c : cases)
    {
        // Init is not a file, so that starting point is reached through initLane.
        if (juce::String(c.from) == "Init")
            processor.initLane(0);
        else
            ASSERT_TRUE(
                processor.loadLanePreset(0, aytumbo::laneFolder(0).getChildFile("Factory").getChildFile(
                                                juce::String(c.from) + ".atpreset")));
        click(c.next ? nextButton(panel, 0) : prevButton(panel, 0));
        EXPECT_EQ(processor.lanePresetName(0), c.to) << c.from << (c.next ? " >" : " <");
        // Checked without running messages: the click updates the caption itself.
        EXPECT_EQ(nameButton(panel, 0)->getButtonText(), "Factory / " + juce::String(c.to))
            << "refreshed at once";
    }
    EXPECT_TRUE(platform.alerts.empty());
}

TEST_F(PresetMenu, StepsPastFilesThatDoNotLoadAndStopsAfterOneRound)
{
    savePresets(1, {"A", "C"});
    // "B" sorts between "A" and "C", so every step from one good file to the other must pass over
    // it.
    writeBroken(userPreset(1, "B"));
    ASSERT_TRUE(processor.loadLanePreset(1, userPreset(1, "A")));

    click(nextButton(panel, 1));
    EXPECT_EQ(processor.lanePresetName(1), "C") << "B is passed over";
    click(prevButton(panel, 1));
    EXPECT_EQ(processor.lanePresetName(1), "A");
    click(prevButton(panel, 1));
    EXPECT_EQ(processor.lanePresetName(1), "C") << "wraps past B";

    // Nothing in the bank loads: one round of tries, then the lane stays as it was.
    for (const auto* n : {"A", "C"}) writeBroken(userPreset(1, n));
    // From C, the step tries A, then C, both broken, and gives up after one round instead of
    // looping.
    click(nextButton(panel, 1));
    EXPECT_EQ(processor.lanePresetName(1), "C");
    EXPECT_TRUE(platform.alerts.empty()) << "a failed load while stepping is silent";

    // A bank without presets: the arrows do nothing.
    ASSERT_TRUE(processor.setBank(1, "Empty"));
    // Dubs has no presets, so both arrows leave the name as it was.
    click(nextButton(panel, 1));
    click(prevButton(panel, 1));
    EXPECT_EQ(processor.lanePresetName(1), "C");
}

TEST_F(PresetMenu, ListsBanksInitPresetsAndActionsWithTheirIds)
{
    // Natural order of file names: 2 before 10.
    savePresets(2, {"Kick 10", "Kick 2", "Zap", "Kick 2b"});
    // Selecting Dubs and then User again leaves Dubs in the bank list, so the submenu has three
    // banks.
    ASSERT_TRUE(processor.setBank(2, "Dubs"));
    ASSERT_TRUE(processor.setBank(2, ""));
    ASSERT_TRUE(processor.loadLanePreset(2, userPreset(2, "Kick 2")));

    // Ids: banks from 1000 in list order, presets from 100 in natural order, actions 1 to 5; the
    // current bank and the current preset carry both trailing flags.
    const std::vector<MenuLine> expected = {
        {"[Bank: User]", 0},
        {"Change bank >", 0},
        {"> User", 1000, true, true},
        {"> Dubs", 1001},
        {"> Factory", 1002},
        {"> ---", 0},
        {"> New bank...", 4},
        {"---", 0},
        {"Init (every knob at its default)", 1},
        {"---", 0},
        {"Kick 2", 100, true, true},
        {"Kick 2b", 101},
        {"Kick 10", 102},
        {"Zap", 103},
        {"---", 0},
        {"Save as... (into User)", 2},
        {"Delete \"Kick 2\"...", 5},
        {"Show the bank's folder", 3},
    };
    EXPECT_EQ(linesOf(panel.makeLanePresetMenu(2).menu), expected);

    // The factory bank: saved into User, nothing to delete; an empty bank says so.
    ASSERT_TRUE(processor.setBank(2, "Factory"));
    auto factory = withoutBankItems(linesOf(panel.makeLanePresetMenu(2).menu));
    EXPECT_EQ(factory.front(), (MenuLine{"[Bank: Factory]", 0}));
    // Five lines above the 16 factory presets and three below (rule, Save, Show folder), with no
    // Delete line: 5 + 16 + 3 = 24.
    EXPECT_EQ(factory.size(), 4u + 16u + 4u);
    EXPECT_EQ(factory[factory.size() - 2], (MenuLine{"Save as... (into User)", 2}));
    ASSERT_TRUE(processor.setBank(2, "Dubs"));
    auto empty = withoutBankItems(linesOf(panel.makeLanePresetMenu(2).menu));
    // The empty notice has id -1 and its third flag cleared, so it cannot be chosen; [6] is the
    // rule before Save.
    EXPECT_EQ(empty[5], (MenuLine{"No presets in this bank yet", -1, false}));
    EXPECT_EQ(empty[7], (MenuLine{"Save as... (into Dubs)", 2}));
    EXPECT_EQ(empty.back(), (MenuLine{"Show the bank's folder", 3}));
}

TEST_F(PresetMenu, PresetAndBankIdsNeverOverlap)
{
    // 905 preset files: the 901st would have id 1000 if the banks always began there.
    for (int i = 0; i < 905; ++i) writeBroken(userPreset(0, "P" + juce::String(i)));
    // Dubs is selected once, then User again, so the User bank's 905 files are listed alongside a
    // second bank.
    ASSERT_TRUE(processor.setBank(0, "Dubs"));
    ASSERT_TRUE(processor.setBank(0, ""));
    std::set<int> ids;
    int items = 0;
    for (const auto& line : linesOf(panel.makeLanePresetMenu(0).menu))
        if (line.id != 0)
        {
            ids.insert(line.id);
            ++items;
        }
    // Equal counts mean no two items share an id.
    EXPECT_EQ(int(ids.size()), items);

    // The bank "Dubs" is chosen by its own id, after the last preset's.
    choose(0, 100 + 905 + 1);
    // With 905 presets at ids 100 to 1004 the banks start after them: User gets 1005, Dubs 1006.
    EXPECT_EQ(processor.laneBankName(0), "Dubs");
    EXPECT_TRUE(platform.alerts.empty());
}

TEST_F(PresetMenu, ChosenItemsActAndRefresh)
{
    savePresets(3, {"Bell", "Gong"});
    // "Cracked" sorts between "Bell" and "Gong", giving ids 100, 101 and 102.
    writeBroken(userPreset(3, "Cracked"));

    choose(3, 100); // Bell
    EXPECT_EQ(processor.lanePresetName(3), "Bell");
    // In the User bank the caption is the bare preset name.
    EXPECT_EQ(nameButton(panel, 3)->getButtonText(), "Bell");
    choose(3, 1);
    EXPECT_EQ(processor.lanePresetName(3), "Init");
    EXPECT_EQ(nameButton(panel, 3)->getButtonText(), "Init");

    // A chosen preset that does not load is said; the lane keeps its sound and name.
    choose(3, 101); // Cracked
    EXPECT_EQ(processor.lanePresetName(3), "Init");
    // Exactly one alert: the failed load is reported, unlike the silent failures while stepping.
    EXPECT_EQ(platform.alertMessages(), juce::StringArray("Could not load \"Cracked\"."));
    EXPECT_EQ(platform.alertTitles(), juce::StringArray("Ay Tumbo"));

    // Only three presets, so the banks keep 1000 and 1001; Factory is second.
    choose(3, 1001); // Factory: banks are User, Factory
    EXPECT_EQ(processor.laneBankName(3), "Factory");
    EXPECT_EQ(nameButton(panel, 3)->getButtonText(), "Factory / Init");

    // Id 3 reveals the current bank's folder, here the Factory subfolder.
    choose(3, 3);
    ASSERT_EQ(platform.revealed.size(), 1u);
    EXPECT_EQ(platform.revealed[0], aytumbo::laneFolder(3).getChildFile("Factory"));

    // Dismissed, unknown ids, and a panel that has gone do nothing.
    auto later = panel.makeLanePresetMenu(3);
    // Id 0 is a dismissed menu and 999 matches no item; neither changes the lane.
    later.onResult(0);
    later.onResult(999);
    EXPECT_EQ(processor.lanePresetName(3), "Init");
    {
        // The panel is destroyed while its menu's handler is kept; calling the handler afterwards
        // must do nothing, and the alert count stays at one.
        AyTumboPanel gone(processor);
        later = gone.makeLanePresetMenu(3);
    }
    later.onResult(100);
    EXPECT_EQ(processor.lanePresetName(3), "Init");
    EXPECT_EQ(platform.alerts.size(), 1u);
}

TEST_F(PresetMenu, SavesTrimmedAndAsksBeforeReplacing)
{
    // The panel's name dialog, shared by Save and New bank; it is reused across the steps below.
    auto* dialog = nameAskOf(panel);
    ASSERT_NE(dialog, nullptr);
    processor.initLane(0);
    click(saveButton(panel, 0));
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->field().getText(), "") << "after Init the field is empty";
    EXPECT_EQ(dialog->action().getButtonText(), "Save");

    // The surrounding spaces are trimmed, so the file is "Deep One.atpreset".
    typeAndConfirm(*dialog, "  Deep One  ");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(userPreset(0, "Deep One").existsAsFile());
    EXPECT_EQ(processor.lanePresetName(0), "Deep One");
    EXPECT_EQ(nameButton(panel, 0)->getButtonText(), "Deep One");

    // The same name again: one Replace step, then the file is overwritten.
    processor.setParam("b_level", 0.25f);
    // Id 2 is "Save as...", which opens the dialog with the current name filled in.
    choose(0, 2);
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->field().getText(), "Deep One");
    // The first confirm only finds the existing file and turns the dialog into a warning with
    // Replace; the second confirm writes.
    dialog->confirm();
    EXPECT_TRUE(dialog->isWarning());
    EXPECT_EQ(dialog->action().getButtonText(), "Replace");
    const auto before = userPreset(0, "Deep One").loadFileAsString();
    dialog->confirm();
    EXPECT_FALSE(dialog->isVisible());
    // The changed b_level makes the new file's text differ from the old one.
    EXPECT_NE(userPreset(0, "Deep One").loadFileAsString(), before);

    // A name with nothing legal in it cannot be saved: said.
    click(saveButton(panel, 0));
    // A name with no legal characters leaves no file name; the save is reported and the lane keeps
    // its name.
    typeAndConfirm(*dialog, ":::");
    EXPECT_EQ(platform.alertMessages(), juce::StringArray("Could not save \":::\"."));
    EXPECT_EQ(processor.lanePresetName(0), "Deep One");
}

TEST_F(PresetMenu, SavingFromTheFactoryBankGoesIntoUser)
{
    auto* dialog = nameAskOf(panel);
    ASSERT_TRUE(processor.setBank(4, "Factory"));
    ASSERT_TRUE(
        processor.loadLanePreset(4, aytumbo::laneFolder(4).getChildFile("Factory/Acid Rain.atpreset")));
    click(saveButton(panel, 4));
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->field().getText(), "Acid Rain");
    // The factory file of that name is not the one replaced: no Replace step.
    dialog->confirm();
    // The dialog closes after one confirm: the existing factory file does not count as a clash.
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(userPreset(4, "Acid Rain").existsAsFile());
    // After saving, the lane's bank is User (empty name).
    EXPECT_EQ(processor.laneBankName(4), "");
    EXPECT_EQ(nameButton(panel, 4)->getButtonText(), "Acid Rain");

    // Now the User file exists: asked once.
    ASSERT_TRUE(processor.setBank(4, "Factory"));
    click(saveButton(panel, 4));
    // This time the User file exists, so the first confirm gives the warning.
    dialog->confirm();
    EXPECT_TRUE(dialog->isWarning());
}

TEST_F(PresetMenu, NewBanksAreMadeAndSelected)
{
    auto* dialog = nameAskOf(panel);
    // Id 4 is "New bank...", which uses the same dialog with Create as its action.
    choose(1, 4);
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->action().getButtonText(), "Create");
    // Trimmed to "Dubs", the folder name under the lane folder.
    typeAndConfirm(*dialog, "  Dubs ");
    EXPECT_TRUE(aytumbo::laneFolder(1).getChildFile("Dubs").isDirectory());
    EXPECT_EQ(processor.laneBankName(1), "Dubs");
    EXPECT_EQ(nameButton(panel, 1)->getButtonText(), "Dubs / - no preset -");

    // An existing bank is selected at once (no Replace step); a bank that cannot be made is said.
    ASSERT_TRUE(processor.setBank(1, ""));
    choose(1, 4);
    // The folder already exists, so it is selected and the dialog closes without a warning.
    typeAndConfirm(*dialog, "Dubs");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(processor.laneBankName(1), "Dubs");

    // A plain file named Blocked stands where the folder would go, so creating the bank fails.
    ASSERT_TRUE(aytumbo::laneFolder(1).getChildFile("Blocked").replaceWithText("a file, not a folder"));
    choose(1, 4);
    typeAndConfirm(*dialog, "Blocked");
    EXPECT_EQ(platform.alertMessages(), juce::StringArray("Could not create the bank \"Blocked\"."));
    EXPECT_EQ(processor.laneBankName(1), "Dubs");
}

TEST_F(PresetMenu, DeleteAsksThenMovesTheFileToTheTrash)
{
    savePresets(2, {"Wobble"});
    // Id 5 asks through the platform's question, which stays open until answer() is called.
    choose(2, 5);
    ASSERT_EQ(platform.questions.size(), 1u);
    EXPECT_EQ(platform.questions[0].title, "Delete the preset?");
    EXPECT_EQ(platform.questions[0].message,
              "\"Wobble\" goes to the Trash (you can take it back from there). "
              "What is playing now stays as it is.");
    EXPECT_EQ(platform.questions[0].okText, "Delete");
    // The question is tied to the panel so it appears over it.
    EXPECT_EQ(platform.questions[0].associated, &panel) << "shown over the panel, not anywhere on the screen";

    platform.answer(false);
    EXPECT_TRUE(userPreset(2, "Wobble").existsAsFile()) << "Cancel keeps it";

    choose(2, 5);
    platform.answer(true);
    EXPECT_FALSE(userPreset(2, "Wobble").exists());
    // The moved file sits in the trash's files folder and its record in info, the desktop trash
    // layout.
    EXPECT_TRUE(trashFolder().getChildFile("Wobble.atpreset").existsAsFile());
    EXPECT_TRUE(trashHome().getChildFile("info/Wobble.atpreset.trashinfo").existsAsFile());
    EXPECT_EQ(processor.lanePresetName(2), "Wobble") << "the lane keeps its sound and name";
    EXPECT_EQ(nameButton(panel, 2)->getButtonText(), "Wobble");
    // The bank is empty again: the notice is at [5] and no Delete line is offered.
    const auto after = withoutBankItems(linesOf(panel.makeLanePresetMenu(2).menu));
    EXPECT_EQ(after[5], (MenuLine{"No presets in this bank yet", -1, false}));
    for (const auto& line : after) EXPECT_FALSE(line.text.startsWith("Delete")) << line;
    EXPECT_TRUE(platform.alerts.empty());

    // The trash refuses: said.
    savePresets(2, {"Wobble"});
    // The trash refuses every move, so confirming leaves the file and reports the failure.
    platform.trashWorks = false;
    choose(2, 5);
    platform.answer(true);
    EXPECT_TRUE(userPreset(2, "Wobble").existsAsFile());
    EXPECT_EQ(platform.alertMessages(), juce::StringArray("Could not delete the preset."));
}

TEST_F(PresetMenu, APresetSavedUnderANewNameAppearsInItsLanesMenu)
{
    auto* dialog = nameAskOf(panel);
    click(saveButton(panel, 3));
    typeAndConfirm(*dialog, "Night Bell");
    const auto lines = withoutBankItems(linesOf(panel.makeLanePresetMenu(3).menu));
    // The only preset in User: id 100 with both flags; below it [6] rule, [7] Save, [8] Delete
    // with its name.
    EXPECT_EQ(lines[5], (MenuLine{"Night Bell", 100, true, true}));
    EXPECT_EQ(lines[8], (MenuLine{"Delete \"Night Bell\"...", 5}));
}
