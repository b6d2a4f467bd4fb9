// The preset and kit controls' wiring, and what the lane presets and the kits share: the save
// request through the name dialog and the question before a file goes to the trash.

#include "editor/panel/AyTumboPanel.h"

#include "editor/platform/Platform.h"
#include "library/kits/Kits.h"
#include "library/presets/LanePreset.h"
#include "library/presets/PresetBanks.h"
#include "library/files/SafeNames.h"
#include "plugin/AyTumboProcessor.h"

void AyTumboPanel::wireLibraryControls()
{
    for (int lane = 0; lane < aytumbo::kNumLanes; ++lane)
    {
        auto& strip = laneStrips[lane];
        strip.presetPrevButton.onClick = [this, lane] { stepLanePreset(lane, -1); };
        strip.presetNextButton.onClick = [this, lane] { stepLanePreset(lane, +1); };
        strip.presetNameButton.onClick = [this, lane] { showLanePresetMenu(lane); };
        strip.presetSaveButton.onClick = [this, lane] { askSaveName(lane); };
    }
    kitPrevButton.onClick = [this] { stepKit(-1); };
    kitNextButton.onClick = [this] { stepKit(+1); };
    kitNameButton.onClick = [this] { showKitMenu(); };
    saveKitButton.onClick = [this] { askSaveName(-1); };
}

void AyTumboPanel::askSaveName(int lane)
{
    const bool kit = lane < 0;
    const auto& library = processor.library();
    // Only a lane has a bank: the kit's request never reads one.
    const juce::String bank = kit ? juce::String() : library.laneBankName(lane);
    const bool factory = bank == aytumbo::kFactoryBank;
    const juce::String current = kit ? library.currentKitName() : library.lanePresetName(lane);
    const juce::String initial = current == "Init" ? juce::String() : current;

    juce::String title, prompt;
    if (kit)
    {
        title = "Save the kit (the whole Tumbo)";
        prompt = "Type a name, press Enter. Every lane, the effects, the pattern.";
    }
    else
    {
        title = "Save the " + AyTumboProcessor::laneName(lane) + " sound";
        prompt =
            "Type a name, press Enter. Bank: " + (factory || bank.isEmpty() ? juce::String("User") : bank);
    }

    const juce::Component::SafePointer<AyTumboPanel> safe(this);
    nameAsk.show(
        title, prompt, initial, "Save",
        [safe, lane, factory](const juce::String& name)
        {
            auto* panel = safe.getComponent();
            return panel != nullptr && panel->saveTarget(lane, factory, name).existsAsFile();
        },
        [safe, lane, factory](const juce::String& name)
        {
            if (auto* panel = safe.getComponent()) panel->saveNamed(lane, factory, name);
        });
}

juce::File AyTumboPanel::saveTarget(int lane, bool factory, const juce::String& name) const
{
    // The folders are looked up now: the bank may have changed since the dialog opened.
    // The same name the processor's save makes (it validates the text before making it legal).
    const juce::String typed = aytumbo::typedName(name);
    if (lane < 0)
        return AyTumboProcessor::kitsFolder().getChildFile(
            aytumbo::legalFileName(typed, aytumbo::kKitExtension) + aytumbo::kKitExtension);
    const auto folder = factory ? AyTumboProcessor::laneFolder(lane) : processor.library().bankFolder(lane);
    return folder.getChildFile(aytumbo::legalFileName(typed, aytumbo::kLanePresetExtension) +
                               aytumbo::kLanePresetExtension);
}

void AyTumboPanel::saveNamed(int lane, bool factory, const juce::String& name)
{
    // The factory bank is read-only: a preset made from it goes into the lane's User bank,
    // which becomes the lane's bank.
    auto& library = processor.library();
    if (lane >= 0 && factory) library.setBank(lane, aytumbo::kUserBank);
    const bool saved = lane < 0 ? library.saveKit(name) : library.saveLanePreset(lane, name);
    if (!saved) editorPlatform().showAlert(kAlertTitle, "Could not save " + name.quoted() + ".");
    refreshFromProcessor();
}

void AyTumboPanel::askNewBank(int lane)
{
    const juce::Component::SafePointer<AyTumboPanel> safe(this);
    nameAsk.show("New " + AyTumboProcessor::laneName(lane) + " bank",
                 "Type a name, press Enter. New presets go into this bank.", {}, "Create", nullptr,
                 [safe, lane](const juce::String& name)
                 {
                     auto* panel = safe.getComponent();
                     if (panel == nullptr) return;
                     // A bank that exists already is simply selected.
                     if (!panel->processor.library().setBank(lane, name))
                         editorPlatform().showAlert(kAlertTitle,
                                                    "Could not create the bank " + name.quoted() + ".");
                     panel->refreshFromProcessor();
                 });
}

void AyTumboPanel::confirmDelete(const juce::File& file, const juce::String& kind)
{
    if (!file.existsAsFile()) return;
    const juce::Component::SafePointer<AyTumboPanel> safe(this);
    // The processor is not touched: what plays now keeps playing under its name.
    editorPlatform().askConfirm(
        "Delete the " + kind + "?",
        file.getFileNameWithoutExtension().quoted() +
            " goes to the Trash (you can take it back from there). What is playing now "
            "stays as it is.",
        "Delete",
        [safe, file, kind](bool yes)
        {
            auto* panel = safe.getComponent();
            if (!yes || panel == nullptr) return;
            if (!editorPlatform().moveToTrash(file))
                editorPlatform().showAlert(kAlertTitle, "Could not delete the " + kind + ".");
            panel->refreshFromProcessor();
        },
        this);
}
