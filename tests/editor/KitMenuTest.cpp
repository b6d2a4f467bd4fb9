// The header's kit controls: stepping through factory and user kits as one ring (past kits that
// do not load), the kit menu's sections and ids, SAVE KIT with its Replace step, and deleting a
// user kit to the trash after the question.

#include "LibraryTestSupport.h"

#include "editor/platform/DesktopTrash.h"

namespace
{

// The header's kit controls are found by their exact bounds, one row at y 15 and 26 px high: "<"
// at x 700, ">" at 729, the 220-wide kit name at 759 and SAVE KIT at 983. A change to the header
// layout makes these lookups return other buttons or none.
juce::Button* kitPrev(AyTumboPanel& panel)
{
    return buttonAt(panel, {700, 15, 26, 26});
}
juce::Button* kitNext(AyTumboPanel& panel)
{
    return buttonAt(panel, {729, 15, 26, 26});
}
juce::Button* kitName(AyTumboPanel& panel)
{
    return buttonAt(panel, {759, 15, 220, 26});
}
juce::Button* saveKit(AyTumboPanel& panel)
{
    return buttonAt(panel, {983, 15, 84, 26});
}

// These are the factory kits in menu order, with ids 100 + index, so Acid Rain is 100 and Vox
// House is 115. They are also the first and last kits of the ring.
const char* const factoryKits[] = {"Acid Rain",    "Arcade Crush",    "Broken Clock",  "Dub Chamber",
                                   "Electro Wire", "Gabber Ghost",    "Glass Garden",  "Hyper Pulse",
                                   "Liquid Drum",  "Noise Cathedral", "Rust Belt",     "Steel Factory",
                                   "Swing Shop",   "Trap Spiral",     "Tribal Engine", "Vox House"};

// User kits are files named after the kit with the .atkit extension in the processor's kits
// folder, and the tests check those files directly.
juce::File userKit(const juce::String& name)
{
    return AyTumboProcessor::kitsFolder().getChildFile(name + ".atkit");
}

class KitMenu : public LibraryFixture
{
protected:
    // choose feeds a menu id straight to the menu's result handler, without a menu being shown.
    void choose(int id) { panel.makeKitMenu().onResult(id); }
    // saveAs goes the whole way a user would: SAVE KIT, then the name typed into the name dialog
    // and confirmed.
    void saveAs(const juce::String& name)
    {
        click(saveKit(panel));
        typeAndConfirm(*nameAskOf(panel), name);
    }

    // The platform records the alerts, questions and revealed folders the panel asks for, and
    // answers questions when the test says so. Being declared first, it is built before the
    // processor and panel and destroyed after them.
    RecordingPlatform platform;
    AyTumboProcessor processor;
    AyTumboPanel panel{processor};
};

} // namespace

TEST_F(KitMenu, FromAFreshStartNextIsTheFirstKitAndPreviousTheLast)
{
    for (const bool next : {true, false})
    {
        AyTumboProcessor fresh;
        AyTumboPanel freshPanel(fresh);
        // With no kit loaded the name is empty, so ">" starts the ring at its first kit and "<" at
        // its last. The name button shows "KIT:" followed by two spaces.
        ASSERT_EQ(fresh.currentKitName(), "");
        click(next ? kitNext(freshPanel) : kitPrev(freshPanel));
        EXPECT_EQ(fresh.currentKitName(), next ? "Acid Rain" : "Vox House");
        EXPECT_EQ(kitName(freshPanel)->getButtonText(), next ? "KIT:  Acid Rain" : "KIT:  Vox House");
    }
}

TEST_F(KitMenu, ListsTheFactoryKitsThenTheUsersWithTheirIds)
{
    // The menu opens with a [FACTORY] header of id 0 and the 16 kits with ids 100 to 115. Then
    // come a separator, a [USER] header, a disabled placeholder with id -1, a separator, "Save kit
    // as..." (2) and "Show the kits folder" (3).
    std::vector<MenuLine> expected{{"[FACTORY]", 0}};
    for (int i = 0; i < 16; ++i) expected.push_back({factoryKits[i], 100 + i});
    for (const MenuLine& line :
         {MenuLine{"---", 0}, MenuLine{"[USER]", 0}, MenuLine{"No kits of yours yet", -1, false},
          MenuLine{"---", 0}, MenuLine{"Save kit as...", 2}, MenuLine{"Show the kits folder", 3}})
        expected.push_back(line);
    EXPECT_EQ(linesOf(panel.makeKitMenu().menu), expected);

    // User kits in natural order of file names, ids after the factory's; the current one ticked
    // and deletable.
    for (const auto* n : {"Set 10", "Set 2"}) ASSERT_TRUE(processor.saveKit(n));
    // Two user kits give 25 lines: 0 [FACTORY], 1 to 16 the kits, 17 separator, 18 [USER], 19 and
    // 20 the user kits, 21 separator, 22 Save, 23 Delete and 24 Show. "Set 2" is the last one
    // saved and so the current kit.
    const auto lines = linesOf(panel.makeKitMenu().menu);
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[19], (MenuLine{"Set 2", 116, true, true}));
    EXPECT_EQ(lines[20], (MenuLine{"Set 10", 117}));
    EXPECT_EQ(lines[23], (MenuLine{"Delete \"Set 2\"...", 4}));
}

TEST_F(KitMenu, AFactoryKitIsNeverDeletableAndAUserKitOfTheSameNameIsTickedToo)
{
    // Id 100 loads Acid Rain. A factory kit never adds a Delete line, even when it is current.
    choose(100);
    EXPECT_EQ(processor.currentKitName(), "Acid Rain");
    EXPECT_EQ(kitName(panel)->getButtonText(), "KIT:  Acid Rain");
    auto lines = linesOf(panel.makeKitMenu().menu);
    EXPECT_TRUE(lines[1].ticked);
    for (const auto& line : lines) EXPECT_FALSE(line.text.startsWith("Delete")) << line;

    saveAs("Acid Rain");
    lines = linesOf(panel.makeKitMenu().menu);
    EXPECT_TRUE(lines[1].ticked);
    EXPECT_EQ(lines[19], (MenuLine{"Acid Rain", 116, true, true}));
    EXPECT_EQ(lines[22], (MenuLine{"Delete \"Acid Rain\"...", 4}));

    // Stepping continues from the user kit, the later one: "<" goes to the last factory kit
    // (from the factory "Acid Rain" it would go round to the user kit).
    click(kitPrev(panel));
    EXPECT_EQ(processor.currentKitName(), "Vox House");
}

TEST_F(KitMenu, FactoryAndUserKitsFormOneRingAndBrokenKitsArePassedOver)
{
    // "Broken" sorts before "Mine", so the ids are Broken 116 and Mine 117. Stepping on from Vox
    // House (115) skips Broken and reaches Mine, then wraps round to Acid Rain; stepping back
    // retraces the same path.
    ASSERT_TRUE(processor.saveKit("Mine"));
    writeBroken(userKit("Broken"));
    choose(115); // Vox House
    click(kitNext(panel));
    EXPECT_EQ(processor.currentKitName(), "Mine") << "Broken sorts first and is passed over";
    click(kitNext(panel));
    EXPECT_EQ(processor.currentKitName(), "Acid Rain");
    click(kitPrev(panel));
    EXPECT_EQ(processor.currentKitName(), "Mine");
    click(kitPrev(panel));
    EXPECT_EQ(processor.currentKitName(), "Vox House");

    // Broken chosen from the menu is ignored: nothing changes, nothing is said.
    const auto lines = linesOf(panel.makeKitMenu().menu);
    ASSERT_EQ(lines[19].text, "Broken");
    // Choosing the broken kit's id leaves the current kit and its name unchanged and raises no
    // alert.
    choose(lines[19].id);
    EXPECT_EQ(processor.currentKitName(), "Vox House");
    EXPECT_EQ(kitName(panel)->getButtonText(), "KIT:  Vox House");
    EXPECT_TRUE(platform.alerts.empty());
}

TEST_F(KitMenu, AGeneratedKitMatchesNoFile)
{
    // A generated kit's name matches no kit in the ring, so "<" from it gives Vox House, just as
    // from a fresh start with no kit.
    processor.generate(7);
    ASSERT_TRUE(processor.currentKitName().startsWith("Generated "));
    click(kitPrev(panel));
    EXPECT_EQ(processor.currentKitName(), "Vox House");
}

TEST_F(KitMenu, SaveKitAsksForANameTrimsItAndAsksBeforeReplacing)
{
    auto* dialog = nameAskOf(panel);
    click(saveKit(panel));
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->field().getText(), "");
    EXPECT_EQ(dialog->action().getButtonText(), "Save");
    // Leading and trailing spaces are trimmed, so the file is "Night Drive.atkit" and the header
    // shows the trimmed name.
    typeAndConfirm(*dialog, "  Night Drive ");
    EXPECT_TRUE(userKit("Night Drive").existsAsFile());
    EXPECT_EQ(processor.currentKitName(), "Night Drive");
    EXPECT_EQ(kitName(panel)->getButtonText(), "KIT:  Night Drive");

    choose(2); // "Save kit as..." opens with the kit's name
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->field().getText(), "Night Drive");
    // Confirming a name that already exists turns the dialog into a warning instead of saving. The
    // second confirm replaces the file and closes the dialog with no alert.
    dialog->confirm();
    EXPECT_TRUE(dialog->isWarning());
    dialog->confirm();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(platform.alerts.empty());

    // A name that cannot be saved raises one alert naming it, and the current kit stays "Night
    // Drive".
    saveAs(":::");
    EXPECT_EQ(platform.alertMessages(), juce::StringArray("Could not save \":::\"."));
    EXPECT_EQ(processor.currentKitName(), "Night Drive");
}

TEST_F(KitMenu, TheKitsSaveNeverLooksAtALanesBank)
{
    // BODY in the factory bank, with a user preset of the name typed: neither touches the kit.
    ASSERT_TRUE(processor.saveLanePreset(0, "Night"));
    ASSERT_TRUE(processor.setBank(0, "Factory"));
    auto* dialog = nameAskOf(panel);
    click(saveKit(panel));
    typeAndConfirm(*dialog, "Night");
    EXPECT_FALSE(dialog->isVisible()) << "no Replace step for a lane preset's name";
    EXPECT_TRUE(userKit("Night").existsAsFile());
    EXPECT_EQ(processor.laneBankName(0), "Factory");
}

TEST_F(KitMenu, DeleteAsksThenMovesTheUserKitToTheTrash)
{
    ASSERT_TRUE(processor.saveKit("Old Set"));
    // Id 4 asks one question, attached to the panel, before deleting anything. Answering no keeps
    // the file.
    choose(4);
    ASSERT_EQ(platform.questions.size(), 1u);
    EXPECT_EQ(platform.questions[0].title, "Delete the kit?");
    EXPECT_TRUE(platform.questions[0].message.startsWith("\"Old Set\" goes to the Trash"));
    EXPECT_EQ(platform.questions[0].associated, &panel);
    platform.answer(false);
    EXPECT_TRUE(userKit("Old Set").existsAsFile());

    choose(4);
    // Answering yes moves the file into the trash folder and writes a .trashinfo record whose
    // Path= line holds the encoded full path of the file.
    platform.answer(true);
    EXPECT_FALSE(userKit("Old Set").exists());
    EXPECT_TRUE(trashFolder().getChildFile("Old Set.atkit").existsAsFile());
    EXPECT_TRUE(trashHome()
                    .getChildFile("info/Old Set.atkit.trashinfo")
                    .loadFileAsString()
                    .contains("\nPath=" + desktop_trash::encodePath(userKit("Old Set").getFullPathName()) + "\n"))
        << "the desktop's record of where it was, so the file manager can put it back";
    EXPECT_EQ(processor.currentKitName(), "Old Set") << "what plays stays";
    const auto lines = linesOf(panel.makeKitMenu().menu);
    EXPECT_EQ(lines[19], (MenuLine{"No kits of yours yet", -1, false}));
    for (const auto& line : lines) EXPECT_FALSE(line.text.startsWith("Delete")) << line;

    ASSERT_TRUE(processor.saveKit("Old Set"));
    // With trashWorks set to false the move fails: the file stays and exactly one alert is shown.
    platform.trashWorks = false;
    choose(4);
    platform.answer(true);
    EXPECT_TRUE(userKit("Old Set").existsAsFile());
    EXPECT_EQ(platform.alertMessages(), juce::StringArray("Could not delete the kit."));

    // Id 3 asks the platform to reveal the kits folder, once.
    choose(3);
    ASSERT_EQ(platform.revealed.size(), 1u);
    EXPECT_EQ(platform.revealed[0], AyTumboProcessor::kitsFolder());
}

TEST_F(KitMenu, UserKitsSortByFileNameWithExtension)
{
    // "Mix-2.atkit" sorts before "Mix.atkit" ('-' before '.'), though "Mix" is a prefix of "Mix-2".
    for (const auto* n : {"Mix", "Mix-2"}) ASSERT_TRUE(processor.saveKit(n));
    const auto lines = linesOf(panel.makeKitMenu().menu);
    ASSERT_GE(lines.size(), 21u);
    // Ids follow the file-name order too, so Mix-2 is 116 and Mix is 117. Mix-2, saved last, is
    // the ticked current kit.
    EXPECT_EQ(lines[19], (MenuLine{"Mix-2", 116, true, true}));
    EXPECT_EQ(lines[20], (MenuLine{"Mix", 117}));
}
