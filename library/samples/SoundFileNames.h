#pragma once

// The names of the sound files the instrument reads: the extensions the loaders accept, and the
// wildcard patterns the file choosers show them with. Any thread.

#include <juce_core/juce_core.h>

#include <array>

namespace aytumbo
{

// Lower case, with the dot. A file name matches one in any case.
constexpr std::array<const char*, 5> kSoundFileExtensions = {".wav", ".bwf", ".aif", ".aiff", ".flac"};

// The file choosers' patterns, ';'-separated: "*.wav" and the like first, for JUCE's own browser
// (it lower-cases patterns and matches without case, and takes '[' literally), then one
// "*.[wW][aA][vV]" per extension, for zenity, which matches with case. Only ';' separates them:
// JUCE turns it into the spaces kdialog splits patterns at, and passes a comma on as it is.
juce::String soundFileChooserPatterns();

} // namespace aytumbo
