#pragma once

// Kits: the whole instrument's state document saved as XML text (".atkit") in the kits folder,
// with the factory kits in its "Factory" sub-folder. Message thread.

#include <juce_core/juce_core.h>

namespace aytumbo
{

inline constexpr const char* kKitExtension = ".atkit";
inline constexpr const char* kKitWildcard = "*.atkit";
inline constexpr const char* kFactoryBank = "Factory";

// presetsRoot()/"KITS".
juce::File kitsFolder();

// The "*.atkit" files of one folder, not recursive, sorted by file name with extension in
// natural order, not case-sensitive.
juce::Array<juce::File> listKitFiles(const juce::File& folder);

// The factory kits (kitsFolder()/"Factory"), then the user's kits (kitsFolder() itself), each
// half sorted on its own.
juce::Array<juce::File> listKits();

} // namespace aytumbo
