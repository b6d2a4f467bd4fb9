// A lane's preset controls: "<" and ">" through the presets of the lane's bank, and the preset
// menu with its bank sub-menu, Init, the presets, Save as..., Delete and the bank's folder.

#include "editor/panel/AyTumboPanel.h"

#include "editor/panel/LibraryStepping.h"
#include "editor/platform/Platform.h"
#include "library/kits/Kits.h"
#include "library/presets/LanePreset.h"
#include "library/presets/PresetBanks.h"
#include "library/files/SafeNames.h"
#include "plugin/AyTumboProcessor.h"

namespace
{
// Fixed items of the preset menu; the presets count from kFirstPreset and the banks after them.
enum LaneMenuId
{
    kInit = 1,
    kSaveAs = 2,
    kShowFolder = 3,
    kNewBank = 4,
    kDelete = 5,
    kFirstPreset = 100,
    kFirstBank = 1000,
};
} // namespace

// What the menu listed when it opened: its result refers to these files and banks.
struct AyTumboPanel::LaneMenuState
{
    int lane = 0;
    juce::Array<juce::File> files;
    juce::StringArray banks;
    juce::File currentFile; // the current preset's file; none in the factory bank
    int firstBank = kFirstBank;
};

void AyTumboPanel::stepLanePreset(int lane, int direction)
{
    auto& library = processor.library();
    const auto files = library.listLanePresets(lane);
    if (files.isEmpty()) return;
    const int current = library_stepping::lastMatch(files, library.lanePresetName(lane));
    library_stepping::stepLoad(files.size(), current, direction,
                               [&](int i) { return library.loadLanePreset(lane, files.getReference(i)); });
    refreshFromProcessor();
}

AyTumboPanel::PanelMenu AyTumboPanel::makeLanePresetMenu(int lane)
{
    auto state = std::make_shared<LaneMenuState>();
    state->lane = lane;
    const auto& library = processor.library();
    state->files = library.listLanePresets(lane);
    state->banks = library.listBanks(lane);
    // With 900 presets or more the banks move up, so a preset's id is never a bank's.
    state->firstBank = std::max(int(kFirstBank), kFirstPreset + state->files.size());

    const juce::String bankName = library.laneBankName(lane);
    const juce::String bank = bankName.isEmpty() ? juce::String(aytumbo::kUserBank) : bankName;
    const bool factory = bank == aytumbo::kFactoryBank;
    const juce::String legal =
        aytumbo::legalFileName(library.lanePresetName(lane), aytumbo::kLanePresetExtension);
    const int current = library_stepping::lastMatch(state->files, library.lanePresetName(lane));
    if (current >= 0 && !factory) state->currentFile = state->files.getReference(current);

    juce::PopupMenu menu;
    menu.setLookAndFeel(&getLookAndFeel());
    menu.addSectionHeader("Bank: " + bank);
    juce::PopupMenu banks;
    for (int i = 0; i < state->banks.size(); ++i)
        banks.addItem(state->firstBank + i, state->banks[i], true, state->banks[i] == bank);
    banks.addSeparator();
    banks.addItem(kNewBank, "New bank...");
    menu.addSubMenu("Change bank", banks);
    menu.addSeparator();
    menu.addItem(kInit, "Init (every knob at its default)");
    menu.addSeparator();
    if (state->files.isEmpty()) menu.addItem(-1, "No presets in this bank yet", false);
    for (int i = 0; i < state->files.size(); ++i)
    {
        const auto name = state->files.getReference(i).getFileNameWithoutExtension();
        menu.addItem(kFirstPreset + i, name, true, legal.isNotEmpty() && name == legal);
    }
    menu.addSeparator();
    menu.addItem(kSaveAs, "Save as... (into " + (factory ? juce::String(aytumbo::kUserBank) : bank) + ")");
    if (state->currentFile.existsAsFile())
        menu.addItem(kDelete, "Delete " + state->currentFile.getFileNameWithoutExtension().quoted() + "...");
    menu.addItem(kShowFolder, "Show the bank's folder");

    const juce::Component::SafePointer<AyTumboPanel> safe(this);
    return {menu, [safe, state](int id)
            {
                if (auto* panel = safe.getComponent()) panel->onLanePresetMenuResult(*state, id);
            }};
}

void AyTumboPanel::showLanePresetMenu(int lane)
{
    auto made = makeLanePresetMenu(lane);
    made.menu.showMenuAsync(
        juce::PopupMenu::Options().withTargetComponent(&laneStrips[lane].presetNameButton),
        std::move(made.onResult));
}

void AyTumboPanel::onLanePresetMenuResult(const LaneMenuState& state, int id)
{
    if (id == 0) return; // dismissed
    const int lane = state.lane;
    if (id == kInit)
        processor.library().initLane(lane);
    else if (id == kSaveAs)
        askSaveName(lane);
    else if (id == kShowFolder)
    {
        const auto folder = processor.library().bankFolder(lane);
        folder.createDirectory();
        editorPlatform().revealFolder(folder);
    }
    else if (id == kNewBank)
        askNewBank(lane);
    else if (id == kDelete)
        confirmDelete(state.currentFile, "preset");
    else if (id >= state.firstBank && id < state.firstBank + state.banks.size())
        processor.library().setBank(lane, state.banks[id - state.firstBank]); // a failure shows nothing
    else if (id >= kFirstPreset && id < kFirstPreset + state.files.size())
    {
        // A preset picked by name that does not load is said so; stepping passes it over instead.
        const auto& file = state.files.getReference(id - kFirstPreset);
        if (!processor.library().loadLanePreset(lane, file))
            editorPlatform().showAlert(kAlertTitle,
                                       "Could not load " + file.getFileNameWithoutExtension().quoted() + ".");
    }
    refreshFromProcessor();
}
