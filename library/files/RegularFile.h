#pragma once

// Which files a reader may open. juce::File::existsAsFile is true for anything that is not a
// folder: a named pipe (FIFO), a device or a socket too, and opening a FIFO for reading waits
// for a writer, which would block the message thread for good. Any thread but the audio thread.

#include <juce_core/juce_core.h>

namespace aytumbo
{

// True when the path (after following links) is a regular file. A missing file, a folder, a
// FIFO, a device and a socket give false. The answer comes from the file's metadata only: the
// file is never opened. (A file swapped for a FIFO between this check and the open is not
// covered; that needs someone racing the user's own folder.)
bool isRegularFile(const juce::File& file);

} // namespace aytumbo
