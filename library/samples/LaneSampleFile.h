#pragma once

// Lane samples outside the processor: the slot of each lane (BODY slot 0, SNARE slot 1, HIHAT
// slot 2; MACHINE and METAL have none), the clean-up that turns a sound file into a LaneSample,
// and the peak overview the editor draws. Message thread.

#include "engine/lanes/Lane.h"
#include "engine/sample/LaneSample.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace aytumbo
{

constexpr int kSampleSlots = 3;
constexpr double kLaneSampleReadSeconds = 6.0; // read from the file at most
constexpr double kLaneSampleKeepSeconds = 4.0; // kept after the onset at most
constexpr double kMinLaneSampleRate = 8000.0;
constexpr double kMaxLaneSampleRate = 768000.0;
constexpr int kMinLaneSampleLength = 16;
// Widest overview computed: far wider than any view, and it bounds the allocation.
constexpr int kMaxOverviewBuckets = 1 << 16;

// The sample slot of lane 0..4, or -1 when the lane has none.
int sampleSlotOfLane(int lane) noexcept;

// The clean-up of a mono recording at `rate`: cut everything before the first sample that
// reaches 2 % of the peak, keep at most 4 s from there, normalise to a peak of 0.9, fade the last
// 3 ms out to 0 and quantise to 16 bits (multiples of 1/32767). Null for silence (peak below
// 0.00001), a rate outside 8000..768000 Hz or a result shorter than 16 samples.
std::unique_ptr<LaneSample> makeLaneSample(const std::vector<float>& mono, double rate);

struct LaneSampleLoad
{
    std::unique_ptr<LaneSample> sample; // null on failure
    juce::String name;                  // the file name without its extension
    juce::String error;                 // why it failed
};

// Reads at most 6 s of a WAV, AIFF or FLAC file and cleans it up (makeLaneSample).
LaneSampleLoad loadLaneSampleFile(const juce::File& file);

// n bucket peaks: sample i of m goes to bucket (n * i) / m (64-bit), which keeps the largest
// magnitude it receives; buckets that receive none stay 0. Empty for n <= 0, n above
// kMaxOverviewBuckets or an empty sample.
std::vector<float> sampleOverview(const LaneSample& sample, int n);

} // namespace aytumbo
