#include "engine/envelope/LaneEnvelope.h"

#include "engine/dsp/Dsp.h"
#include "engine/dsp/Finite.h"
#include "engine/dsp/SampleRate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace aytumbo
{

namespace
{
constexpr double kInstantAttack = 0.0005; // seconds; shorter attacks jump to 1 at once
constexpr double kRetriggerFadeSeconds = 0.003;
constexpr float kHoldRelease = 0.999f;
constexpr double kIdleLevel = 0.00001;

} // namespace

void LaneEnvelope::prepare(double rate) noexcept
{
    sampleRate = validRate(rate);
    level = 0.0;
    state = Idle;
    held[0] = held[1] = 0;
    decayCoeff = -1.0;
    setParameters(params);
}

void LaneEnvelope::setParameters(const EnvParams& raw) noexcept
{
    const EnvParams defaults;
    EnvParams p;
    p.attack = clampedOr(raw.attack, 0.0f, 60.0f, defaults.attack);
    p.decay = clampedOr(raw.decay, 0.0f, 60.0f, defaults.decay);
    p.sustain = clampedOr(raw.sustain, 0.0f, 1.0f, defaults.sustain);
    p.release = clampedOr(raw.release, 0.0f, 1.0f, defaults.release);

    if (p.decay != params.decay || p.release != params.release || decayCoeff < 0.0)
    {
        decayCoeff = t60Coeff(std::max(double(p.decay), 0.001), sampleRate);
        // 5 ms at 0, 0.158 s at 0.5, 5 s at 1 (single precision, like the knob's text).
        const float releaseSeconds = 0.005f * std::pow(1000.0f, p.release);
        releaseCoeff = t60Coeff(std::max(double(releaseSeconds), 0.001), sampleRate);
    }
    params = p;
}

void LaneEnvelope::applyEvent(const NoteEvent& e, int lane) noexcept
{
    const int note = std::clamp(int(e.note), 0, 127);
    const uint64_t bit = uint64_t(1) << (note % 64);
    if (e.lane == lane)
    {
        if (e.isOn)
        {
            held[note / 64] |= bit;
            state = double(params.attack) > kInstantAttack && level > 0.0 ? RetriggerFade : Attack;
        }
        else
        {
            held[note / 64] &= ~bit;
            if (!anyHeld() && state == DecaySustain) state = Release;
        }
    }
    else if (e.lane == kAllNotesOffLane + lane)
    {
        held[0] = held[1] = 0;
        if (state != Idle) state = Release;
    }
}

void LaneEnvelope::apply(const NoteEvent* events, int count, int lane, float* left, float* right,
                         int n) noexcept
{
    if (events == nullptr) count = 0;
    if (left == nullptr) n = 0;
    const double fadeStep = 1.0 / (sampleRate * kRetriggerFadeSeconds);
    const double attack = double(params.attack);
    const double attackStep = attack <= kInstantAttack ? 1.0 : 1.0 / (attack * sampleRate);
    const double sustain = double(params.sustain);
    const bool hold = params.release >= kHoldRelease;

    // An idle envelope that no note of its lane opens in this block holds its level: the events
    // it does get (releases) only change which notes are held.
    bool opens = false;
    for (int k = 0; k < count; ++k) opens = opens || (events[k].lane == lane && events[k].isOn);
    if (state == Idle && !opens)
    {
        const float g = float(level);
        for (int j = 0; j < n; ++j) left[j] *= g;
        if (right != nullptr)
            for (int j = 0; j < n; ++j) right[j] *= g;
        for (int k = 0; k < count; ++k) applyEvent(events[k], lane);
        return;
    }

    int i = 0;
    for (int j = 0; j < n; ++j)
    {
        while (i < count && events[i].sampleOffset <= j) applyEvent(events[i++], lane);

        // Until the next event the level cannot move when it is idle, held in Release, or resting
        // at the sustain level (0 times the decay factor is +0, and +0 + sustain is sustain when
        // the two have the same bits and sustain is not -0); a rest without notes held turns to a
        // held Release at once. Such a stretch is one gain (nothing to do for 1).
        const bool resting = state == DecaySustain && std::memcmp(&level, &sustain, sizeof level) == 0 &&
                             !std::signbit(sustain) && (anyHeld() || hold);
        if (state == Idle || (state == Release && hold) || resting)
        {
            if (resting && !anyHeld()) state = Release;
            const int end = i < count ? std::min(events[i].sampleOffset, n) : n;
            const float g = float(level);
            if (g != 1.0f)
                for (int k = j; k < end; ++k)
                {
                    left[k] *= g;
                    if (right != nullptr) right[k] *= g;
                }
            j = end - 1;
            continue;
        }

        switch (state)
        {
        case RetriggerFade:
            level -= fadeStep;
            if (level <= 0.0)
            {
                level = 0.0;
                state = Attack;
            }
            break;
        case Attack:
            level += attackStep;
            if (level >= 1.0)
            {
                level = 1.0;
                state = DecaySustain;
            }
            break;
        case DecaySustain:
            level = (level - sustain) * decayCoeff + sustain;
            if (!anyHeld()) state = Release;
            break;
        case Release:
            if (!hold)
            {
                level *= releaseCoeff;
                if (level < kIdleLevel)
                {
                    level = 0.0;
                    state = Idle;
                }
            }
            break;
        default:
            break;
        }

        const float g = float(level);
        left[j] *= g;
        if (right != nullptr) right[j] *= g;
    }
    while (i < count) applyEvent(events[i++], lane);
}

} // namespace aytumbo
