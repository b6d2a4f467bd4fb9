#include "library/kits/FactoryContent.h"

#include "library/files/AtomicFile.h"
#include "library/kits/FactoryArchive.h"

namespace aytumbo
{

namespace
{
// The whole entry, or an empty block when it cannot be read completely.
juce::MemoryBlock unpackEntry(juce::ZipFile& zip, int index)
{
    const auto* entry = zip.getEntry(index);
    if (entry == nullptr || entry->uncompressedSize <= 0 || entry->uncompressedSize > kMaxFactoryEntryBytes)
        return {};
    std::unique_ptr<juce::InputStream> in(zip.createStreamForEntry(index));
    if (in == nullptr) return {};
    juce::MemoryBlock bytes;
    // One byte more than recorded tells a longer stream apart.
    const auto read = in->readIntoMemoryBlock(bytes, static_cast<ssize_t>(entry->uncompressedSize + 1));
    if (read != static_cast<size_t>(entry->uncompressedSize)) return {};
    return bytes;
}

bool installEntry(juce::ZipFile& zip, int index, const juce::File& presetsRoot)
{
    const juce::String name = zip.getEntry(index)->filename;
    if (name.endsWith("/") || name.contains("..")) return false;
    const juce::File target = presetsRoot.getChildFile(name);
    if (target.exists() || !target.isAChildOf(presetsRoot)) return false;
    target.getParentDirectory().createDirectory(); // a failure shows at the write
    const auto bytes = unpackEntry(zip, index);
    // Another process may have placed the same file meanwhile; its copy stays.
    return !bytes.isEmpty() && !target.exists() && writeFileAtomically(bytes.getData(), bytes.getSize(), target);
}
} // namespace

int installFactoryArchive(const void* data, std::size_t size, const juce::File& presetsRoot)
{
    if (data == nullptr || size == 0) return -1;
    juce::ZipFile zip(new juce::MemoryInputStream(data, size, false), true);
    if (zip.getNumEntries() == 0) return -1;
    int count = 0;
    for (int i = 0; i < zip.getNumEntries(); ++i)
        if (installEntry(zip, i, presetsRoot)) ++count;
    return count;
}

int installFactoryContent(const juce::File& presetsRoot)
{
    return installFactoryArchive(kFactoryArchive, kFactoryArchiveSize, presetsRoot);
}

} // namespace aytumbo
