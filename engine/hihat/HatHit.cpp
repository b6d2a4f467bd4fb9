/*
 * Turns the HIHAT knobs and four corner weights into one HatHit. Each of the four corner choices
 * picks one of six fixed preset sounds. Their fields are blended by the weights, and the knobs
 * then scale or shift the blend. Tune and note set the ratio in equal-tempered semitones around
 * note 84.
 */
#include "engine/hihat/HatHit.h"
#include "engine/dsp/Finite.h"

#include <algorithm>
#include <cmath>

namespace aytumbo
{

namespace
{
HatHit cornerSound(float ratio, float decay, float tone, float metal, float sizzle, float drive) noexcept
{
    HatHit h;
    h.ratio = ratio;
    h.decay = decay;
    h.tone = tone;
    h.metal = metal;
    h.sizzle = sizzle;
    h.drive = drive;
    return h; // level 0.8, seed 1, no wave
}

const HatHit kCornerSounds[kHatCornerSoundCount] = {
    cornerSound(1.0f, 0.08f, 0.6f, 0.7f, 0.0f, 0.0f),   // "Closed"
    cornerSound(0.9f, 0.04f, 0.45f, 0.8f, 0.1f, 0.05f), // "Pedal"
    cornerSound(1.0f, 0.9f, 0.6f, 0.7f, 0.05f, 0.0f),   // "Open"
    cornerSound(1.1f, 1.6f, 0.7f, 0.6f, 0.85f, 0.15f),  // "Sizzle"
    cornerSound(1.3f, 0.12f, 0.75f, 0.05f, 0.4f, 0.0f), // "Shaker"
    cornerSound(0.7f, 0.5f, 0.5f, 0.9f, 0.6f, 0.9f),    // "Trash"
};

// The "Closed" decay: "h_decay" at its default leaves the blended decay unchanged.
constexpr double kReferenceDecay = 0.08;

} // namespace

int hatCornerIndex(float choiceValue) noexcept
{
    if (!(choiceValue > 0.0f)) return 0; // negative or NaN
    if (choiceValue >= float(kHatCornerSoundCount - 1)) return kHatCornerSoundCount - 1;
    // Values in range truncate: 2.7 picks corner 2.
    return int(choiceValue);
}

const HatHit& hatCornerSound(int index) noexcept
{
    // Clamping keeps any index inside the six-entry table.
    return kCornerSounds[std::clamp(index, 0, kHatCornerSoundCount - 1)];
}

HatHit buildHatHit(const HatKnobs& knobs, const CornerWeights& weights, int note, uint32_t seed,
                   const float* wave) noexcept
{
    const HatHit* c[4] = {
        &hatCornerSound(hatCornerIndex(knobs.h_mat_a)), &hatCornerSound(hatCornerIndex(knobs.h_mat_b)),
        &hatCornerSound(hatCornerIndex(knobs.h_mat_c)), &hatCornerSound(hatCornerIndex(knobs.h_mat_d))};
    float ratios[4], decays[4], tones[4], metals[4], sizzles[4], drives[4];
    for (int i = 0; i < 4; ++i)
    {
        ratios[i] = c[i]->ratio;
        decays[i] = c[i]->decay;
        tones[i] = c[i]->tone;
        metals[i] = c[i]->metal;
        sizzles[i] = c[i]->sizzle;
        drives[i] = c[i]->drive;
    }

    HatHit h;
    // Example: note 96 at tune 0 gives 12 semitones, which doubles the blended ratio.
    const double semitones = finiteOr(knobs.h_tune, 0.0) + double(note) - 84.0;
    h.ratio = float(std::pow(2.0, semitones / 12.0) * blendGeometric(weights, ratios));
    // The knob scales the blended decay by its ratio to 0.08 s, so h_decay 0.16 doubles it. The
    // result is held to 0.008..4 s, and a non-finite knob counts as 0.08.
    h.decay = float(std::clamp(finiteOr(knobs.h_decay, kReferenceDecay) * blendGeometric(weights, decays) /
                                   kReferenceDecay,
                               0.008, 4.0));
    // Each non-finite knob falls back to the value that leaves its blend unchanged.
    h.tone = float(shiftAmount(finiteOr(knobs.h_tone, 0.6), blendLinear(weights, tones), 0.6));
    h.metal = float(shiftAmount(finiteOr(knobs.h_metal, 0.7), blendLinear(weights, metals), 0.7));
    h.sizzle = float(shiftAmount(finiteOr(knobs.h_sizzle, 0.0), blendLinear(weights, sizzles), 0.0));
    h.drive = float(shiftAmount(finiteOr(knobs.h_drive, 0.0), blendLinear(weights, drives), 0.0));
    // A non-finite level gives a silent hit.
    h.level = float(finiteOr(knobs.h_level, 0.0));
    h.seed = seed;
    h.wave = wave;
    return h;
}

} // namespace aytumbo
