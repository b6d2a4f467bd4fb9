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
    fastpath::forEachCase(
        104729u,
        [&](double rate, uint32_t seed, fastpath::Dice& dice)
        {
            const std::vector<size_t> at = dice.noteTimes(rate, 0.6, 0.1f);
            std::vector<Event> events;
            for (size_t k = 0; k < at.size(); ++k)
                events.push_back({randomHit(dice), dice.corner(0.0f, 1.0f),
                                  dice.pick(3) == 0 ? 1.0f : dice.corner(0.0f, 1.0f)});

            for (const fastpath::Split& split : fastpath::splits())
            {
                HatLane lane;
                lane.prepare(rate);
                HatReferenceLane ref;
                auto trigger = [&](size_t k)
                {
                    lane.trigger(events[k].hit, events[k].velocity, events[k].choke);
                    triggerHat(ref, rate, events[k].hit, events[k].velocity, events[k].choke);
                };
                auto render = [&](float* got, float* want, int m)
                {
                    lane.render(got, m);
                    ref.render(want, m);
                };
                auto check = [&](fastpath::StateWatch& state, size_t after)
                {
                    for (int k = 0; k < 4; ++k)
                        state.check(stateDifference(lane.voices[k], ref.voices[k].v), k, after);
                };
                fastpath::expectAgree(
                    fastpath::lockstep(size_t(0.8 * rate), at, split, trigger, render, check),
                    fastpath::where(split, rate, seed));
            }
        });
}
