#pragma once

// One block's settings of the four send effects, filled by the processor from the global effect
// parameters (raw values, not normalised) and handed to FxBus::setParams. Field names follow the
// parameter identifiers they come from.

#include "engine/dsp/Finite.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace aytumbo
{

// The send effects in their fixed order (send buffers, returns and names use it).
constexpr int kNumSendEffects = 4;
enum FxIndex
{
    kFxChorus = 0,
    kFxTapeEcho = 1,
    kFxDelay = 2,
    kFxReverb = 3
};

struct FxParams
{
    float chorusRate = 0.3f;     // "chorus_rate", 0..1
    float chorusDepth = 0.5f;    // "chorus_depth", 0..1
    float chorusType = 0.0f;     // chorusTypeValue("chorus_type" index): 0.05, 0.45 or 0.85
    int32_t tapeTime = 5;        // "tape_time" division index 0..9
    float tapeFeedback = 0.35f;  // "tape_feedback", 0..1
    float tapeTone = 0.5f;       // "tape_tone", 0..1
    float tapeWow = 0.35f;       // "tape_wow", 0..1
    int32_t delayTime = 5;       // "delay_time" division index 0..9
    float delayFeedback = 0.35f; // "delay_feedback", 0..1
    float delaySpread = 0.3f;    // "delay_spread", 0..1
    float reverbSize = 0.7f;     // "reverb_size", 0..1
    float reverbDecay = 0.6f;    // "reverb_decay", 0..1
    float reverbTone = 0.55f;    // "reverb_tone", 0..1
    float reverbShimmer = 0.0f;  // "reverb_shimmer", 0..1
    // "chorus_return", "tape_return", "delay_return", "reverb_return", 0..1
    float returns[kNumSendEffects] = {1.0f, 1.0f, 1.0f, 1.0f};
    double bpm = 120.0; // the processor's current tempo
};

// The value the chorus takes for a "chorus_type" choice index (0 "I", 1 "II", 2 "I + II"): the
// middle of each third of 0..1.
inline float chorusTypeValue(int choiceIndex) noexcept
{
    return 0.05f + 0.4f * float(choiceIndex);
}

// Tempo for every effect time computation: at least 20 bpm; a non-finite tempo counts as 120.
inline double fxTempo(double bpm) noexcept
{
    const double b = finiteOr(bpm, 120.0);
    return b > 20.0 ? b : 20.0;
}

} // namespace aytumbo
