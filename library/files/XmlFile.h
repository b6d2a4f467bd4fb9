#pragma once

// Reading and writing the user's XML files (lane presets, kits). Reads are bounded and go through
// the guarded parse; writes never leave a half-written or lost file behind. Message thread.

#include <juce_core/juce_core.h>

#include <memory>

namespace aytumbo
{

// The document element of the file, or null when the file is not a regular file (a FIFO, a
// device or a folder is never opened), cannot be opened, holds more than kMaxXmlTextBytes
// (64 MiB), or parseXmlChecked refuses its text. A UTF-8 byte-order mark at the start is
// skipped. At most 64 MiB + 1 byte is ever read, whatever the file grows to while it is read.
std::unique_ptr<juce::XmlElement> readXmlFile(const juce::File& file);

// Writes the document in JUCE's default text format (declaration, blank line, two-blank
// indents, "\r\n" line ends, long attribute lists wrapped at 60 columns) to a temporary file in
// the target's folder, flushed to disk and checked for its full size (a short write on a full
// disk is not an error to JUCE's stream), then renamed over the target in one step. On any
// failure the temporary file is removed, the target is left exactly as it was and the result
// is false. (juce::XmlElement::writeTo (File) deletes the old file before moving the new one
// in, so a crash between the two loses both, and it deletes an empty folder in the target's
// place.)
bool writeXmlFile(const juce::XmlElement& document, const juce::File& target);

} // namespace aytumbo
