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

// A lane's sample knobs as the processor reads them for one note.
struct SampleKnobs
{
    float baseNote = 36.0f;       // the note that plays the sample as recorded
    float tune = 0.0f;            // semitones
    float length = 100.0f;        // the lane's decay or length knob
    float noDecayAt = 0.5f;       // a length at or above this rings to the sample's end
    bool relativeLength = false;  // BODY: the knob scales the sample's duration at the note's pitch
    float tone = 0.5f, drive = 0.0f, level = 0.8f;
};

// The note's hit: pitch 2^((note - baseNote + tune) / 12); length 100 (no decay) from noDecayAt
// up, else the knob in seconds, or with relativeLength (1.84 knob + 0.08) times the sample's
// duration at that pitch. `sample` must not be null.
SampleHit buildSampleHit(const SampleKnobs& k, int note, const LaneSample* sample) noexcept;

} // namespace aytumbo
