#pragma once

// One loaded lane sample: mono samples and the rate they were recorded at. Built on the message
// thread, never changed once published; the audio thread reads it through a SampleHit.

#include <vector>

namespace aytumbo
{

struct LaneSample
{
    std::vector<float> samples; // mono, at most 4 s at sampleRate
    double sampleRate = 48000.0;
};

} // namespace aytumbo
