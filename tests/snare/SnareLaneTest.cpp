#include "engine/snare/SnareLane.h"
#include "SnareTestSupport.h"
#include "common/AllocCounter.h"
#include "common/Signal.h"
#include "engine/dsp/Dsp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace aytumbo;
using namespace snaretest;

namespace
{
RoomParams roomOf(float room, float size = 0.6f, float gate = 1.0f)
{
    return RoomParams{room, size, gate};
}

// The room's share of a lane output: the output minus the same hits played without room.
std::vector<float> minus(const std::vector<float>& a, const std::vector<float>& b)
{
    std::vector<float> d(a.size());
    for (size_t i = 0; i < a.size(); ++i) d[i] = a[i] - b[i];
    return d;
}

long firstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i]) return long(i);
    return -1;
}

SnareHit seeded(SnareHit h, uint32_t seed)
{
    h.seed = seed;
    return h;
}
} // namespace

TEST(SnareLane, HitStartsOnItsExactSample)
{
    for (float room : {0.0f, 0.7f})
    {
        SnareLane lane = preparedLane(roomOf(room));
        const Stereo out = play(lane, 2048, {{100, SnareHit{}, 1.0f}});
        EXPECT_EQ(testsig::onset(out.left), 100) << "room " << room;
        EXPECT_EQ(testsig::onset(out.right), 100) << "room " << room;
    }
}

// Four voices in strict rotation: a fifth hit takes voice 0 even while it still rings.
TEST(SnareLane, FifthHitRestartsTheFirstVoice)
{
    SnareHit silent;
    silent.level = 0.0f;
    const std::vector<Event> four = {
        {0, toneHit(300.0f), 1.0f}, {100, silent, 1.0f}, {200, silent, 1.0f}, {300, silent, 1.0f}};
    std::vector<Event> five = four;
    five.push_back({400, silent, 1.0f});

    SnareLane a = preparedLane(), b = preparedLane();
    const Stereo ringing = play(a, 4800, four), cut = play(b, 4800, five);
    EXPECT_GT(testsig::rms(ringing.left, 400, 4800), 0.1);
    EXPECT_EQ(testsig::peak(cut.left, 400), 0.0);
    EXPECT_EQ(firstDifference(ringing.left, cut.left), 400);
    EXPECT_EQ(b.next, 1);
}

// Without room both channels carry the same dry voices; the room adds a stereo tail that starts
// with its first echo (predelay 4 ms plus the shortest line, about 50 ms at size 0.6) and scales
// with "s_room".
TEST(SnareLane, RoomAddsAStereoTailScaledByItsLevel)
{
    const std::vector<Event> hit = {{0, SnareHit{}, 1.0f}};
    const size_t n = 24000, quiet = size_t(0.045 * kRate);
    SnareLane dryLane = preparedLane(roomOf(0.0f));
    const Stereo dry = play(dryLane, n, hit);
    EXPECT_EQ(dry.left, dry.right);

    SnareLane halfLane = preparedLane(roomOf(0.3f)), fullLane = preparedLane(roomOf(0.6f));
    const Stereo half = play(halfLane, n, hit), full = play(fullLane, n, hit);
    const auto roomL = minus(full.left, dry.left), roomR = minus(full.right, dry.right);
    EXPECT_EQ(testsig::peak(roomL, 0, quiet), 0.0);
    EXPECT_EQ(testsig::peak(roomR, 0, quiet), 0.0);
    ASSERT_GT(testsig::rms(roomL, quiet, n), 1e-3);
    EXPECT_GT(testsig::rms(minus(roomL, roomR), quiet, n), 0.3 * testsig::rms(roomL, quiet, n));
    EXPECT_NEAR(testsig::rms(minus(half.left, dry.left), quiet, n) / testsig::rms(roomL, quiet, n), 0.5,
                1e-3);
    EXPECT_TRUE(testsig::allFinite(full.left) && testsig::allFinite(full.right));
}

// Turning the room on gives the wet signal at once: no dry signal leaks into the room while the
// reverb's mix would ramp up from 0.
TEST(SnareLane, RoomTurnedOnCarriesNoDrySignal)
{
    const size_t n = 9600, quiet = size_t(0.045 * kRate);
    SnareLane dryLane = preparedLane(roomOf(0.0f));
    const Stereo dry = play(dryLane, n, {{0, SnareHit{}, 1.0f}});

    SnareLane lane = preparedLane(roomOf(0.0f));
    std::vector<float> l(2048, 0.0f), r(2048, 0.0f);
    lane.render(l.data(), r.data(), 2048); // the reverb bypasses itself
    lane.setRoom(roomOf(0.8f));
    const Stereo wet = play(lane, n, {{0, SnareHit{}, 1.0f}});
    EXPECT_EQ(testsig::peak(minus(wet.left, dry.left), 0, quiet), 0.0);
    EXPECT_GT(testsig::rms(minus(wet.left, dry.left), quiet, n), 1e-3);
}

// The gate keeps the room fully open for int(33^gate x 0.03 x rate) samples after a hit, then
// closes it by 60 dB in 12 ms. Compared with the same lane without gate.
TEST(SnareLane, GateHoldsThirtyTimesThirtyThreeToTheGateMilliseconds)
{
    struct Case
    {
        double rate;
        float gate;
    };
    const Case cases[] = {{48000.0, 0.0f}, {48000.0, 0.3f}, {44100.0, 0.7f}, {48000.0, 0.998f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, gate " << c.gate);
        const size_t at = 1000;
        const long hold = long(std::pow(33.0, double(c.gate)) * 0.03 * c.rate);
        const size_t n = at + size_t(hold) + size_t(0.03 * c.rate);
        const std::vector<Event> hit = {{at, SnareHit{}, 1.0f}};
        // Room size 0: the first echo comes after 21 ms, inside the shortest hold.
        SnareLane open = preparedLane(roomOf(1.0f, 0.0f, 1.0f), c.rate);
        SnareLane gated = preparedLane(roomOf(1.0f, 0.0f, c.gate), c.rate);
        SnareLane none = preparedLane(roomOf(0.0f), c.rate);
        const Stereo o = play(open, n, hit), g = play(gated, n, hit), d = play(none, n, hit);

        EXPECT_EQ(firstDifference(o.left, g.left), long(at) + hold);
        EXPECT_EQ(firstDifference(o.right, g.right), long(at) + hold);

        // 12 ms into the fade the gated room is 60 dB below the open one.
        const auto roomOpen = minus(o.left, d.left), roomGated = minus(g.left, d.left);
        const size_t fade = size_t(0.012 * c.rate);
        size_t loudest = at + size_t(hold) + fade;
        for (size_t i = loudest - 20; i <= loudest + 20; ++i)
            if (std::fabs(roomOpen[i]) > std::fabs(roomOpen[loudest])) loudest = i;
        const size_t k = loudest - (at + size_t(hold)) + 1; // samples of fade up to and including it
        EXPECT_NEAR(roomGated[loudest] / roomOpen[loudest], std::exp(-6.907755 * double(k) / double(fade)),
                    5e-5);
    }
}

// Rendering the same hits in different calls: the voices step their pitch drop every 16 samples
// counted from each voice's start, so without the room any split gives the same samples. The room
// smooths and modulates once per chunk of at most 256 samples, so with it only splits whose calls
// all start on multiples of 256 give the same samples.
TEST(SnareLane, RendersTheSameWhateverTheSplitWhereTheChunkingAllows)
{
    const size_t n = 12000;
    SnareHit punchy; // default hit: every part sounding, pitch drop 0.4
    const std::vector<Event> anywhere = {
        {0, seeded(punchy, 3u), 1.0f}, {1234, seeded(punchy, 5u), 0.6f}, {3001, seeded(punchy, 7u), 0.9f}};
    SnareLane ref = preparedLane();
    const Stereo whole = play(ref, n, anywhere, blocksOf(n));
    const std::pair<const char*, Splitter> splits[] = {
        {"sample by sample", blocksOf(1)}, {"odd splits", oddSplits()}, {"blocks of 100", blocksOf(100)}};
    for (const auto& s : splits)
    {
        SnareLane lane = preparedLane();
        const Stereo out = play(lane, n, anywhere, s.second);
        EXPECT_EQ(out.left, whole.left) << s.first;
        EXPECT_EQ(out.right, whole.right) << s.first;
    }

    const std::vector<Event> onChunks = {
        {0, seeded(punchy, 3u), 1.0f}, {2560, seeded(punchy, 5u), 0.6f}, {5120, seeded(punchy, 7u), 0.9f}};
    const RoomParams room = roomOf(0.7f, 0.4f, 0.3f);
    SnareLane roomRef = preparedLane(room);
    const Stereo roomWhole = play(roomRef, n, onChunks, blocksOf(n));
    ASSERT_NE(roomWhole.left, roomWhole.right);
    auto mixed = [](size_t done) { return (done / 256) % 3 == 0 ? size_t(768) : size_t(256); };
    const std::pair<const char*, Splitter> chunkSplits[] = {{"blocks of 256", blocksOf(256)},
                                                            {"blocks of 1024", blocksOf(1024)},
                                                            {"mixed multiples of 256", mixed}};
    for (const auto& s : chunkSplits)
    {
        SnareLane lane = preparedLane(room);
        const Stereo out = play(lane, n, onChunks, s.second);
        EXPECT_EQ(out.left, roomWhole.left) << s.first;
        EXPECT_EQ(out.right, roomWhole.right) << s.first;
    }

    // Other splits move those steps a little: the sound stays the same, window by window.
    SnareLane odd = preparedLane(room);
    const Stereo oddOut = play(odd, n, onChunks, oddSplits());
    for (size_t from = 0; from + 480 <= n; from += 480)
        EXPECT_NEAR(testsig::toDb(testsig::rms(oddOut.left, from, from + 480) /
                                  testsig::rms(roomWhole.left, from, from + 480)),
                    0.0, 0.25)
            << "window at " << from;
}

TEST(SnareLane, FollowsThePreparedRate)
{
    for (double rate : {44100.0, 96000.0})
    {
        SnareLane lane = preparedLane(roomOf(0.0f), rate);
        const Stereo out = play(lane, 32768, {{0, toneHit(300.0f), 1.0f}});
        EXPECT_NEAR(testsig::spectralPeak(out.left, 0, 32768, rate, 250.0, 350.0), 300.0, 0.3) << rate;
    }
}

TEST(SnareLane, ResetSilencesVoicesAndRoomAndKeepsTheRotation)
{
    SnareLane lane = preparedLane(roomOf(0.8f, 0.6f, 1.0f));
    play(lane, 9600, {{0, SnareHit{}, 1.0f}, {10, toneHit(200.0f), 1.0f}});
    lane.reset();
    EXPECT_EQ(lane.next, 2);
    std::vector<float> l(9600, 0.0f), r(9600, 0.0f);
    lane.render(l.data(), r.data(), 9600);
    EXPECT_EQ(testsig::peak(l), 0.0);
    EXPECT_EQ(testsig::peak(r), 0.0);

    const Stereo again = play(lane, 2048, {{50, SnareHit{}, 1.0f}});
    EXPECT_EQ(testsig::onset(again.left), 50);
}

TEST(SnareLane, BadRoomSettingsAreClamped)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    SnareLane dryLane = preparedLane(roomOf(0.0f));
    const Stereo dry = play(dryLane, 4800, {{0, SnareHit{}, 1.0f}});

    SnareLane lane = preparedLane(RoomParams{nan, inf, -1.0f}); // room off
    const Stereo out = play(lane, 4800, {{0, SnareHit{}, 1.0f}});
    EXPECT_EQ(out.left, dry.left);

    lane.setRoom(RoomParams{inf, nan, nan}); // full room, gate off
    const Stereo loud = play(lane, 48000, {{0, SnareHit{}, 1.0f}});
    EXPECT_TRUE(testsig::allFinite(loud.left) && testsig::allFinite(loud.right));
}

TEST(SnareLane, RenderAndTriggerNeverAllocate)
{
    SnareLane lane = preparedLane(roomOf(0.5f, 0.6f, 0.2f));
    std::vector<float> l(4096, 0.0f), r(4096, 0.0f);
    SnareHit hit;
    testalloc::ScopedAllocationCounter counter;
    for (int i = 0; i < 6; ++i)
    {
        lane.setRoom(roomOf(i % 3 == 0 ? 0.0f : 0.5f, 0.2f * float(i), i % 2 ? 0.4f : 1.0f));
        hit.drive = 0.2f * float(i);
        lane.trigger(hit, 0.8f);
        lane.render(l.data(), r.data(), 1000);
        lane.render(l.data(), r.data(), 1);
        lane.render(l.data(), r.data(), 4096);
    }
    lane.reset();
    lane.render(l.data(), r.data(), 300);
    EXPECT_EQ(counter.count(), 0);
}
