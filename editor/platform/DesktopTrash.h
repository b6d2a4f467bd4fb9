#pragma once

// The trash that Linux and BSD desktops share: a "Trash" folder in the user's data folder,
// holding the moved items in files/ and, for each, a record info/<name>.trashinfo that tells a
// file manager where the item came from, so that it can put it back. The record is made first,
// exclusively: it is what reserves a name against another program trashing at the same moment.
// Message thread (or any one thread at a time per item); blocking file I/O.

#include <juce_core/juce_core.h>

#if JUCE_LINUX || JUCE_BSD

namespace desktop_trash
{

// $XDG_DATA_HOME/Trash, or ~/.local/share/Trash when XDG_DATA_HOME is unset, empty or not an
// absolute path. Not created here.
juce::File homeTrash();

// The record's Path= value: the bytes of the path's UTF-8, with letters, digits, "-_.!~*'()" and
// '/' kept and every other byte written as %XX (upper-case hex).
juce::String encodePath(const juce::String& absolutePath);

// The record's whole text for `original` deleted at `when` (local time, YYYY-MM-DDThh:mm:ss).
juce::String recordText(const juce::File& original, const juce::Time& when);

// Moves a file or a folder into `trash` (made with files/ and info/ when missing) under a name
// free in both, after writing its record: the item's own name, else "Kick 2.atpreset",
// "Kick 3.atpreset", ... keeping a file's extension (a folder's name is numbered whole). The item
// is renamed, never copied: when it cannot be renamed there (another file system), its record is
// removed again, the item stays where it was and the answer is false. An item that does not exist
// counts as moved.
bool moveToTrash(const juce::File& item, const juce::File& trash);

} // namespace desktop_trash

#endif
