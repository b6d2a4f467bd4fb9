#pragma once

// Names that come from the file system or from a user (file names, paths, preset, bank and kit
// names), made safe for the two places they end up: XML attributes and file names. Any thread
// but the audio thread (they allocate).
//
// A juce::String keeps whatever bytes it was made from: a file name on disk may hold sequences
// that are not well-formed UTF-8 (a lone surrogate ED B0 80, F4 90 80 80 beyond U+10FFFF, a
// stray continuation byte). JUCE's XML writer turns the first two into references no XML reader
// takes (&#56320;) and silently cuts the text at the third, and JUCE's character indexing
// miscounts them. These helpers read the raw bytes themselves and never pass such a sequence on.

#include <juce_core/juce_core.h>

#include <cstddef>

namespace aytumbo
{

// Longest file name, in bytes of UTF-8, that the common file systems take (ext4, APFS, NTFS
// counts UTF-16 units, which are never more than the UTF-8 bytes).
constexpr std::size_t kMaxFileNameBytes = 255;

// The text with every ill-formed UTF-8 sequence (a lead byte with the continuation bytes that
// follow it, or a stray byte) replaced by one U+FFFD, and every character XML 1.0 cannot hold
// (controls other than tab, line feed and carriage return; U+FFFE, U+FFFF) replaced by U+FFFD.
// Valid text comes back unchanged.
juce::String validXmlText(const juce::String& text);

// A preset or kit name as the user typed or pasted it, as it is stored and shown: control
// characters (tab and line ends included) dropped, then validXmlText, trimmed. So the stored
// name and the file name legalFileName makes of it hold the same characters.
juce::String typedName(const juce::String& name);

// A preset, bank or kit name as the stem of a legal file name: trimmed, ill-formed sequences
// and non-characters as in validXmlText, control characters (tab and line ends included)
// dropped, then juce::File::createLegalFileName (its removed characters, its 128-character
// cap), trimmed again and cut at a character boundary so that the stem followed by
// `extension` fits kMaxFileNameBytes. A result that is empty or holds only dots and blanks
// ("." and ".." lead out of or hide in a folder) gives the empty text.
juce::String legalFileName(const juce::String& name, const juce::String& extension = {});

// The file's name without its extension (the text before the last dot, unless that dot starts
// the name), as validXmlText makes it, taken from the raw bytes of the path.
juce::String fileStem(const juce::File& file);

} // namespace aytumbo
