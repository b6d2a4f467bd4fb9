#pragma once

// The chunk walk that decides, before libsndfile sees a WAV, RF64 or AIFF file, that libsndfile
// can only find integer or float samples in it. libsndfile opens many more encodings (mu-law,
// A-law, IMA and MS ADPCM, GSM 6.10, G.721, NMS ADPCM, DWVW, MPEG layer III) and runs their
// decoders on the file's bytes while it opens it, so a file it would open as one of them must
// never reach it. The walk steps through the chunks as libsndfile's header reader does and
// refuses the file wherever the two could part, so that the format chunk the walk checks is the
// one libsndfile takes. When in doubt, it refuses.
//
// Only chunk headers are read, and the few bodies that say what the samples are: a WAV's fmt, an
// AIFF's COMM and an RF64's ds64 (the sizes that say where its data ends). The walk goes to the
// end of the file, as libsndfile's does (a RIFF or FORM size is often wrong in a recording that
// was never closed). Message thread (or a host thread for a state); never throws.

#include "library/samples/SoundFileInput.h"

#include <algorithm>
#include <cstdint>

namespace aytumbo
{

// True when the four bytes at `b` are the four characters of `id` (a chunk ID or a marker).
inline bool isFourCC(const uint8_t* b, const char* id)
{
    return std::equal(b, b + 4, reinterpret_cast<const uint8_t*>(id));
}

// Most chunks the walk steps through before it refuses the file. Real files carry a few dozen at
// most; the limit bounds what a file of many tiny chunks costs.
constexpr int kMaxSoundFileChunks = 512;

// A "RIFF" ... "WAVE" file: exactly one fmt chunk, of format 1 (integer PCM), 3 (IEEE float) or
// WAVE_FORMAT_EXTENSIBLE with the PCM or IEEE float sub-format (plain or Ambisonic B-format); no
// chunk before it that libsndfile would search through byte by byte (an ID that is not four
// printable ASCII characters) or leave elsewhere than at its end (LIST, INFO, fact, smpl, acid).
bool riffWaveHoldsPlainSamples(SoundFileInput& in);

// An "RF64" ... "WAVE" file: a ds64 chunk first, which libsndfile reads to its end; exactly one
// fmt chunk as for a WAV; and no chunk anywhere that libsndfile would search through byte by byte
// or leave elsewhere than at its end (LIST, INFO, a second ds64), since the last fmt it meets is
// the one it takes. Chunks follow each other without pad bytes, as libsndfile reads RF64.
bool rf64HoldsPlainSamples(SoundFileInput& in);

// A "FORM" ... "AIFF" or "AIFC" file: exactly one COMM chunk anywhere in it (libsndfile takes the
// last), its size read as libsndfile reads it (rounded up to even: 18 is an AIFF COMM of integer
// samples; 22 to 8192 hold the 4-byte type after the rate), of type NONE, twos, in24, in32, sowt,
// 42n1, 23ni, fl32, FL32, fl64, FL64, or "raw " at 8 bits; and no chunk that libsndfile would
// search through byte by byte or leave elsewhere than at its end ("NONE", a CHAN longer than its
// 12-byte head, an APPL of an odd size it skips rather than reads).
bool aiffHoldsPlainSamples(SoundFileInput& in);

} // namespace aytumbo
