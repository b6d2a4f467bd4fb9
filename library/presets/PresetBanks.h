#pragma once

// Banks of lane presets: the User bank is the lane's own folder, every other bank a sub-folder
// of it named after the bank. Message thread.

#include <juce_core/juce_core.h>

namespace aytumbo
{

// The name the bank menu shows for the lane's own folder.
inline constexpr const char* kUserBank = "User";

// The stored form of a bank name: legalFileName of it (trimmed, a legal folder name that also
// fits the file system's length limit). "User" and a name of nothing but dots and blanks give
// "" (the User bank): ".." would otherwise lead out of the lane's folder.
juce::String legalBankName(const juce::String& name);

// "User" first, then the sub-folders of `laneFolder` (not recursive) whose names are stored
// bank names (legalBankName leaves them as they are), in natural order, not case-sensitive.
juce::StringArray listBankNames(const juce::File& laneFolder);

// The bank's folder: `laneFolder` itself for the User bank, else its sub-folder of that name.
juce::File bankFolderOf(const juce::File& laneFolder, const juce::String& bankName);

} // namespace aytumbo
