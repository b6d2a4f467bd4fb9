#include "metal/MetalReference.h"
#include "common/FastPathCheck.h"
#include "common/Signal.h"
#include "engine/metal/MetalLane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace aytumbo;
using namespace metaltest;

namespace
{
// Knobs across their ranges (their ends included), random corner materials, at a corner or a
// random dot; sometimes a Yours material, sometimes a loaded sound fed through.
MetalHit randomHit(fastpath::Dice& dice, const MetalMaterial& yours, const std::vector<float>& sound)
{
    MetalKnobs p;
    p.mat_a = float(dice.pick(6));
    p.mat_b = float(dice.pick(6));
    p.mat_c = float(dice.pick(6));
    p.mat_d = float(dice.pick(6));
    p.tune = float(dice.pick(73) - 36);
    p.decay = dice.corner(0.03f, 6.0f);
    p.damping = dice.corner(0.0f, 1.0f);
    p.position = dice.corner(0.0f, 1.0f);
    p.brightness = dice.corner(0.0f, 1.0f);
    p.drop = dice.pick(2) == 0 ? 0.0f : dice.corner(0.0f, 24.0f);
    p.seed = float(1 + dice.pick(64));
    p.hardness = dice.corner(0.0f, 1.0f);
    p.noise = dice.corner(0.0f, 1.0f);
    p.noise_len = dice.corner(0.001f, 0.15f);
    p.rattle = dice.pick(2) == 0 ? 0.0f : dice.corner(0.0f, 1.0f);
    p.rattle_time = dice.corner(0.03f, 1.5f);
    p.source = float(dice.pick(2));
    p.through = dice.corner(0.0f, 1.0f);
    p.dry = dice.corner(0.0f, 1.0f);
    p.ring = dice.pick(2) == 0 ? 0.0f : dice.corner(0.0f, 1.0f);
    p.ring_hz = dice.corner(20.0f, 4000.0f);
    p.drive = dice.pick(3) == 0 ? 0.0f : dice.corner(0.0f, 1.0f);
    p.level = dice.corner(0.0f, 1.0f);
    const CornerWeights w = hitWeights(dice.pick(5), dice.uniform(0.0f, 1.0f), dice.uniform(0.0f, 1.0f));
    return buildMetalHit(p, w, 48 + dice.pick(48), dice.pick(2) == 0 ? &yours : nullptr, sound.data(),
                         int(sound.size()));
}

// The first field in which a lane's voice and its reference differ (null: none), to the bit; an
// idle voice's state is not compared.
const char* stateDifference(const MetalVoice& a, const MetalVoice& b)
{
    if (a.active != b.active) return "active";
    if (!a.active) return nullptr;
    bool modes = true;
    for (int k = 0; k < kMetalModes; ++k)
        modes = modes && a.resonators.y1[k] == b.resonators.y1[k] &&
                a.resonators.y2[k] == b.resonators.y2[k] && a.resonators.a1[k] == b.resonators.a1[k];
    const std::pair<const char*, bool> fields[] = {
        {"mode states", modes},
        {"modeCount", a.modeCount == b.modeCount},
        {"drop", a.drop == b.drop},
        {"sampleIndex", a.sampleIndex == b.sampleIndex},
        {"strike", a.strikeCount == b.strikeCount && a.strikeAmp == b.strikeAmp},
        {"noise burst",
         a.noiseCount == b.noiseCount && a.noiseAmp == b.noiseAmp && a.noiseState == b.noiseState},
        {"rattle", a.rattleNext == b.rattleNext && a.rattleAmp == b.rattleAmp},
        {"ringPhase", a.ringPhase == b.ringPhase},
        {"silentSamples", a.silentSamples == b.silentSamples}};
    for (const auto& f : fields)
        if (!f.second) return f.first;
    return nullptr;
}

struct Event
{
    MetalHit hit;
    float velocity;
};
} // namespace

// The voice runs four modes per vector and its output stage four samples at a time; the lane runs
// two voices' modes side by side when both render a block in one chunk. Each lane of a vector is
// the scalar arithmetic of its mode or sample and the modes are summed in mode order, so the lane
// equals the plain reference voices to the bit, output and state, whatever the split (one block
// runs single voices in chunks of 128, short calls pair them).
TEST(MetalReference, LaneEqualsThePlainVoicesToTheBit)
{
    MetalMaterial yours = makeMaterial(kMaterialPlate, 3);
    for (int j = 0; j < kMetalModes; ++j) yours.amp[j] = j % 3 == 0 ? 0.0f : 1.0f / float(j + 1);
    fastpath::forEachCase(
        15485863u,
        [&](double rate, uint32_t seed, fastpath::Dice& dice)
        {
            std::vector<float> sound(size_t(0.2 * rate));
            for (float& s : sound) s = dice.uniform(-1.0f, 1.0f);
            sound[sound.size() / 2] = NAN; // a bad sample reads as silence
            const std::vector<size_t> at = dice.noteTimes(rate, 0.6, 0.08f);
            std::vector<Event> events;
            for (size_t k = 0; k < at.size(); ++k)
                events.push_back({randomHit(dice, yours, sound), dice.corner(0.0f, 1.0f)});

            for (const fastpath::Split& split : fastpath::splits())
            {
                MetalLane lane;
                lane.prepare(rate);
                MetalReferenceLane ref;
                int pairedCalls = 0; // calls in which the lane ran two voices' modes side by side
                auto trigger = [&](size_t k)
                {
                    lane.trigger(events[k].hit, events[k].velocity);
                    ref.take() = startedMetal(events[k].hit, events[k].velocity, rate);
                };
                auto render = [&](float* got, float* want, int m)
                {
                    int pairable = 0;
                    for (const MetalVoice& v : lane.voices) pairable += v.oneChunk(m) && v.modeGroups() == 3;
                    pairedCalls += pairable >= 2;
                    lane.render(got, m);
                    ref.render(want, m);
                };
                auto check = [&](fastpath::StateWatch& state, size_t after)
                {
                    for (int k = 0; k < 6; ++k)
                        state.check(stateDifference(lane.voices[k], ref.voices[k].v), k, after);
                };
                const std::string where = fastpath::where(split, rate, seed);
                fastpath::expectAgree(
                    fastpath::lockstep(size_t(0.8 * rate), at, split, trigger, render, check), where);
                if (split.lengths.size() == 1)
                {
                    EXPECT_GT(pairedCalls, 0) << where;
                }
            }
        });
}
