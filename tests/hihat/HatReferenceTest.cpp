#include "hihat/HatReference.h"
#include "common/FastPathCheck.h"
#include "common/Signal.h"
#include "engine/hihat/HatLane.h"
#include "engine/waves/MaterialWaves.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace aytumbo;
using namespace hattest;

namespace
{
// A hit as the lane's knobs make it: random corner sounds, knobs across their ranges (their ends
// included), at a corner or a random dot, with squares or a wave frame.
HatHit randomHit(fastpath::Dice& dice)
{
    HatKnobs k;
    k.h_mat_a = float(dice.pick(6));
    k.h_mat_b = float(dice.pick(6));
    k.h_mat_c = float(dice.pick(6));
    k.h_mat_d = float(dice.pick(6));
    k.h_tune = dice.corner(-24.0f, 24.0f);
    k.h_decay = dice.corner(0.01f, 3.0f);
    k.h_tone = dice.corner(0.0f, 1.0f);
    k.h_metal = dice.corner(0.0f, 1.0f);
    k.h_sizzle = dice.corner(0.0f, 1.0f);
    k.h_drive = dice.pick(3) == 0 ? 0.0f : dice.corner(0.0f, 1.0f);
    k.h_level = dice.corner(0.0f, 1.0f);
    const CornerWeights w = hitWeights(dice.pick(5), dice.uniform(0.0f, 1.0f), dice.uniform(0.0f, 1.0f));
    const float* wave = dice.pick(3) == 0 ? materialFrame(dice.pick(16), 8) : nullptr;
    return buildHatHit(k, w, 60 + dice.pick(48), dice.next() | 1u, wave);
}

// The first field in which a lane's voice and its reference differ (null: none), doubles to the
// bit; an idle voice's state is not compared.
const char* stateDifference(const HatVoice& a, const HatVoice& b)
{
    if (a.active != b.active) return "active";
    if (!a.active) return nullptr;
    bool phases = true;
    for (int k = 0; k < 6; ++k) phases = phases && a.phase[k] == b.phase[k];
    const std::pair<const char*, bool> fields[] = {
        {"phase", phases},
        {"env, chokeEnv, chokeCoeff",
         a.env == b.env && a.chokeEnv == b.chokeEnv && a.chokeCoeff == b.chokeCoeff},
        {"attack", a.attack == b.attack},
        {"sizzleLevel", a.sizzleLevel == b.sizzleLevel},
        {"bandState", a.bandState[0] == b.bandState[0] && a.bandState[1] == b.bandState[1]},
        {"highState", a.highState[0] == b.highState[0] && a.highState[1] == b.highState[1]},
        {"noiseState", a.noiseState == b.noiseState}};
    for (const auto& f : fields)
        if (!f.second) return f.first;
    return nullptr;
}

struct Event
{
    HatHit hit;
    float velocity, choke;
};
} // namespace

// The voice runs its filters in chunks and drives two samples side by side, each the scalar
// arithmetic of its sample: the lane's output is the reference voices' to the bit, and so is the
// voices' state, with chokes, restarts, voices ending inside a block, whatever the split.
TEST(HatReference, LaneEqualsThePlainVoicesToTheBit)
{
    for (double rate : {44100.0, 48000.0, 96000.0})
        for (uint32_t seed = 1; seed <= 6; ++seed)
        {
            fastpath::Dice dice(seed * 104729u + uint32_t(rate));
            const size_t n = size_t(0.8 * rate);
            std::vector<size_t> at;
            std::vector<Event> events;
            for (size_t t = 0; t < size_t(0.6 * rate); t += size_t(dice.uniform(0.0f, 0.1f) * float(rate)))
            {
                at.push_back(t);
                events.push_back({randomHit(dice), dice.corner(0.0f, 1.0f),
                                  dice.pick(3) == 0 ? 1.0f : dice.corner(0.0f, 1.0f)});
            }

            for (const fastpath::Split& split : fastpath::splits())
            {
                HatLane lane;
                lane.prepare(rate);
                HatReferenceLane ref;
                ref.sampleRate = rate;
                std::vector<float> got(n, 0.0f), want(n, 0.0f);
                fastpath::StateWatch state;
                auto trigger = [&](size_t k)
                {
                    lane.trigger(events[k].hit, events[k].velocity, events[k].choke);
                    ref.trigger(events[k].hit, events[k].velocity, events[k].choke);
                };
                auto render = [&](size_t from, size_t m)
                {
                    lane.render(got.data() + from, int(m));
                    ref.render(want.data() + from, int(m));
                    for (int k = 0; k < 4; ++k)
                        state.check(stateDifference(lane.voices[k], ref.voices[k].v), k, from + m);
                };
                fastpath::play(n, at, split, trigger, render);
                const std::string where = std::string(split.name) + ", rate " + std::to_string(rate) +
                                          ", seed " + std::to_string(seed);
                ASSERT_GT(testsig::peak(want), 0.01) << where;
                EXPECT_EQ(fastpath::firstDifference(got, want), -1) << where;
                EXPECT_EQ(state.first, "") << where;
            }
        }
}
