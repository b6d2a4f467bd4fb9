/*
 * Turns a lane's knobs and a note number into the SampleHit that a voice plays.
 */
#include "engine/sample/SampleHit.h"

#include <cmath>

namespace aytumbo
{

SampleHit buildSampleHit(const SampleKnobs& k, int note, const LaneSample* sample) noexcept
{
    SampleHit hit;
    hit.sample = sample;
    // Twelve semitones make an octave: note 48 with baseNote 36 and tune 0 gives 2^(12/12) = 2,
    // twice the recorded speed.
    hit.pitch = std::exp2((float(note) - k.baseNote + k.tune) / 12.0f);
    if (k.length >= k.noDecayAt)
        hit.length = 100.0f;
    else if (k.relativeLength)
        hit.length = (1.84f * k.length + 0.08f) * float(double(sample->samples.size()) / sample->sampleRate) / hit.pitch;
    else
        hit.length = k.length;
    hit.tone = k.tone;
    hit.drive = k.drive;
    hit.level = k.level;
    return hit;
}

} // namespace aytumbo
