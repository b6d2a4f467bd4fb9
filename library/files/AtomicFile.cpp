#include "library/files/AtomicFile.h"

#include <cstdio>

namespace aytumbo
{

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

bool writeFileAtomically(const void* data, std::size_t size, const juce::File& target)
{
    if (target == juce::File() || target.isDirectory()) return false;
    // A short hidden name of its own: it never matches a "*.atpreset" or "*.atkit" listing and
    // stays within the name length limit whatever the target's name is.
    juce::File temporary;
    for (int attempt = 0; attempt < 8 && (temporary == juce::File() || temporary.exists()); ++attempt)
        temporary = target.getSiblingFile(
            ".atsave-" + juce::String::toHexString(juce::Random::getSystemRandom().nextInt()) + ".tmp");
    if (temporary.exists()) return false; // FileOutputStream would append to it

    juce::TemporaryFile guard(target, temporary); // removes the temporary file on every path
    {
        juce::FileOutputStream out(temporary);
        if (!out.openedOk() || !out.write(data, size)) return false;
        out.flush(); // fsync, so the rename never exposes unwritten data
        if (out.getStatus().failed()) return false;
    }
    // FileOutputStream reports a short write (a full disk, a file size limit) as success when
    // the data went through its buffer, so the size on disk is the real test.
    if (temporary.getSize() != static_cast<juce::int64>(size)) return false;
    return renameOver(temporary, target);
}

} // namespace aytumbo
