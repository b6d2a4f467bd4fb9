/*
 * Builds the fixed paths of the user's content, from the platform's application-data folder down
 * to one folder per lane, and lists a folder's regular files in natural order. Paths are rebuilt
 * on every call; nothing here creates a folder.
 */
#include "library/presets/ContentFolders.h"

#include "library/files/RegularFile.h"

#include <algorithm>

namespace aytumbo
{

juce::File contentRoot()
{
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
        .getChildFile("Application Support")
        .getChildFile("KELPO SOUND")
        .getChildFile("Ay Tumbo");
}

juce::File presetsRoot()
{
    return contentRoot().getChildFile("Presets");
}

juce::String laneName(int lane)
{
    static const char* const names[] = {"BODY", "SNARE", "MACHINE", "METAL", "HIHAT"};
    // Clamping keeps any int inside the five-entry table: lane 7 reads index 4, lane -3 index 0.
    return names[std::clamp(lane, 0, 4)];
}

juce::File laneFolder(int lane)
{
    return presetsRoot().getChildFile(laneName(lane));
}

juce::Array<juce::File> listFilesNatural(const juce::File& folder, const juce::String& wildcard)
{
    if (!folder.isDirectory()) return {};
    auto files = folder.findChildFiles(juce::File::findFiles, false, wildcard);
    // A FIFO or device with a matching name is no preset or kit: stepping onto it must not open it.
    files.removeIf([](const juce::File& f) { return !isRegularFile(f); });
    // compareNatural with false ignores case and compares digit runs as numbers, so "kick 2" sorts
    // before "Kick 10".
    std::sort(files.begin(), files.end(), [](const juce::File& a, const juce::File& b) {
        return a.getFileName().compareNatural(b.getFileName(), false) < 0;
    });
    return files;
}

} // namespace aytumbo
