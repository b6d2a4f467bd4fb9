/*
 * Maps a corner-sound index of each lane to its display name through four fixed tables, each read
 * by one bounds-checked helper.
 */
#include "engine/waves/LaneNames.h"

namespace aytumbo
{
namespace
{
// N is deduced from the array passed in, so each table's bound follows its initialiser; a negative
// or too-large index gives "" instead of reading past the array.
template <int N>
const char* pick(const char* const (&names)[N], int index)
{
    return index >= 0 && index < N ? names[index] : "";
}
} // namespace

const char* bodyTypeName(int index)
{
    // The returned pointers are string literals with static storage, so callers may keep them
    // indefinitely.
    static const char* const names[] = {"Kick", "Snare", "Low Tom", "Mid Tom", "High Tom", "Rim", "Clap"};
    return pick(names, index);
}

const char* snareMaterialName(int index)
{
    static const char* const names[] = {"Classic", "Fat", "Piccolo", "Industrial", "Trash", "Brush"};
    return pick(names, index);
}

const char* machineMaterialName(int index)
{
    static const char* const names[] = {
        "Steam",     "Grind",    "Pulse",      "Squeal",    "From file",  "Saw Rip",    "Pulse Snap",
        "Fold Fire", "FM Clang", "Vox",        "Bit Grit",  "Organ Bars", "Chip Steps", "Noise Shards",
        "Hollow",    "Razor",    "Reso Sweep", "Rectifier", "Growl",      "Glass",      "Stack"};
    return pick(names, index);
}

const char* hatMaterialName(int index)
{
    static const char* const names[] = {"Closed", "Pedal", "Open", "Sizzle", "Shaker", "Trash"};
    return pick(names, index);
}

} // namespace aytumbo
