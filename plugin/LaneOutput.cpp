// The second half of a lane's road through the block: envelope, blow-up guard, limiter, mute and
// solo, and the mix into the output. Audio thread, in place on the lane buffers.

#include "engine/dsp/Dsp.h"
#include "plugin/AyTumboProcessor.h"

#include <cmath>

using namespace aytumbo;

// Each lane's envelope shapes that lane's buffers in place, using the block's queued note events.
void AyTumboProcessor::applyLaneEnvelopes(int n) noexcept
{
    for (int lane = 0; lane < kNumLanes; ++lane)
    {
        const LaneSignal s = laneSignal(lane);
        laneEnvelopes[lane].apply(noteEvents, noteCount, lane, s.left, s.right, n);
    }
    // Only when some lane overflowed its event queue this block is the second pass needed.
    if (!anyOverflow) return;

    // Events that did not fit the queue, applied at the block's end in an order that keeps a lane
    // open for the notes still down: all-notes-off first, then releases, then note-ons.
    for (int lane = 0; lane < kNumLanes; ++lane)
    {
        Overflow& o = overflow[lane];
        NoteEvent events[1 + 128];
        int count = 0;
        // The all-notes-off event uses the lane code kAllNotesOffLane + lane and is stamped at
        // time n, the block's end, like the bitmap events below.
        if (o.allOff) events[count++] = {n, kAllNotesOffLane + lane, 0, false};
        for (bool on : {false, true})
        {
            const uint64_t* bits = on ? o.on : o.off;
            // note >> 6 picks the 64-bit word and note & 63 the bit within it: note 70 reads word
            // 1, bit 6.
            for (int note = 0; note < 128; ++note)
                if ((bits[note >> 6] >> (note & 63)) & 1u) events[count++] = {n, lane, note, on};
        }
        if (count > 0)
        {
            const LaneSignal s = laneSignal(lane);
            laneEnvelopes[lane].apply(events, count, lane, s.left, s.right, 0);
        }
        // Clearing the bitmaps makes each overflowed event apply only once.
        o = Overflow{};
    }
    anyOverflow = false;
}

// When a lane's buffer holds a value that anyNotBelow reports at 30 or more, that block is
// silenced and the lane's voice is reset. BODY, SNARE and HIHAT also reset their sample player,
// while MACHINE and METAL have none.
void AyTumboProcessor::guardLanes(int n) noexcept
{
    auto blownUp = [n](const float* x)
    {
        return x != nullptr && anyNotBelow(x, n, 30.0f); // NaN and infinities count too
    };

    for (int lane = 0; lane < kNumLanes; ++lane)
    {
        const LaneSignal s = laneSignal(lane);
        if (!blownUp(s.left) && !blownUp(s.right)) continue;

        std::fill_n(s.left, n, 0.0f);
        if (s.right != nullptr) std::fill_n(s.right, n, 0.0f);
        switch (lane)
        {
        case 0:
            bodyLane.reset();
            sampleSlots.resetPlayer(lane);
            break;
        case 1:
            snareLane.reset();
            sampleSlots.resetPlayer(lane);
            break;
        case 2:
            machineLane.reset();
            break;
        case 3:
            metalLane.reset();
            break;
        case 4:
            hatLane.reset();
            sampleSlots.resetPlayer(lane);
            break;
        default:
            break;
        }
    }
}

void AyTumboProcessor::limitLanes(int n) noexcept
{
    // MACHINE's stereo pair is halved before limiting, so a sample of 0.8 becomes 0.4.
    for (float* x : {machineLeft.data(), machineRight.data()})
        for (int i = 0; i < n; ++i) x[i] *= 0.5f;

    LaneLimiter* limiters[kNumLanes];
    float* left[kNumLanes];
    float* right[kNumLanes];
    for (int lane = 0; lane < kNumLanes; ++lane)
    {
        const LaneSignal s = laneSignal(lane);
        limiters[lane] = &laneLimiters[lane];
        left[lane] = s.left;
        right[lane] = s.right;
    }
    // A single processLanes call handles every lane, so the pointer arrays must fit its maximum.
    static_assert(kNumLanes <= LaneLimiter::kMaxLanes, "every lane's limiter in one call");
    LaneLimiter::processLanes(limiters, left, right, kNumLanes, n);
}

void AyTumboProcessor::applyMuteSolo(int n) noexcept
{
    bool anySolo = false;
    // Any soloed lane silences every lane that is not soloed. On/off is read as value > 0.5.
    for (const auto& ids : kLaneIds) anySolo = anySolo || paramValue(ids.solo) > 0.5f;

    // The per-sample step makes a full 0 to 1 ramp last 5 ms: at 48000 Hz that is 240 samples,
    // with a step of about 0.00417.
    const float step = 1.0f / (0.005f * float(sampleRate));
    for (int lane = 0; lane < kNumLanes; ++lane)
    {
        const LaneIds& ids = kLaneIds[lane];
        float target = 1.0f;
        if (paramValue(ids.mute) > 0.5f)
            target = 0.0f;
        else if (anySolo && paramValue(ids.solo) < 0.5f)
            target = 0.0f;

        float gain = muteGains[lane];
        const LaneSignal s = laneSignal(lane);
        // A lane that is fully open and staying open is left untouched.
        if (gain == 1.0f && target == 1.0f) continue;
        // A lane that is fully closed and staying closed is zeroed outright, with no ramp.
        if (gain == 0.0f && target == 0.0f)
        {
            std::fill_n(s.left, n, 0.0f);
            if (s.right != nullptr) std::fill_n(s.right, n, 0.0f);
            continue;
        }
        // A 5 ms linear ramp toward the target, never past it.
        for (int i = 0; i < n; ++i)
        {
            // Starting from gain 0.002 with target 0 and step 0.004, the gain hits 0 after one
            // sample and stays there.
            gain = gain < target ? std::min(gain + step, target) : std::max(gain - step, target);
            s.left[i] *= gain;
            if (s.right != nullptr) s.right[i] *= gain;
        }
        // Saving the gain lets the next block carry on the ramp where this one stopped.
        muteGains[lane] = gain;
    }
}

void AyTumboProcessor::mixLanes(float* outLeft, float* outRight, int n) noexcept
{
    const float* body = bodyBuffer.data();
    const float* metal = metalBuffer.data();
    const float* hat = hatBuffer.data();
    // For stereo output, the mono lanes (BODY, METAL, HIHAT) go equally to both sides, and MACHINE
    // and SNARE keep their own left and right.
    if (outRight != nullptr)
    {
        for (int i = 0; i < n; ++i)
        {
            const float mono = body[i] + metal[i] + hat[i];
            outLeft[i] = mono + machineLeft[size_t(i)] + snareLeft[size_t(i)];
            outRight[i] = mono + machineRight[size_t(i)] + snareRight[size_t(i)];
        }
        return;
    }
    // For mono output, each stereo lane is folded to 0.5 × (L + R), and the mono lanes are added
    // at full level.
    for (int i = 0; i < n; ++i)
        outLeft[i] = 0.5f * (snareLeft[size_t(i)] + snareRight[size_t(i)] + machineLeft[size_t(i)] +
                             machineRight[size_t(i)]) +
                     body[i] + metal[i] + hat[i];
}
