#pragma once

// What the sound-file reader needs of a decoder: the stream's layout as its header states it, and
// its frames as floats, in order from the start. Made by openSndfileDecoder (WAV, AIFF) and
// openFlacDecoder (FLAC) over a SoundFileInput that outlives it. Message thread (or a host thread
// for a state); never throws.

#include "library/samples/SoundFileInput.h"

#include <cstdint>
#include <memory>

namespace aytumbo
{

class SoundFileDecoder
{
public:
    virtual ~SoundFileDecoder() = default;

    // As the header states them, not yet checked against the reader's limits.
    int channels = 0;
    double sampleRate = 0.0;
    // The frames the header claims (only an upper bound: a file may hold fewer), or -1 when the
    // header does not say (a FLAC stream whose total is 0).
    int64_t headerFrames = -1;

    // Reads up to `frames` frames, interleaved channel by channel, into `dest` (room for
    // frames x channels floats): the frames read, fewer only at the end of what the file holds;
    // -1 when the file turns out not to be readable (a FLAC frame that contradicts its stream's
    // header), after which the file is refused whole. An n-bit integer v reads as v x 2^-(n-1),
    // an 8-bit unsigned byte u as (u - 128) / 128, a float as its own value.
    virtual int64_t read(float* dest, int frames) noexcept = 0;
};

// A WAV (WAV, WAVEX, RF64) or AIFF/AIFC file of 8-, 16-, 24- or 32-bit integer or 32- or 64-bit
// float samples, through libsndfile; null for anything else, a compressed or foreign encoding in
// those containers included (MPEG, A-law, mu-law, GSM, ADPCM, Ogg). Only for a file the chunk walk
// (SoundFileChunks.h) has let through: libsndfile runs a file's decoder while it opens it.
std::unique_ptr<SoundFileDecoder> openSndfileDecoder(SoundFileInput& input);

// A native FLAC stream whose "fLaC" marker stands at `streamStart`, through libFLAC; null when a
// metadata block runs past the end of the file, or its STREAMINFO is missing, repeated with other
// values, or outside FLAC's own bounds. It reads only as far as the next frame can be (SoundFile.h).
std::unique_ptr<SoundFileDecoder> openFlacDecoder(SoundFileInput& input, int64_t streamStart);

} // namespace aytumbo
