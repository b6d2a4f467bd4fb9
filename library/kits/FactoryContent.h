#pragma once

// The factory kits and lane presets, shipped inside the plug-in as a ZIP archive and unpacked
// into the presets root without ever replacing a file that is there. Message thread.

#include <juce_core/juce_core.h>

#include <cstddef>

namespace aytumbo
{

// Largest entry unpacked, in bytes (a factory file is a few kilobytes).
constexpr juce::int64 kMaxFactoryEntryBytes = 0x400000;

// Unpacks the archive's files below presetsRoot in archive order: folder entries, names with
// "..", names that would land outside presetsRoot and files that exist already are skipped.
// Each entry is unpacked whole into memory and checked against its recorded size, then
// written through a temporary file and renamed into place, so a crash, a full disk or another
// process doing the same at once never leaves a truncated file that later starts would keep.
// Every failure skips its entry only. Returns the number of files written, -1 when the data is
// no archive with entries. The archive is read in place, not copied.
int installFactoryArchive(const void* data, std::size_t size, const juce::File& presetsRoot);

// installFactoryArchive of the archive built into the plug-in.
int installFactoryContent(const juce::File& presetsRoot);

} // namespace aytumbo
