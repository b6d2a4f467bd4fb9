// The header's kit controls: "<" and ">" through the factory and user kits as one ring, and the
// kit menu with its FACTORY and USER sections, Save kit as..., Delete and the kits folder.

#include "editor/panel/AyTumboPanel.h"

#include "editor/panel/LibraryStepping.h"
#include "editor/platform/Platform.h"
#include "library/kits/Kits.h"
#include "library/files/SafeNames.h"
#include "plugin/AyTumboProcessor.h"

namespace
{
// Fixed items of the kit menu; the kits count from kFirstKit.
enum KitMenuId
{
    kSaveKit = 2,
    kShowKits = 3,
    kDeleteKit = 4,
    kFirstKit = 100,
};

bool isFactoryKit(const juce::File& kit)
{
    return kit.getParentDirectory() == AyTumboProcessor::kitsFolder().getChildFile(aytumbo::kFactoryBank);
}
} // namespace

// What the menu listed when it opened: its result refers to these kits.
struct AyTumboPanel::KitMenuState
{
    juce::Array<juce::File> kits;
    juce::File userFile; // the current kit's file in the kits folder, whether or not it exists
};

void AyTumboPanel::stepKit(int direction)
{
    const auto kits = AyTumboProcessor::listKits();
    auto& library = processor.library();
    const int current = library_stepping::lastMatch(kits, library.currentKitName());
    // A kit that does not load is passed over; when none loads the screen stays as it was.
    const int loaded = library_stepping::stepLoad(
        kits.size(), current, direction, [&](int i) { return library.loadKit(kits.getReference(i)); });
    if (loaded >= 0) refreshFromProcessor();
}

AyTumboPanel::PanelMenu AyTumboPanel::makeKitMenu()
{
    auto state = std::make_shared<KitMenuState>();
    state->kits = AyTumboProcessor::listKits();
    const juce::String legal =
        aytumbo::legalFileName(processor.library().currentKitName(), aytumbo::kKitExtension);
    state->userFile = AyTumboProcessor::kitsFolder().getChildFile(legal + aytumbo::kKitExtension);

    juce::PopupMenu menu;
    menu.setLookAndFeel(&getLookAndFeel());
    const auto addKits = [&](bool factory)
    {
        int added = 0;
        for (int i = 0; i < state->kits.size(); ++i)
        {
            const auto& kit = state->kits.getReference(i);
            if (isFactoryKit(kit) != factory) continue;
            if (factory && added == 0) menu.addSectionHeader("FACTORY");
            const auto name = kit.getFileNameWithoutExtension();
            menu.addItem(kFirstKit + i, name, true, legal.isNotEmpty() && name == legal);
            ++added;
        }
        return added;
    };
    if (addKits(true) > 0) menu.addSeparator();
    menu.addSectionHeader("USER");
    if (addKits(false) == 0) menu.addItem(-1, "No kits of yours yet", false);
    menu.addSeparator();
    menu.addItem(kSaveKit, "Save kit as...");
    // Only a kit of the user's own can go: factory kits never get this item.
    if (legal.isNotEmpty() && state->userFile.existsAsFile())
        menu.addItem(kDeleteKit, "Delete " + legal.quoted() + "...");
    menu.addItem(kShowKits, "Show the kits folder");

    const juce::Component::SafePointer<AyTumboPanel> safe(this);
    return {menu, [safe, state](int id)
            {
                if (auto* panel = safe.getComponent()) panel->onKitMenuResult(*state, id);
            }};
}

void AyTumboPanel::showKitMenu()
{
    auto made = makeKitMenu();
    made.menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&kitNameButton),
                            std::move(made.onResult));
}

void AyTumboPanel::onKitMenuResult(const KitMenuState& state, int id)
{
    // The name dialog, the save and the delete question refresh the panel when they finish.
    if (id == kSaveKit)
        askSaveName(-1);
    else if (id == kShowKits)
    {
        const auto folder = AyTumboProcessor::kitsFolder();
        folder.createDirectory();
        editorPlatform().revealFolder(folder);
    }
    else if (id == kDeleteKit)
        confirmDelete(state.userFile, "kit");
    else if (id >= kFirstKit && id < kFirstKit + state.kits.size())
    {
        // A kit that does not load is ignored: the screen stays as it was.
        if (processor.library().loadKit(state.kits.getReference(id - kFirstKit))) refreshFromProcessor();
    }
}
