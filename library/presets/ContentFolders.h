#pragma once

// Where the user's content lives: the content root, the presets root and one folder per lane,
// and the sorted listing of a folder's files. Message thread.

#include <juce_core/juce_core.h>

namespace aytumbo
{

// The user's application-data folder followed by "Application Support", "KELPO SOUND" and
// "Ay Tumbo", on every platform. Holds "Theme.txt" and the presets root.
juce::File contentRoot();

// contentRoot()/"Presets": one folder per lane and "KITS".
juce::File presetsRoot();

// "BODY", "SNARE", "MACHINE", "METAL", "HIHAT" for 0..4; below 0 gives "BODY", above 4 "HIHAT".
juce::String laneName(int lane);

// presetsRoot()/laneName(lane), the lane's User bank, with the same clamping of the lane.
juce::File laneFolder(int lane);

// The regular files of `folder` (not its sub-folders, nor FIFOs, devices or sockets) matching
// `wildcard`, sorted by file name with extension in natural order, not case-sensitive. Empty
// when the folder does not exist.
juce::Array<juce::File> listFilesNatural(const juce::File& folder, const juce::String& wildcard);

} // namespace aytumbo
