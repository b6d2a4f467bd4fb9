/*
 * Builds the kits folder under the presets root and lists kit files through the shared
 * natural-order listing, factory sub-folder before the user's own folder.
 */
#include "library/kits/Kits.h"

#include "library/presets/ContentFolders.h"

namespace aytumbo
{

juce::File kitsFolder()
{
    return presetsRoot().getChildFile("KITS");
}

juce::Array<juce::File> listKitFiles(const juce::File& folder)
{
    return listFilesNatural(folder, kKitWildcard);
}

juce::Array<juce::File> listKits()
{
    auto kits = listKitFiles(kitsFolder().getChildFile(kFactoryBank));
    // Appended after the factory half, so the user's kits always follow; the Factory sub-folder is
    // not listed, since only files are found.
    kits.addArray(listKitFiles(kitsFolder()));
    return kits;
}

} // namespace aytumbo
