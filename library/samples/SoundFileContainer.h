#pragma once

// Which kind of sound file a file is, told from its first bytes and, for WAV and AIFF, its chunks
// (SoundFileChunks.h), before any decoder sees it: only the three containers the instrument reads,
// holding samples it reads, get that far. Ogg, Opus, MPEG, CAF, W64, AU, 8SVX, a WAV or AIFF of a
// compressed or foreign encoding, and anything else are refused here, whatever the file is named.

#include "library/samples/SoundFileInput.h"

#include <cstdint>

namespace aytumbo
{

enum class SoundContainer
{
    none, // not a sound file the instrument reads
    wav,  // "RIFF" or "RF64" with "WAVE" at byte 8, of integer or float samples
    aiff, // "FORM" with "AIFF" or "AIFC" at byte 8, of integer or float samples
    flac  // "fLaC" at the start or right after an ID3v2 tag
};

struct SoundFileStart
{
    SoundContainer container = SoundContainer::none;
    int64_t flacMarker = -1; // a FLAC stream's: where its "fLaC" stands (0, or after an ID3v2 tag)
};

// Where a FLAC stream's "fLaC" marker stands in the file: 0, or just after an ID3v2 tag (its
// footer included); -1 when the file holds no FLAC stream there.
int64_t flacStreamStart(SoundFileInput& in);

// The file's container, from its first bytes and a WAV's or AIFF's chunks.
SoundFileStart soundFileStartOf(SoundFileInput& in);

} // namespace aytumbo
