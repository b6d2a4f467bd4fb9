// Kits: the whole state saved as a file and loaded back by the content library, and the factory
// content the processor unpacks on its first construction in a process. Message thread only;
// file work never happens under a lock the audio thread tries.

#include "library/presets/ContentFolders.h"
#include "library/kits/FactoryContent.h"
#include "library/kits/Kits.h"
#include "library/files/SafeNames.h"
#include "library/state/StateBlock.h"
#include "library/files/XmlFile.h"
#include "library/files/XmlGuard.h"
#include "plugin/AyTumboProcessor.h"
#include "plugin/ContentLibrary.h"

using namespace aytumbo;

juce::File AyTumboProcessor::kitsFolder()
{
    return aytumbo::kitsFolder();
}

juce::Array<juce::File> AyTumboProcessor::listKits()
{
    return aytumbo::listKits();
}

juce::Array<juce::File> AyTumboProcessor::listKitFiles(const juce::File& folder)
{
    return aytumbo::listKitFiles(folder);
}

int AyTumboProcessor::installFactoryContent(const juce::File& presetsRoot)
{
    return aytumbo::installFactoryContent(presetsRoot);
}

void AyTumboProcessor::installFactoryContentOnce()
{
    // A function-local static: initialised exactly once per process, the other instances of
    // the process wait for it to finish.
    static const int installed = installFactoryContent(presetsRoot());
    juce::ignoreUnused(installed);
}

bool ContentLibrary::saveKit(const juce::String& name)
{
    // The name is kept as it is written into the kit: a name is never stored in a form the
    // kit's own XML cannot hold.
    const juce::String typed = typedName(name);
    const juce::String legal = legalFileName(typed, kKitExtension);
    if (legal.isEmpty()) return false;
    const juce::File folder = kitsFolder();
    if (!folder.createDirectory()) return false;

    juce::String previous;
    {
        const juce::ScopedLock lock(contentLock);
        previous = kitName;
        kitName = typed;
    }
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    const auto document = xmlFromBinary(block.getData(), int(block.getSize()));
    if (document != nullptr && writeXmlFile(*document, folder.getChildFile(legal + kKitExtension))) return true;

    const juce::ScopedLock lock(contentLock);
    kitName = previous;
    return false;
}

bool ContentLibrary::loadKit(const juce::File& file)
{
    const auto document = readXmlFile(file);
    // A kit is a sound, not a window: the editor's scale stays what it is now, whatever scale
    // the kit was saved at. Loaded as one step with its name, as a host's state is.
    if (document == nullptr || !processor.loadStateDocument(*document, {true, fileStem(file)})) return false;
    clearLaneHistories(); // the Yours mutation history stays
    processor.notifyEditor();
    return true;
}
