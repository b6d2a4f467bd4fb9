#pragma once

// The one reader of user sound files for lane samples, the METAL loaded sound and the MACHINE wave
// frames: WAV and AIFF through libsndfile, FLAC through libFLAC, nothing else. Message thread (or
// a host thread for a state). Never throws; a failure changes nothing and says why. Every size is
// bounded before anything is allocated.

#include <juce_core/juce_core.h>

#include <vector>

namespace aytumbo
{

// Most channels a file may have (the channels are averaged block by block, so this only bounds
// the small block buffer).
constexpr int kMaxSoundFileChannels = 64;
// Highest sample rate accepted; with the caller's length cap it bounds the samples kept.
constexpr double kMaxSoundFileRate = 768000.0;

struct SoundFile
{
    bool ok = false;
    juce::String error;         // when !ok: a short sentence, e.g. "The file is empty."
    std::vector<float> samples; // mono: at each index the mean of the file's channels
    double sampleRate = 0.0;    // the file's own rate (no conversion)
    // The file's length in frames, before the cap: the frames read when the read reached the end
    // of what the file holds; otherwise the count its header states (a WAV's or AIFF's, or a FLAC
    // STREAMINFO's total), or -1 for a FLAC stream that states none and was cut at the cap.
    juce::int64 fileLength = 0;
};

// Reads at most maxSeconds of the file from its start, every channel averaged to mono, and never
// more than the file holds, whatever its header claims: a WAV or AIFF whose data is cut short, or
// a FLAC stream that ends early, gives what it has, and a FLAC stream without a stated length is
// decoded only as far as the cap. A FLAC stream is read only as far as its next frame can be: from
// the end of its metadata and of each frame, at most its largest possible frame (a verbatim one of
// STREAMINFO's largest block, or STREAMINFO's largest frame size when more) and 64 KiB; past that
// the stream ends as at the end of the file, so junk after its frames is never read, and more junk
// than that between two frames ends it there.
//
// Only these are read, told by the file's first bytes whatever its name: WAV ("RIFF" or "RF64"
// with "WAVE"; PCM, WAVE_FORMAT_EXTENSIBLE, RF64) and AIFF/AIFC of 8-, 16-, 24- or 32-bit integer
// or 32- or 64-bit float samples (8 to 32 bits of any width stored in those), whose chunks pass
// the walk of SoundFileChunks.h, and native FLAC of 4 to 32 bits, after an ID3v2 tag or not. An
// n-bit integer v reads as v x 2^-(n-1), an unsigned 8-bit byte u as (u - 128) / 128 and a float
// as its own value (a double beyond float's range as infinite); a frame whose mean is not finite
// (a NaN or infinite sample in it) reads as 0.
//
// Fails with "The file does not exist." for a missing path or a folder; with "The file is not a
// sound file that can be read." for a path that cannot be opened, a FIFO, device or socket, any
// other format or encoding (Ogg, MPEG, A-law, mu-law, ADPCM, Ogg FLAC, and the like, also inside a
// WAV), a WAV or AIFF the chunk walk refuses, a rate of 0, and a FLAC stream whose metadata runs
// past the end of the file, whose second STREAMINFO differs from the first, that libFLAC cannot
// parse, or whose frames contradict its STREAMINFO (a frame after good ones included); with "The
// file is empty." when it holds no frames; "The file has too many channels." for more than
// kMaxSoundFileChannels (and for none, which libsndfile and FLAC refuse before this is asked);
// "The file's sample rate is not supported." above kMaxSoundFileRate; "Nothing to read." for a
// maxSeconds that is not finite and positive; and "There is not enough memory to read the file."
// when memory runs out.
SoundFile readSoundFile(const juce::File& file, double maxSeconds);

} // namespace aytumbo
