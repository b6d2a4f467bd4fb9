#pragma once

// The record of one note played by a sample player, built by the processor on the audio thread.

#include "engine/sample/LaneSample.h"

namespace aytumbo
{

struct SampleHit
{
    const LaneSample* sample = nullptr;
    float pitch = 1.0f;    // playback speed ratio, 1 = as recorded
    float length = 100.0f; // seconds to fall 60 dB; 10 or more: no decay
    float tone = 0.5f;     // 0..1: low-pass below 0.5, high-pass above, 0.5 neutral
    float drive = 0.0f;    // 0..1, 0 = clean
    float level = 0.8f;    // gain
};

} // namespace aytumbo
