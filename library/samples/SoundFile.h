#pragma once

// The one reader of user sound files (WAV, AIFF and FLAC only: SoundFileFormats.h) for lane
// samples, the METAL loaded sound and the MACHINE wave frames. Message thread. Never throws; a
// failure changes nothing and says why. Every size is bounded before anything is allocated.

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
    juce::int64 fileLength = 0; // the file's length in samples, before the cap (what it holds)
};

// Reads at most maxSeconds of the file from its start, every channel averaged to mono, and never
// more than the file holds, whatever its header claims (SoundFileExtent.h): a WAV or AIFF whose
// data chunk is cut short, or a FLAC stream that ends early, gives what it has. Fails for
// a missing or unreadable file (a file of any other format, Ogg Vorbis included, whatever its
// name), no samples, no channels or more than kMaxSoundFileChannels, a rate that is not finite,
// at most 0 or above kMaxSoundFileRate, a maxSeconds that is not finite and positive, and when
// memory runs out.
SoundFile readSoundFile(const juce::File& file, double maxSeconds);

} // namespace aytumbo
