/*
 * Maps bank names to folders under a lane folder, with legalBankName as the one rule for which
 * names count as banks, both when listing and when resolving a name.
 */
#include "library/presets/PresetBanks.h"

#include "library/files/SafeNames.h"

namespace aytumbo
{

juce::String legalBankName(const juce::String& name)
{
    const juce::String legal = legalFileName(name);
    return legal == kUserBank ? juce::String() : legal;
}

juce::StringArray listBankNames(const juce::File& laneFolder)
{
    juce::StringArray banks;
    if (laneFolder.isDirectory())
        for (const auto& dir : laneFolder.findChildFiles(juce::File::findDirectories, false))
        {
            const juce::String name = dir.getFileName();
            // A sub-folder named "User" gives "" here and is left out, so the menu never shows
            // User twice.
            if (legalBankName(name) == name) banks.add(name);
        }
    banks.sortNatural();
    banks.insert(0, kUserBank);
    return banks;
}

juce::File bankFolderOf(const juce::File& laneFolder, const juce::String& bankName)
{
    const juce::String legal = legalBankName(bankName);
    // An empty legal name (User, or a name legalBankName empties) resolves to the lane folder
    // itself.
    return legal.isEmpty() ? laneFolder : laneFolder.getChildFile(legal);
}

} // namespace aytumbo
