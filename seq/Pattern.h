#pragma once

// The step sequencer's pattern: five lanes of up to 32 steps plus swing and gate. A Pattern is a
// plain value of fixed size (about 1 KB) that is copied whole wherever a consistent view is
// needed: the message thread edits one copy under a spin lock, the audio thread plays its own
// copy and refreshes it with a single try of that lock per block.

#include "engine/lanes/Lane.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace aytumbo::seq
{

using aytumbo::kNumLanes; // lanes in the Lane order
constexpr int kMaxSteps = 32;
constexpr int kNumRates = 5; // "1/8", "1/8T", "1/16", "1/16T", "1/32"

// One step, six bytes. Writers keep the fields in the ranges noted; the scheduler clamps what it
// reads, so an out-of-range value never does harm.
struct Step
{
    uint8_t on = 0;         // 0, 1: the step plays
    uint8_t corner = 0;     // 0 plays at the lane's dot, 1..4 corner A..D; also the MIDI channel - 1
    int8_t pitch = 0;       // -12..12 semitones added to the lane's base note
    uint8_t velocity = 100; // 1..127 MIDI velocity
    uint8_t chance = 100;   // 0..100 percent probability that the step's hits sound
    uint8_t ratchet = 1;    // 1..4 equal hits inside the step
};
static_assert(sizeof(Step) == 6, "a Step is six bytes");

struct LanePattern
{
    int32_t length = 16;   // 1..32: the number of steps that loop
    int32_t rate = 2;      // 0..4: index into the steps-per-beat table {2, 3, 4, 6, 8}
    Step steps[kMaxSteps]; // steps at and beyond `length` stay stored but are not played
};

struct Pattern
{
    LanePattern lanes[kNumLanes]; // indexed by lane
    float swing = 0.0f;           // 0..1; the played copy takes it from "swing" every block
    float gate = 0.5f;            // 0.05..1 of a hit's length; the played copy takes it from "gate"
};

bool operator==(const Step& a, const Step& b) noexcept;
bool operator==(const LanePattern& a, const LanePattern& b) noexcept;
bool operator==(const Pattern& a, const Pattern& b) noexcept;
inline bool operator!=(const Step& a, const Step& b) noexcept
{
    return !(a == b);
}
inline bool operator!=(const LanePattern& a, const LanePattern& b) noexcept
{
    return !(a == b);
}
inline bool operator!=(const Pattern& a, const Pattern& b) noexcept
{
    return !(a == b);
}

// The pattern a new instrument starts with: a short groove whose MACHINE (7 steps) and METAL
// (12 steps) lanes drift against the 16-step lanes.
Pattern defaultPattern();

// An edit (run it inside editPattern): resets lanes[lane] to a fresh default lane, then sets its
// length to steps.size(), its rate (clamped to 0..4) and its first steps. Changes nothing and
// returns false unless lane is 0..4 and there are 1..32 steps.
bool writeLane(Pattern& p, int lane, const std::vector<Step>& steps, int rate);

// Message thread: a whole copy of `pattern`, taken under `lock`.
Pattern copyPattern(const Pattern& pattern, const juce::SpinLock& lock);

// Message thread: runs `edit` on `pattern` while holding `lock`. The edit must be short and must
// not call back into the processor; every change to the shared pattern goes through here.
void editPattern(Pattern& pattern, const juce::SpinLock& lock, const std::function<void(Pattern&)>& edit);

// Audio thread, once per block: one try of `lock`; on success audioPattern := pattern. On failure
// audioPattern keeps its previous content for this block and false is returned. Never waits.
bool refreshAudioPattern(const Pattern& pattern, const juce::SpinLock& lock, Pattern& audioPattern) noexcept;

} // namespace aytumbo::seq
