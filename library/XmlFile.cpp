#include "library/XmlFile.h"

#include "library/XmlGuard.h"

#include <cstdio>

namespace aytumbo
{

std::unique_ptr<juce::XmlElement> readXmlFile(const juce::File& file)
{
    if (file.isDirectory() || file.getSize() > static_cast<juce::int64>(kMaxXmlTextBytes)) return nullptr;
    juce::FileInputStream in(file);
    if (!in.openedOk()) return nullptr;
    juce::MemoryBlock text;
    const size_t limit = kMaxXmlTextBytes + 1; // one byte more tells an oversized file apart
    const size_t read = in.readIntoMemoryBlock(text, static_cast<ssize_t>(limit));
    if (read == 0 || read > kMaxXmlTextBytes || in.getStatus().failed()) return nullptr;
    return parseXmlChecked(text.getData(), text.getSize());
}

namespace
{
// Replaces target by source in one step where the system allows it.
bool renameOver(const juce::File& source, const juce::File& target)
{
#if JUCE_WINDOWS
    return source.replaceFileIn(target);
#else
    // rename(2) swaps the directory entry atomically; it refuses a folder as the target.
    return std::rename(source.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
#endif
}
} // namespace

bool writeXmlFile(const juce::XmlElement& document, const juce::File& target)
{
    if (target == juce::File() || target.isDirectory()) return false;
    // A short hidden name of its own: it never matches the folder's "*.atpreset" listing and
    // stays within the name length limit whatever the target's name is.
    juce::File temporary;
    for (int attempt = 0; attempt < 8 && (temporary == juce::File() || temporary.exists()); ++attempt)
        temporary = target.getSiblingFile(
            ".atsave-" + juce::String::toHexString(juce::Random::getSystemRandom().nextInt()) + ".tmp");
    if (temporary.exists()) return false; // FileOutputStream would append to it
    juce::MemoryOutputStream text;
    document.writeTo(text, juce::XmlElement::TextFormat());

    juce::TemporaryFile guard(target, temporary); // removes the temporary file on every path
    {
        juce::FileOutputStream out(temporary);
        if (!out.openedOk() || !out.write(text.getData(), text.getDataSize())) return false;
        out.flush(); // fsync, so the rename never exposes unwritten data
        if (out.getStatus().failed()) return false;
    }
    // FileOutputStream reports a short write (a full disk, a file size limit) as success when
    // the data went through its buffer, so the size on disk is the real test.
    if (temporary.getSize() != static_cast<juce::int64>(text.getDataSize())) return false;
    return renameOver(temporary, target);
}

} // namespace aytumbo
