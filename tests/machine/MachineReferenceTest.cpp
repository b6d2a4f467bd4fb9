#include "machine/MachineReference.h"
#include "MachineSupport.h"
#include "common/FastPathCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace aytumbo;
using namespace machinetest;

namespace
{
// Knobs across their ranges (their ends included), any corner materials, at a corner or a random
// dot; the bank waves, the families, and sometimes frames loaded from a file.
MachineHit randomHit(fastpath::Dice& dice, const std::vector<float>& file)
{
    MachineKnobs k;
    k.m_mat_a = float(dice.pick(21));
    k.m_mat_b = float(dice.pick(21));
    k.m_mat_c = float(dice.pick(21));
    k.m_mat_d = float(dice.pick(21));
    k.m_wave = float(dice.pick(96));
    k.m_scan = dice.pick(3) == 0 ? 0.0f : dice.corner(-1.0f, 1.0f);
    k.m_spread = dice.pick(2) == 0 ? 0.0f : dice.corner(0.0f, 1.0f);
    k.m_fold = dice.pick(2) == 0 ? 0.0f : dice.corner(0.0f, 1.0f);
    k.m_tune = float(dice.pick(73) - 36);
    k.m_attack = dice.corner(0.0f, 1.0f);
    k.m_decay = dice.corner(0.02f, 4.0f);
    k.m_tone = dice.corner(0.0f, 1.0f);
    k.m_rate = dice.corner(0.0f, 1.0f);
    k.m_sweep = dice.pick(2) == 0 ? 0.0f : dice.corner(-1.0f, 1.0f);
    k.m_level = dice.corner(0.0f, 1.0f);
    const CornerWeights w = hitWeights(dice.pick(5), dice.uniform(0.0f, 1.0f), dice.uniform(0.0f, 1.0f));
    const int fileCount = dice.pick(2) == 0 ? int(file.size()) / kFrameSize : 0;
    return buildMachineHit(k, w, 36 + dice.pick(48), dice.next() | 1u, bankWaves(), materialWaves().data(),
                           file.data(), fileCount);
}

bool sameFilter(const Svf& a, const Svf& b)
{
    return a.s1 == b.s1 && a.s2 == b.s2 && a.g == b.g && a.a == b.a;
}

// The first field in which a lane's voice and its reference differ (null: none), to the bit; an
// idle voice's state is not compared.
const char* stateDifference(const MachineVoice& a, const MachineVoice& b)
{
    if (a.active != b.active) return "active";
    if (!a.active) return nullptr;
    const std::pair<const char*, bool> fields[] = {
        {"time", a.time == b.time},
        {"env, attackPos", a.env == b.env && a.attackPos == b.attackPos},
        {"sweepFactor, controlCountdown",
         a.sweepFactor == b.sweepFactor && a.controlCountdown == b.controlCountdown},
        {"scanPos, bankPos", a.scanPos == b.scanPos && a.bankPos == b.bankPos},
        {"steam", a.steamLp == b.steamLp && sameFilter(a.steamFilter, b.steamFilter)},
        {"grind", a.grindPhase == b.grindPhase && sameFilter(a.grindFilter1, b.grindFilter1) &&
                      sameFilter(a.grindFilter2, b.grindFilter2)},
        {"pulse", a.pulsePhase == b.pulsePhase && a.clickEnv == b.clickEnv && a.clickAmp == b.clickAmp &&
                      sameFilter(a.pulseFilter, b.pulseFilter)},
        {"squeal", a.squealLfo == b.squealLfo && a.squealPhase == b.squealPhase &&
                       sameFilter(a.squealFilter, b.squealFilter)},
        {"wave", a.wavePhase == b.wavePhase && a.spreadPhaseA == b.spreadPhaseA &&
                     a.spreadPhaseB == b.spreadPhaseB && sameFilter(a.waveFilter, b.waveFilter)},
        {"noiseState", a.noiseState == b.noiseState}};
    for (const auto& f : fields)
        if (!f.second) return f.first;
    return nullptr;
}

// The textures' filters of the lane's sounding voices, which its filter bank runs side by side.
int filtersSideBySide(const MachineLane& lane)
{
    int filters = 0;
    for (const MachineVoice& v : lane.voices)
        if (v.active)
        {
            for (int t = 0; t < kMachineFromFile; ++t) filters += v.texWeight[t] > 0.0f;
            filters += v.waveNorm > 0.0;
        }
    return filters;
}

struct Event
{
    MachineHit hit;
    float velocity;
};
} // namespace

// The lane renders its voices in steps of 32 samples: control work and texture inputs voice by
// voice, then every texture's filter of every voice side by side, then each voice's sum, added in
// voice order. Each vector lane does the scalar arithmetic of its filter or sample, so without
// crusher and space the lane (both channels) equals the plain reference voices to the bit, output
// and state, with up to six voices sounding and ending inside steps, whatever the split.
TEST(MachineReference, LaneEqualsThePlainVoicesToTheBit)
{
    const std::vector<float> file = harmonicFrames({1, 3, 2, 7, 5});
    int widestBank = 0; // most filters the lane ran side by side in a call
    fastpath::forEachCase(
        32452843u,
        [&](double rate, uint32_t seed, fastpath::Dice& dice)
        {
            const std::vector<size_t> at = dice.noteTimes(rate, 0.5, 0.06f);
            std::vector<Event> events;
            for (size_t k = 0; k < at.size(); ++k)
                events.push_back({randomHit(dice, file), dice.corner(0.0f, 1.0f)});

            for (const fastpath::Split& split : fastpath::splits())
            {
                auto lane = std::make_unique<MachineLane>();
                lane->prepare(rate);
                lane->setBlockSettings(0.0f, 0.0f, 0.6f, 0.5f, 0.0f);
                MachineReferenceLane ref;
                std::vector<float> right(static_cast<size_t>(rate)); // the right channel of a call
                bool sameChannels = true;
                auto trigger = [&](size_t k)
                {
                    lane->trigger(events[k].hit, events[k].velocity);
                    ref.take() = startedMachine(events[k].hit, events[k].velocity, rate);
                };
                auto render = [&](float* got, float* want, int m)
                {
                    widestBank = std::max(widestBank, filtersSideBySide(*lane));
                    std::fill_n(right.begin(), m, 0.0f);
                    lane->render(got, right.data(), m);
                    ref.render(want, m);
                    sameChannels = sameChannels && std::equal(got, got + m, right.begin());
                };
                auto check = [&](fastpath::StateWatch& state, size_t after)
                {
                    for (int k = 0; k < 6; ++k)
                        state.check(stateDifference(lane->voices[k], ref.voices[k].v), k, after);
                };
                const std::string where = fastpath::where(split, rate, seed);
                fastpath::expectAgree(
                    fastpath::lockstep(size_t(0.7 * rate), at, split, trigger, render, check), where);
                EXPECT_TRUE(sameChannels) << where;
            }
        });
    EXPECT_GT(widestBank, 8); // some cases ran more than one block of the filter bank
}
