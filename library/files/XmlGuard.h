#pragma once

// The guarded XML parse every reader of saved state and content files goes through. Message
// thread or a host thread; never the audio thread (it allocates).

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace aytumbo
{

// Largest text accepted, in bytes, counted before trailing NULs are dropped.
constexpr std::size_t kMaxXmlTextBytes = 0x4000000;
// Deepest element nesting accepted (the root is level 1). Our documents reach level 3; JUCE's
// parser recurses once per level, so an unbounded depth overflows the stack of the host thread.
constexpr int kMaxXmlDepth = 16;
// Most elements (text blocks included) and attributes accepted in one document. A state holds
// about 230 elements and 600 attributes; the caps keep a hostile 64 MiB text of "<a/>" or
// a="" from costing a gigabyte of parsed nodes.
constexpr int kMaxXmlElements = 4096;
constexpr int kMaxXmlAttributes = 65536;
// Longest tag or attribute name accepted, in characters. Ours are at most 15 long
// ("VST3PluginState" and "IEditController", in the block JUCE's VST3 hosting keeps; the
// instrument's own longest is "AYTUMBO_PRESET"), and every name it writes is one of a fixed set:
// 64 leaves room for longer names to come. JUCE keeps every distinct attribute name in a global
// pool, sorted, and finds each new one there by comparing names: unbounded, a 58 MB text of names
// 900 characters long and alike but for their ends took 1.5 s to read and filled the pool with as
// many megabytes.
constexpr std::size_t kMaxXmlNameLength = 64;
// Most attributes on one element. Our widest element (a loaded sound's) holds 42; each attribute
// added to an element is compared by name with those before it, so the cap keeps that work linear
// in the text (a text at kMaxXmlAttributes, its names at kMaxXmlNameLength and alike but for their
// ends, reads in about 0.2 s).
constexpr int kMaxXmlElementAttributes = 256;

// True when the bytes are well-formed UTF-8 by the Unicode table of well-formed sequences
// (no overlong forms, no surrogates, nothing above U+10FFFF, no sequence cut off at the end).
bool isWellFormedUtf8(const void* bytes, std::size_t length) noexcept;

// True when the text is a single XML element (after an optional header, comments and
// processing instructions) whose structure JUCE's parser reads the way this scan does:
// no DOCTYPE or other "<!" declarations, no processing instruction inside an element, every
// "&" a predefined or numeric character reference of a valid character, tag and attribute names
// of ASCII identifier characters at most kMaxXmlNameLength long, closing tags matching their
// opening tags, nesting at most kMaxXmlDepth, at most kMaxXmlElements / kMaxXmlAttributes, at
// most kMaxXmlElementAttributes on one element. Text after the root element is not looked at
// (the parser never reads it). Needs no NUL inside [text, text + length).
bool isSafeXmlStructure(const char* text, std::size_t length) noexcept;

// The guarded parse: null for a null pointer, a length above kMaxXmlTextBytes, a text that is
// empty after dropping trailing NULs, a NUL left inside, ill-formed UTF-8 or an unsafe structure
// (above). Otherwise the document element, read by the structure check itself as juce::parseXML
// reads it (a repeated attribute name keeps only its first value, the one every reader takes), in
// time that grows with the text's length however many references it holds. Unlike
// isSafeXmlStructure, a numeric reference to NUL, a surrogate or a code point beyond U+10FFFF
// (as JUCE's writer made from file names that were not valid UTF-8) reads as U+FFFD instead of
// refusing the whole document; the raw bytes of such characters are still refused.
std::unique_ptr<juce::XmlElement> parseXmlChecked(const void* text, std::size_t length);

// Exact, case-sensitive tag comparison (juce::XmlElement::hasTagName ignores case).
bool hasTag(const juce::XmlElement& element, juce::StringRef tag) noexcept;

// The first child element whose tag is exactly `tag`, or null.
juce::XmlElement* firstChildWithTag(const juce::XmlElement& parent, juce::StringRef tag) noexcept;

} // namespace aytumbo
