/*
 * Gives equality on steps, lanes and patterns, builds the starting groove, and rewrites whole
 * lanes. It also holds the lock helpers that share one Pattern between threads. The message thread
 * reads and edits only while holding the spin lock. The audio thread takes its own copy with a
 * single tryEnter, so it never waits on an edit.
 */
#include "seq/Pattern.h"

#include <algorithm>

namespace aytumbo::seq
{

bool operator==(const Step& a, const Step& b) noexcept
{
    return a.on == b.on && a.corner == b.corner && a.pitch == b.pitch && a.velocity == b.velocity &&
           a.chance == b.chance && a.ratchet == b.ratchet;
}

bool operator==(const LanePattern& a, const LanePattern& b) noexcept
{
    // All 32 stored steps are compared, including those at or past length. Two lanes that play the
    // same but hold different unplayed steps are therefore unequal.
    return a.length == b.length && a.rate == b.rate && std::equal(a.steps, a.steps + kMaxSteps, b.steps);
}

bool operator==(const Pattern& a, const Pattern& b) noexcept
{
    return std::equal(a.lanes, a.lanes + kNumLanes, b.lanes) && a.swing == b.swing && a.gate == b.gate;
}

namespace
{
Step onStep(uint8_t corner, uint8_t velocity, uint8_t chance = 100, int8_t pitch = 0, uint8_t ratchet = 1)
{
    Step s;
    s.on = 1;
    s.corner = corner;
    s.pitch = pitch;
    s.velocity = velocity;
    s.chance = chance;
    s.ratchet = ratchet;
    return s;
}

// These match Step::corner: 0 plays at the lane's dot, and 1..3 are corners A..C.
constexpr uint8_t kDot = 0, kA = 1, kB = 2, kC = 3;
} // namespace

Pattern defaultPattern()
{
    Pattern p;

    auto& body = p.lanes[kBody].steps;
    body[0] = onStep(kA, 120);
    for (int i : {3, 6, 8, 10, 14}) body[i] = onStep(kA, 100);

    auto& snare = p.lanes[kSnare].steps;
    snare[4] = onStep(kDot, 100);
    snare[12] = onStep(kDot, 100);
    snare[15] = onStep(kDot, 55, 60);

    // At 7 steps against 16, MACHINE lines up with the 16-step lanes again only every 112 steps;
    // METAL at 12 does so every 48.
    p.lanes[kMachine].length = 7;
    auto& machine = p.lanes[kMachine].steps;
    machine[0] = onStep(kB, 90);
    machine[3] = onStep(kB, 90);
    machine[5] = onStep(kC, 90, 100, 0, 2);

    p.lanes[kMetal].length = 12;
    auto& metal = p.lanes[kMetal].steps;
    metal[2] = onStep(kDot, 85);
    metal[5] = onStep(kDot, 85);
    metal[8] = onStep(kDot, 85, 100, 5);
    metal[11] = onStep(kDot, 85, 70);

    auto& hat = p.lanes[kHihat].steps;
    for (int i : {0, 4, 8, 12}) hat[i] = onStep(kDot, 105);
    for (int i : {2, 6, 14}) hat[i] = onStep(kDot, 80);
    hat[10] = onStep(kC, 95);
    hat[7] = onStep(kDot, 50, 50);
    hat[15] = onStep(kDot, 45, 60, 0, 2);

    return p;
}

bool writeLane(Pattern& p, int lane, const std::vector<Step>& steps, int rate)
{
    if (!isLane(lane) || steps.empty() || steps.size() > size_t(kMaxSteps)) return false;
    // Starting from a default lane means the steps past steps.size() become default off steps. No
    // step of the old lane survives.
    LanePattern fresh;
    fresh.length = int32_t(steps.size());
    fresh.rate = std::clamp(rate, 0, kNumRates - 1);
    std::copy(steps.begin(), steps.end(), fresh.steps);
    p.lanes[lane] = fresh;
    return true;
}

Pattern copyPattern(const Pattern& pattern, const juce::SpinLock& lock)
{
    const juce::SpinLock::ScopedLockType hold(lock);
    return pattern;
}

void editPattern(Pattern& pattern, const juce::SpinLock& lock, const std::function<void(Pattern&)>& edit)
{
    if (!edit) return;
    const juce::SpinLock::ScopedLockType hold(lock);
    edit(pattern);
}

bool refreshAudioPattern(const Pattern& pattern, const juce::SpinLock& lock, Pattern& audioPattern) noexcept
{
    // The lock is entered and exited by hand because the try may fail. The exit must follow the
    // copy.
    if (!lock.tryEnter()) return false;
    audioPattern = pattern;
    lock.exit();
    return true;
}

} // namespace aytumbo::seq
