#pragma once

// One entry of the block's note queue, read in order by every lane's envelope.

#include <cstdint>

namespace aytumbo
{

// `lane` of an all-notes-off entry: kAllNotesOffLane + the lane (10..14).
constexpr int32_t kAllNotesOffLane = 10;

struct NoteEvent
{
    int32_t sampleOffset = 0; // 0..n within the block
    int32_t lane = 0;         // 0..4 for a note of that lane, 10 + lane for all notes off
    int32_t note = 0;         // MIDI note number; 0 for all-notes-off entries
    bool isOn = false;
};

} // namespace aytumbo
