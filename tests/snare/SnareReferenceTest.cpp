#include "snare/SnareReference.h"
#include "SnareTestSupport.h"
#include "common/FastPathCheck.h"
#include "common/Signal.h"
#include "engine/waves/MaterialWaves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace aytumbo;
using namespace snaretest;

namespace
{
// The six corner sounds: hz, body, bodyDecay, punch, snap, wires, length, tone, buzz, drive.
constexpr float kCorners[6][10] = {{185, 0.6f, 0.2f, 0.4f, 0.5f, 0.7f, 0.6f, 0.55f, 0.3f, 0.0f},
                                   {140, 0.85f, 0.35f, 0.55f, 0.35f, 0.6f, 1.2f, 0.4f, 0.45f, 0.1f},
                                   {290, 0.45f, 0.12f, 0.25f, 0.8f, 0.75f, 0.35f, 0.8f, 0.2f, 0.0f},
                                   {170, 0.7f, 0.25f, 0.7f, 0.7f, 0.8f, 2.0f, 0.6f, 0.8f, 0.6f},
                                   {230, 0.4f, 0.5f, 0.3f, 0.9f, 0.9f, 0.8f, 0.9f, 1.0f, 0.85f},
                                   {200, 0.15f, 0.1f, 0.0f, 0.05f, 0.9f, 0.5f, 0.35f, 0.0f, 0.0f}};

// A corner sound, or settings drawn across their ranges (their ends included), played with sines
// or with a wave frame.
SnareHit randomHit(fastpath::Dice& dice)
{
    SnareHit h;
    if (dice.pick(3) == 0)
    {
        const float* c = kCorners[dice.pick(6)];
        h.hz = c[0] * dice.uniform(0.5f, 2.0f);
        h.body = c[1], h.bodyDecay = c[2], h.punch = c[3], h.snap = c[4], h.wires = c[5];
        h.length = c[6], h.tone = c[7], h.buzz = c[8], h.drive = c[9];
    }
    else
    {
        h.hz = dice.pick(8) == 0 ? dice.uniform(5000.0f, 60000.0f) : dice.uniform(40.0f, 1500.0f);
        h.body = dice.corner(0.0f, 1.0f);
        h.bodyDecay = dice.corner(0.02f, 2.0f);
        h.punch = dice.corner(0.0f, 1.0f);
        h.snap = dice.corner(0.0f, 1.0f);
        h.wires = dice.corner(0.0f, 1.0f);
        h.length = dice.corner(0.04f, 5.0f);
        h.tone = dice.corner(0.0f, 1.0f);
        h.buzz = dice.corner(0.0f, 1.0f);
        h.drive = dice.corner(0.0f, 1.0f);
    }
    h.level = dice.corner(0.0f, 1.0f);
    h.seed = dice.next() | 1u;
    h.wave = dice.pick(3) == 0 ? materialFrame(dice.pick(16), 8) : nullptr;
    return h;
}

// The first field in which a lane's voice and its reference differ (null: none). Doubles compare
// to the bit here, before anything is rounded to float; an idle voice's state is not compared.
const char* stateDifference(const SnareVoice& a, const SnareVoice& b)
{
    if (a.active != b.active) return "active";
    if (!a.active) return nullptr;
    const std::pair<const char*, bool> fields[] = {
        {"time", a.time == b.time},
        {"pitch", a.pitch == b.pitch},
        {"samplesPlayed", a.samplesPlayed == b.samplesPlayed},
        {"phase", a.phase[0] == b.phase[0] && a.phase[1] == b.phase[1] && a.phase[2] == b.phase[2]},
        {"partEnv",
         a.partEnv[0] == b.partEnv[0] && a.partEnv[1] == b.partEnv[1] && a.partEnv[2] == b.partEnv[2]},
        {"wireEnv, snapEnv, clickEnv",
         a.wireEnv == b.wireEnv && a.snapEnv == b.snapEnv && a.clickEnv == b.clickEnv},
        {"noise filters", a.noiseHp.y == b.noiseHp.y && a.noiseHp.xPrev == b.noiseHp.xPrev &&
                              a.lp1.y == b.lp1.y && a.lp2.y == b.lp2.y},
        {"snap filter", a.snapFilter.s1 == b.snapFilter.s1 && a.snapFilter.s2 == b.snapFilter.s2},
        {"noiseState", a.noiseState == b.noiseState}};
    for (const auto& f : fields)
        if (!f.second) return f.first;
    return nullptr;
}

} // namespace

// The lane renders its voices up to four side by side, each doing a voice's arithmetic in the
// same order as the plain reference, and adds them in voice order: without the room its output
// (both channels) is the reference voices' sum to the bit, with up to four voices sounding and
// restarting, voices stopping inside a block, whatever the split of the blocks.
TEST(SnareReference, LaneEqualsThePlainVoicesToTheBit)
{
    int mostVoices = 0; // most voices the lane rendered side by side in a call
    fastpath::forEachCase(
        7919u,
        [&](double rate, uint32_t seed, fastpath::Dice& dice)
        {
            const std::vector<size_t> at = dice.noteTimes(rate, 0.6, 0.12f);
            std::vector<std::pair<SnareHit, float>> hits;
            for (size_t k = 0; k < at.size(); ++k) hits.push_back({randomHit(dice), dice.corner(0.0f, 1.0f)});

            for (const fastpath::Split& split : fastpath::splits())
            {
                SnareLane lane = preparedLane({}, rate);
                SnareReferenceLane ref;
                std::vector<float> right(static_cast<size_t>(rate)); // the right channel of a call
                bool sameChannels = true;
                auto trigger = [&](size_t k)
                {
                    lane.trigger(hits[k].first, hits[k].second);
                    ref.take() = startedSnare(hits[k].first, hits[k].second, rate);
                };
                auto render = [&](float* got, float* want, int m)
                {
                    int sounding = 0;
                    for (const SnareVoice& v : lane.voices) sounding += v.active;
                    mostVoices = std::max(mostVoices, sounding);
                    std::fill_n(right.begin(), m, 0.0f);
                    lane.render(got, right.data(), m);
                    ref.render(want, m);
                    sameChannels = sameChannels && std::equal(got, got + m, right.begin());
                };
                auto check = [&](fastpath::StateWatch& state, size_t after)
                {
                    for (int k = 0; k < 4; ++k)
                        state.check(stateDifference(lane.voices[k], ref.voices[k].v), k, after);
                };
                const fastpath::Run run =
                    fastpath::lockstep(size_t(0.9 * rate), at, split, trigger, render, check);
                const std::string where = fastpath::where(split, rate, seed);
                fastpath::expectAgree(run, where);
                EXPECT_TRUE(sameChannels) << where;
            }
        });
    EXPECT_EQ(mostVoices, 4); // the widest group of the renderer
}

// start never leaves a voice outside the ranges of the usual path (punch at most 1, phases in
// 0..1, time not negative), but the renderer has a general path for any state: it must equal the
// reference too. Four voices started, then each put out of range in its own way, rendered
// together in a group, with a plain voice in the group or without.
TEST(SnareReference, VoicesOutsideTheUsualRangesEqualThePlainVoicesToTheBit)
{
    const struct
    {
        const char* name;
        void (*disturb)(SnareVoice&);
    } disturbances[] = {{"punch above 1", [](SnareVoice& v) { v.hit.punch = 1.7f; }},
                        {"negative time", [](SnareVoice& v) { v.time = -0.003; }},
                        {"phases beyond a cycle",
                         [](SnareVoice& v) { v.phase[0] = 2.75, v.phase[1] = 7.125, v.phase[2] = 1.0; }},
                        {"pitch beyond 2", [](SnareVoice& v) { v.pitch = 3.0, v.samplesPlayed = 5; }}};
    for (double rate : {44100.0, 96000.0})
        for (uint32_t seed = 1; seed <= 4; ++seed)
            for (int plainVoices = 0; plainVoices <= 1; ++plainVoices)
            {
                fastpath::Dice dice(seed * 6151u + uint32_t(rate) + uint32_t(plainVoices));
                SnareLane lane = preparedLane({}, rate);
                SnareReferenceLane ref;
                for (int k = 0; k < 4; ++k)
                {
                    SnareHit hit = randomHit(dice);
                    hit.level = 1.0f;
                    lane.trigger(hit, 1.0f);
                    if (k >= plainVoices) disturbances[k].disturb(lane.voices[k]);
                    ref.take() = SnareReference(lane.voices[k]);
                }
                const size_t n = size_t(0.3 * rate);
                for (const fastpath::Split& split : fastpath::splits())
                {
                    SnareLane copy = lane;
                    SnareReferenceLane refCopy = ref;
                    std::vector<float> left(n, 0.0f), right(n, 0.0f), want(n, 0.0f);
                    fastpath::play(
                        n, {}, split, [](size_t) {},
                        [&](size_t from, size_t m)
                        {
                            copy.render(left.data() + from, right.data() + from, int(m));
                            refCopy.render(want.data() + from, int(m));
                        });
                    ASSERT_GT(testsig::peak(want), 0.01);
                    EXPECT_EQ(fastpath::firstDifference(left, want), -1)
                        << split.name << ", rate " << rate << ", seed " << seed << ", plain voices "
                        << plainVoices;
                }
            }
}
