// The content library's names, banks and undo histories. Message thread, and a host thread for
// the names of a state load or save; file work never happens under a lock the audio thread tries.

#include "plugin/ContentLibrary.h"

#include "library/presets/ContentFolders.h"
#include "library/presets/LanePreset.h"
#include "library/presets/PresetBanks.h"
#include "library/files/SafeNames.h"
#include "plugin/AyTumboProcessor.h"

using namespace aytumbo;

ContentLibrary::ContentLibrary(AyTumboProcessor& p, juce::CriticalSection& lock)
    : processor(p), contentLock(lock)
{
}

juce::File ContentLibrary::bankFolder(int lane) const
{
    return bankFolderOf(laneFolder(lane), laneBankName(lane));
}

juce::StringArray ContentLibrary::listBanks(int lane) const
{
    return listBankNames(laneFolder(lane));
}

bool ContentLibrary::setBank(int lane, const juce::String& name)
{
    if (!isLane(lane)) return false;
    const juce::String bank = legalBankName(name);
    if (bank.isNotEmpty() && !laneFolder(lane).getChildFile(bank).createDirectory()) return false;
    const juce::ScopedLock lock(contentLock);
    laneBankNames[lane] = bank;
    return true;
}

juce::Array<juce::File> ContentLibrary::listLanePresets(int lane) const
{
    return listFilesNatural(bankFolder(lane), kLanePresetWildcard);
}

juce::String ContentLibrary::lanePresetName(int lane) const
{
    const juce::ScopedLock lock(contentLock);
    return lanePresetNames[juce::jlimit(0, kNumLanes - 1, lane)];
}

juce::String ContentLibrary::laneBankName(int lane) const
{
    const juce::ScopedLock lock(contentLock);
    return laneBankNames[juce::jlimit(0, kNumLanes - 1, lane)];
}

juce::String ContentLibrary::currentKitName() const
{
    const juce::ScopedLock lock(contentLock);
    return kitName;
}

void ContentLibrary::nameGeneratedKit(const juce::String& kit, bool clearLanePresets)
{
    const juce::ScopedLock lock(contentLock);
    kitName = kit;
    if (clearLanePresets)
        for (auto& name : lanePresetNames) name.clear();
}

void ContentLibrary::writeNames(juce::XmlElement& presets) const
{
    const juce::ScopedLock lock(contentLock);
    // Names from files and users: made valid so that the reader takes what was written.
    for (int lane = 0; lane < kNumLanes; ++lane)
        presets.setAttribute(kLaneIds[lane].name, validXmlText(lanePresetNames[lane]));
    presets.setAttribute("KIT", validXmlText(kitName));
    for (int lane = 0; lane < kNumLanes; ++lane)
        presets.setAttribute(juce::String(kLaneIds[lane].name) + "_BANK", validXmlText(laneBankNames[lane]));
}

void ContentLibrary::readNames(const juce::XmlElement* presets, const juce::String& unnamedKit)
{
    const juce::ScopedLock lock(contentLock);
    for (int lane = 0; lane < kNumLanes; ++lane)
    {
        lanePresetNames[lane].clear();
        laneBankNames[lane].clear();
    }
    kitName.clear();
    if (presets != nullptr)
    {
        for (int lane = 0; lane < kNumLanes; ++lane)
        {
            const juce::String name = kLaneIds[lane].name;
            lanePresetNames[lane] = presets->getStringAttribute(name);
            laneBankNames[lane] = legalBankName(presets->getStringAttribute(name + "_BANK"));
        }
        kitName = presets->getStringAttribute("KIT");
    }
    if (kitName.isEmpty()) kitName = unnamedKit;
}

void ContentLibrary::pushLaneHistory(int lane)
{
    if (!isLane(lane)) return;
    pushCapped(laneHistories[lane], processor.laneSnapshot(lane));
    if (lane == kMetal) processor.metalYours.pushMaterialSnapshot();
}

bool ContentLibrary::undoLane(int lane)
{
    if (!isLane(lane) || laneHistories[lane].empty()) return false;

    const LaneSnapshot entry = std::move(laneHistories[lane].back());
    laneHistories[lane].pop_back();
    for (const auto& v : entry) processor.setParam(v.id, float(v.value)); // setParam skips unknown ids
    if (lane == kMetal)
    {
        // Yours follows the restored source, wave and stretch at once, then the snapshot's
        // material replaces it; the timer has nothing left to rebuild.
        processor.metalYours.deriveYours();
        processor.metalYours.restoreMaterialSnapshot();
    }
    processor.notifyEditor();
    return true;
}

void ContentLibrary::clearLaneHistories()
{
    for (auto& history : laneHistories) history.clear();
}
