/*
 * Tests the per-sample gain of LaneEnvelope by applying it to buffers of ones, so each output
 * sample reads directly as the level. The helpers build note entries for lane 4 and an
 * all-notes-off entry for any lane. They also make envelopes that get setParameters before prepare
 * at 48 kHz. Entry offsets are relative to the block passed to apply. Time checks measure a 60 dB
 * fall (a factor of 0.001) in samples and turn it into seconds. The checks cover attack, decay,
 * sustain, release, retriggering, block edges and splits, parameter and rate changes, bad
 * parameters, and allocation.
 */
#include "engine/envelope/LaneEnvelope.h"

#include "common/AllocCounter.h"
#include "common/Signal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace aytumbo;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kLane = 4;

NoteEvent on(int offset, int note = 90, int lane = kLane)
{
    // The values are offset, lane, note number and whether the entry is a note-on, in the order of
    // the helpers' parameters.
    return {offset, lane, note, true};
}
NoteEvent off(int offset, int note = 90, int lane = kLane)
{
    return {offset, lane, note, false};
}
NoteEvent allOff(int offset, int lane = kLane)
{
    // An all-notes-off entry is marked by a lane of kAllNotesOffLane plus the target lane, with
    // note 0.
    return {offset, kAllNotesOffLane + lane, 0, false};
}

EnvParams params(float attack, float decay, float sustain, float release)
{
    EnvParams p;
    p.attack = attack;
    p.decay = decay;
    p.sustain = sustain;
    p.release = release;
    return p;
}

// Parameters are set before prepare. This order also works when a test later changes only the rate
// with prepare.
LaneEnvelope prepared(const EnvParams& p, double rate = kRate)
{
    LaneEnvelope env;
    env.setParameters(p);
    env.prepare(rate);
    return env;
}

// The envelope's gain per sample: it is applied to a buffer of ones.
std::vector<float> levels(LaneEnvelope& env, const std::vector<NoteEvent>& events, int n)
{
    // Only one channel is passed: the right-channel pointer is nullptr.
    std::vector<float> x(size_t(n), 1.0f);
    env.apply(events.data(), int(events.size()), kLane, x.data(), nullptr, n);
    return x;
}

// First index from `from` whose level is below `threshold`, or -1.
long firstBelow(const std::vector<float>& x, size_t from, double threshold)
{
    // Returns a long so that -1 can mean the level never fell below the threshold.
    for (size_t i = from; i < x.size(); ++i)
        if (double(x[i]) < threshold) return long(i);
    return -1;
}
} // namespace

TEST(LaneEnvelope, DefaultsOpenAtTheFirstNoteAndStayOpen)
{
    LaneEnvelope env = prepared(EnvParams{});
    // With default parameters, the level is 0 before the note at sample 10 and 1 from sample 10
    // on, even after the note-off at 500.
    const auto a = levels(env, {on(10), off(500)}, 1000);
    for (size_t i = 0; i < 10; ++i) ASSERT_EQ(a[i], 0.0f) << i;
    for (size_t i = 10; i < a.size(); ++i) ASSERT_EQ(a[i], 1.0f) << i;
    // These later blocks continue the same envelope after the note-off, and the level still holds
    // at 1.
    EXPECT_EQ(testsig::peak(levels(env, {}, 1000)), 1.0);
    EXPECT_EQ(firstBelow(levels(env, {}, 1000), 0, 1.0), -1);
}

TEST(LaneEnvelope, AttackRisesLinearlyOnBothChannelsAndFinishesBeforeTheRelease)
{
    // 10 ms at 48 kHz: 1/480 per sample, full after 480 samples. The note is released during the
    // attack: the release (5 ms) starts only once the attack is done.
    LaneEnvelope env = prepared(params(0.01f, 0.3f, 1.0f, 0.0f));
    // The right channel starts at 2, so the check right == 2 * left shows the same gain on both
    // channels.
    std::vector<float> left(2000, 1.0f), right(2000, 2.0f);
    const NoteEvent events[] = {on(0), off(100)};
    env.apply(events, 2, kLane, left.data(), right.data(), 2000);
    // Sample k gets (k + 1) / 480. Sample 0 is 1/480, and sample 479 reaches exactly 1.
    for (size_t k = 0; k < 479; ++k) ASSERT_NEAR(left[k], double(k + 1) / 480.0, 1e-6) << k;
    EXPECT_EQ(left[479], 1.0f);
    for (size_t k = 0; k < left.size(); ++k) ASSERT_EQ(right[k], 2.0f * left[k]) << k;
    // The release starts at sample 480, not at the note-off at 100. Its 240 samples (5 ms) put the
    // drop below 0.001 near sample 720.
    EXPECT_NEAR(double(firstBelow(left, 480, 0.001)), 480.0 + 0.005 * kRate, 2.0);
}

TEST(LaneEnvelope, DecayReachesTheSustainAndTheReleaseClosesTheLane)
{
    const struct
    {
        float release;
        // Release 0 gives 5 ms. Release 0.5 gives 5 ms × √1000, about 158 ms.
        double seconds; // 60 dB release time: 5 ms x 1000^release
    } cases[] = {{0.0f, 0.005}, {0.5f, 0.005 * std::sqrt(1000.0)}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.release);
        LaneEnvelope env = prepared(params(0.0f, 0.05f, 0.5f, c.release));
        const int noteOff = 9600;
        const auto x = levels(env, {on(0), off(noteOff)}, noteOff + 16000);
        // Decay: the distance to the sustain level falls 60 dB in 50 ms.
        long t = 0;
        while (double(x[size_t(t)]) - 0.5 >= 0.5 * 0.001) ++t;
        EXPECT_NEAR(double(t) / kRate, 0.05, 0.0002);
        // After 200 ms of decay, the level is expected to sit at the sustain level.
        EXPECT_NEAR(x[noteOff - 1], 0.5, 1e-6);
        // Release: 60 dB below the sustain level after its time, then idle and exactly silent.
        EXPECT_NEAR(double(firstBelow(x, noteOff, 0.5 * 0.001) - noteOff) / kRate, c.seconds,
                    0.01 * c.seconds);
        EXPECT_EQ(x.back(), 0.0f);
        EXPECT_EQ(env.currentState(), LaneEnvelope::Idle);
    }
}

TEST(LaneEnvelope, ReleaseAtTheTopHoldsTheLevel)
{
    const struct
    {
        float release;
        bool holds;
    } cases[] = {{0.999f, true}, {1.0f, true}, {0.99f, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.release);
        LaneEnvelope env = prepared(params(0.0f, 0.02f, 0.5f, c.release));
        const auto x = levels(env, {on(0), off(4800)}, 4800 + 48000);
        const float atOff = x[4799];
        if (c.holds)
            EXPECT_EQ(x.back(), atOff);
        else
            EXPECT_LT(x.back(), 0.9f * atOff); // 4.7 s to fall 60 dB: about -13 dB after 1 s
    }
}

TEST(LaneEnvelope, ANewNoteOnASoundingLaneFadesToZeroInThreeMsThenAttacks)
{
    {
        // From full level: 1/144 per sample, so 0 after 144 samples, then the 1 ms attack.
        LaneEnvelope env = prepared(params(0.001f, 0.3f, 1.0f, 1.0f));
        // A second note number arriving while the lane is at full level starts the fade.
        const auto x = levels(env, {on(0, 90), on(200, 91)}, 600);
        EXPECT_EQ(x[199], 1.0f);
        // Sample 200 is 1 − 1/144, and sample 342 is 1 − 143/144.
        for (size_t k = 200; k < 200 + 143; ++k) ASSERT_NEAR(x[k], 1.0 - double(k - 199) / 144.0, 1e-6) << k;
        // Rounding may leave a few 1e-16 after 144 steps: the fade ends on the 144th or 145th.
        const long zero = long(std::find(x.begin() + 200, x.end(), 0.0f) - x.begin());
        EXPECT_NEAR(double(zero), 200.0 + 143.0, 1.0);
        // The 1 ms attack lasts 48 samples, so 24 samples after zero the level is 0.5.
        EXPECT_NEAR(x[size_t(zero) + 24], 24.0 / 48.0, 1e-6);
        EXPECT_NEAR(x[size_t(zero) + 48], 1.0, 1e-6);
        EXPECT_EQ(x[size_t(zero) + 50], 1.0f);
    }
    {
        // 10 ms into a 50 ms attack (level 0.2): down to 0 within 29 samples, then a new attack.
        LaneEnvelope env = prepared(params(0.05f, 0.3f, 1.0f, 1.0f));
        const auto x = levels(env, {on(0, 90), on(480, 91)}, 2000);
        // 480 samples into a 2400-sample attack, the level is 0.2. At 1/144 per sample, 0.2 × 144
        // = 28.8, so the level reaches 0 on the 29th sample, index 508. After that, the level
        // rises by 1/2400 per sample.
        EXPECT_NEAR(x[479], 0.2, 1e-6);
        const long zero = long(std::find(x.begin() + 480, x.end(), 0.0f) - x.begin());
        EXPECT_EQ(zero, 480 + 28);
        for (size_t k = size_t(zero) + 1; k < 1500; ++k)
            ASSERT_NEAR(x[k] - x[k - 1], 1.0 / 2400.0, 1e-6) << k;
    }
    {
        // An instant attack does not fade: it jumps back to 1 on the note's sample.
        LaneEnvelope env = prepared(params(0.0f, 0.01f, 0.5f, 1.0f));
        const auto x = levels(env, {on(0, 90), on(2400, 91)}, 2500);
        // The 10 ms decay has had 50 ms to settle near its sustain level of 0.5.
        EXPECT_NEAR(x[2399], 0.5, 1e-3);
        EXPECT_EQ(x[2400], 1.0f);
    }
}

TEST(LaneEnvelope, TheLaneStaysOpenUntilItsLastNoteIsReleased)
{
    LaneEnvelope env = prepared(params(0.0f, 0.01f, 0.5f, 0.0f));
    // Releasing note 60 at sample 2000 leaves the lane open. Only the release of 64 at 4000 closes
    // it, reaching 60 dB down within 240 samples (5 ms).
    const auto x = levels(env, {on(0, 60), on(100, 64), off(2000, 60), off(4000, 64)}, 5000);
    EXPECT_NEAR(x[3999], 0.5, 1e-6);
    EXPECT_LT(x[4000 + 240], 0.5 * 0.0011);
    EXPECT_EQ(x[4999], 0.0f);
}

TEST(LaneEnvelope, AllNotesOffReleasesOnlyItsOwnLane)
{
    LaneEnvelope env = prepared(params(0.0f, 0.01f, 0.5f, 0.0f));
    // The all-notes-off for lane 2 and the notes on lanes 0, 3 and 1 are ignored. The
    // all-notes-off at 1000 releases both held notes on this lane.
    const auto x = levels(env,
                          {on(0, 60), on(0, 64), allOff(500, 2), on(600, 40, 0), off(700, 64, 3),
                           allOff(1000), on(1500, 70, 1)},
                          2000);
    EXPECT_NEAR(x[999], 0.5, 1e-6); // another lane's entries change nothing
    EXPECT_LT(x[1000 + 240], 0.5 * 0.0011);
    EXPECT_EQ(x[1999], 0.0f);
    EXPECT_EQ(env.currentState(), LaneEnvelope::Idle);
}

TEST(LaneEnvelope, AllNotesOffWhileIdleLeavesItIdle)
{
    LaneEnvelope env = prepared(params(0.01f, 0.3f, 1.0f, 1.0f));
    EXPECT_EQ(testsig::peak(levels(env, {allOff(10)}, 100)), 0.0);
    EXPECT_EQ(env.currentState(), LaneEnvelope::Idle);
    // The next note still attacks from 0 as usual.
    const auto x = levels(env, {on(0)}, 100);
    // The attack restarts from 0, so its first sample is 1/480.
    EXPECT_NEAR(x[0], 1.0 / 480.0, 1e-7);
}

TEST(LaneEnvelope, EntriesAtTheBlockEndTakeEffectFromTheNextBlock)
{
    const EnvParams p = params(0.01f, 0.3f, 1.0f, 1.0f);
    LaneEnvelope late = prepared(p), early = prepared(p);
    // An entry at offset 256 in a 256-sample block takes no effect inside that block. The next
    // block must equal one that has the note at offset 0.
    EXPECT_EQ(testsig::peak(levels(late, {on(256)}, 256)), 0.0);
    levels(early, {}, 256);
    EXPECT_EQ(levels(late, {}, 600), levels(early, {on(0)}, 600));
}

TEST(LaneEnvelope, AnySplitOfTheBlockGivesTheSameGain)
{
    const EnvParams p = params(0.002f, 0.03f, 0.6f, 0.2f);
    const std::vector<NoteEvent> events = {on(50, 90),   on(700, 91),  off(1500, 90), off(2600, 91),
                                           on(3000, 95), allOff(3900), on(4800, 96),  off(5100, 96)};
    const int total = 6000;
    LaneEnvelope whole = prepared(p);
    const auto reference = levels(whole, events, total);

    // Splits of 1 sample and the repeating sizes 7, 64, 333, 1, 1000 must reproduce the
    // single-block gains exactly. Each event is moved to block-local offsets.
    for (const std::vector<int>& blocks : {std::vector<int>{1}, std::vector<int>{7, 64, 333, 1, 1000}})
    {
        LaneEnvelope env = prepared(p);
        std::vector<float> out;
        int pos = 0;
        for (size_t b = 0; pos < total; ++b)
        {
            const int end = std::min(total, pos + blocks[b % blocks.size()]);
            std::vector<NoteEvent> local;
            for (NoteEvent e : events)
                if (e.sampleOffset >= pos && e.sampleOffset < end)
                {
                    e.sampleOffset -= pos;
                    local.push_back(e);
                }
            const auto part = levels(env, local, end - pos);
            out.insert(out.end(), part.begin(), part.end());
            pos = end;
        }
        EXPECT_EQ(out, reference);
    }
}

TEST(LaneEnvelope, NewDecaysAndRatesTakeEffect)
{
    // Sustain 0: the level itself falls 60 dB in the decay time.
    auto sixtyDbSamples = [](LaneEnvelope& env)
    {
        // With sustain at 0, the 0.001 threshold measures the decay time directly.
        const auto x = levels(env, {on(0)}, 40000);
        return firstBelow(x, 0, 0.001);
    };
    LaneEnvelope env = prepared(params(0.0f, 0.1f, 0.0f, 1.0f));
    // 0.1 s × 48000 = 4800 samples.
    EXPECT_NEAR(double(sixtyDbSamples(env)), 4800.0, 2.0);

    env.setParameters(params(0.0f, 0.3f, 0.0f, 1.0f));
    EXPECT_NEAR(double(sixtyDbSamples(env)), 14400.0, 2.0);

    env.prepare(96000.0); // same parameters, new rate: the factor is computed again
    // 0.3 s × 96000 = 28800 samples.
    EXPECT_NEAR(double(sixtyDbSamples(env)), 28800.0, 2.0);
}

TEST(LaneEnvelope, BadParametersGiveFiniteGains)
{
    // NaN and infinite values for every parameter must still give finite gains no greater than 1.
    LaneEnvelope env = prepared(params(NAN, INFINITY, NAN, -INFINITY));
    const auto x = levels(env, {on(0), off(3000)}, 6000);
    EXPECT_TRUE(testsig::allFinite(x));
    EXPECT_LE(testsig::peak(x), 1.0);
}

TEST(LaneEnvelope, ApplyDoesNotAllocate)
{
    LaneEnvelope env = prepared(params(0.005f, 0.1f, 0.5f, 0.3f));
    std::vector<float> l(512, 1.0f), r(512, 1.0f);
    const NoteEvent events[] = {on(0), on(100, 91), off(300), allOff(400)};
    // The counter covers a parameter change as well as an apply that holds a retrigger, a note-off
    // and an all-notes-off.
    testalloc::ScopedAllocationCounter counter;
    env.setParameters(params(0.005f, 0.2f, 0.5f, 0.3f));
    env.apply(events, 4, kLane, l.data(), r.data(), 512);
    EXPECT_EQ(counter.count(), 0);
}
