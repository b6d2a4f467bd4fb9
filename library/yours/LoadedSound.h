#pragma once

// The sound a user loads onto METAL: its analysed material (the "Loaded sound" source of Yours)
// and a short excerpt that the METAL voice can feed through its modes. The processor holds one,
// guarded by its content lock. Message thread or a host thread (a state load).

#include "engine/metal/MetalMaterial.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <vector>

namespace aytumbo
{

struct LoadedSound
{
    std::vector<float> excerpt; // at most excerptLimit(excerptRate) samples, multiples of 1/32767
    double excerptRate = 0.0;   // the file's rate
    MetalMaterial material;     // the analysed material (unsanitised, as analysed or stored)
    bool loaded = false;        // a sound is loaded: its material is valid
    juce::String name;          // the file name without extension
    juce::String path;          // the file's full path
};

// Read from a file: at most 10 s, channels averaged.
constexpr double kSoundReadSeconds = 10.0;
// The analysis band and length of a loaded sound.
constexpr float kSoundMinHz = 40.0f;
constexpr float kSoundMaxHz = 12000.0f;
constexpr float kSoundAnalysisSeconds = 2.5f;
// Rates an excerpt may have; below the lowest a sound keeps its material but gets no excerpt.
constexpr double kMinExcerptRate = 8000.0;
constexpr double kMaxExcerptRate = 768000.0;
// The playable copy at the processor's rate is at most this long.
constexpr float kPlayableSeconds = 2.0f;

// Most samples an excerpt at `rate` holds: 2 s plus two samples.
std::size_t excerptLimit(double rate) noexcept;

// The excerpt of a mono sound at `rate`: from the first sample louder than 5 % of the peak, at
// most excerptLimit(rate) samples, scaled so that their own peak is 1 and quantised to
// multiples of 1/32767 (ties to even). Empty for no samples, a silent sound or a rate below
// kMinExcerptRate (or not finite). Non-finite samples count as silence.
std::vector<float> cutExcerpt(const std::vector<float>& samples, double rate);

// True for a regular file (after following links) whose extension, in any case, is one of the
// sound files the instrument reads: .wav, .bwf, .aif, .aiff or .flac. The only kind of path a
// stored SOUND element may make us open (the content still decides whether it is read). A FIFO or
// a device would block or never end.
bool isSoundFilePath(const juce::File& file);

} // namespace aytumbo
