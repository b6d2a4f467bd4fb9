#pragma once

// Single-cycle frames cut from a recorded sound: its pitch period is found with a
// cumulative-mean-normalised difference function, and one-period frames of 128 samples are taken
// at start points spread evenly over the sound. Message thread; allocates.

#include <cstddef>
#include <vector>

namespace aytumbo
{

// Most frames a sound gives (the size of each buffer of the MACHINE file frames).
constexpr int kMaxSoundFrames = 64;

// The pitch period in samples of `samples` at `start` (refined between samples), or 0 when no
// period between 1500 Hz and 40 Hz is clear or the sound is too short after `start`.
// Non-finite samples count as 0.
double detectPeriod(const std::vector<float>& samples, size_t start, double sampleRate);

// Fills `frames` with up to maxFrames (clamped to 1..64) frames of 128 samples, each starting at
// a rising zero crossing, bent to loop without a step and normalised, and returns their number.
// A sound without a clear pitch gives frames of 110 Hz periods. 0 frames (and `frames` empty)
// for an empty or silent sound, a rate that is not positive, or a sound shorter than 10 ms or two
// periods after trimming. Writes the base frequency (0: no pitch) through baseHz when not null.
int framesFromSound(const std::vector<float>& samples, double sampleRate, std::vector<float>& frames,
                    int maxFrames, double* baseHz);

} // namespace aytumbo
