// The hit records of each lane: the lane's parameters read through the value cache, the position
// the note plays at (the lane's dot, or corner c = 1..4) and a seed. Audio thread, once per note.

#include "plugin/AyTumboProcessor.h"

using namespace aytumbo;

// Returns a frame only when the source parameter's integer value is exactly 1. Any other value
// gives null, and the hit then plays without a wave frame. The wave index is clamped to
// 0..kMaterialFamilyCount - 1, so a stray value such as -3 reads family 0.
const float* AyTumboProcessor::sourceWaveFrame(const char* sourceId, const char* waveId) noexcept
{
    if (int(paramValue(sourceId)) != 1) return nullptr;
    return materialFrame(std::clamp(int(paramValue(waveId)), 0, kMaterialFamilyCount - 1), 8);
}

// BODY takes the dot at index 0. Unlike the hat, snare and machine builders, it draws no seed from
// rngState.
BodyHit AyTumboProcessor::makeBodyHit(int note, int c) noexcept
{
    BodyKnobs k;
    k.b_mat_a = paramValue("b_mat_a");
    k.b_mat_b = paramValue("b_mat_b");
    k.b_mat_c = paramValue("b_mat_c");
    k.b_mat_d = paramValue("b_mat_d");
    k.b_tune = paramValue("b_tune");
    k.b_decay = paramValue("b_decay");
    k.b_tone = paramValue("b_tone");
    k.b_fm = paramValue("b_fm");
    k.b_punch = paramValue("b_punch");
    k.b_noise = paramValue("b_noise");
    k.b_drive = paramValue("b_drive");
    k.b_level = paramValue("b_level");
    // hitWeights blends the lane's dot with corner c. The frame pointer is null unless b_source
    // selects the wave.
    return aytumbo::buildBodyHit(k, hitWeights(c, dotX[0], dotY[0]), note,
                                sourceWaveFrame("b_source", "b_wave"));
}

// HIHAT reads the dot at index 4 and draws one seed from rngState for each hit it builds.
HatHit AyTumboProcessor::makeHatHit(int note, int c) noexcept
{
    HatKnobs k;
    k.h_mat_a = paramValue("h_mat_a");
    k.h_mat_b = paramValue("h_mat_b");
    k.h_mat_c = paramValue("h_mat_c");
    k.h_mat_d = paramValue("h_mat_d");
    k.h_tune = paramValue("h_tune");
    k.h_decay = paramValue("h_decay");
    k.h_tone = paramValue("h_tone");
    k.h_metal = paramValue("h_metal");
    k.h_sizzle = paramValue("h_sizzle");
    k.h_drive = paramValue("h_drive");
    k.h_level = paramValue("h_level");
    return buildHatHit(k, hitWeights(c, dotX[4], dotY[4]), note, nextHitSeed(rngState),
                       sourceWaveFrame("h_source", "h_wave"));
}

// METAL reads the dot at index 3. Its seed comes from the "seed" parameter, not from rngState. It
// also passes the block's material and the playable Yours copy.
MetalHit AyTumboProcessor::makeMetalHit(int note, int c) noexcept
{
    MetalParams p;
    p.source = paramValue("source");
    p.mat_a = paramValue("mat_a");
    p.mat_b = paramValue("mat_b");
    p.mat_c = paramValue("mat_c");
    p.mat_d = paramValue("mat_d");
    p.tune = paramValue("tune");
    p.decay = paramValue("decay");
    p.damping = paramValue("damping");
    p.position = paramValue("position");
    p.brightness = paramValue("brightness");
    p.drop = paramValue("drop");
    p.seed = paramValue("seed");
    p.hardness = paramValue("hardness");
    p.noise = paramValue("noise");
    p.noise_len = paramValue("noise_len");
    p.rattle = paramValue("rattle");
    p.rattle_time = paramValue("rattle_time");
    p.through = paramValue("through");
    p.dry = paramValue("dry");
    p.ring = paramValue("ring");
    p.ring_hz = paramValue("ring_hz");
    p.drive = paramValue("drive");
    p.level = paramValue("level");
    // The playable copy is never changed once published and outlives any block that loaded it.
    const std::vector<float>* playable = metalYours.playable();
    // With no playable copy published, buildMetalHit receives null and a size of 0.
    return buildMetalHit(p, hitWeights(c, dotX[3], dotY[3]), note, metalYours.blockMaterial(),
                         playable != nullptr ? playable->data() : nullptr,
                         playable != nullptr ? int(playable->size()) : 0);
}

// SNARE reads the dot at index 1 and, like HIHAT, draws a seed from rngState.
SnareHit AyTumboProcessor::makeSnareHit(int note, int c) noexcept
{
    SnareKnobs k;
    k.s_mat_a = paramValue("s_mat_a");
    k.s_mat_b = paramValue("s_mat_b");
    k.s_mat_c = paramValue("s_mat_c");
    k.s_mat_d = paramValue("s_mat_d");
    k.s_tune = paramValue("s_tune");
    k.s_body = paramValue("s_body");
    k.s_body_decay = paramValue("s_body_decay");
    k.s_punch = paramValue("s_punch");
    k.s_snap = paramValue("s_snap");
    k.s_wires = paramValue("s_wires");
    k.s_length = paramValue("s_length");
    k.s_tone = paramValue("s_tone");
    k.s_buzz = paramValue("s_buzz");
    k.s_drive = paramValue("s_drive");
    k.s_level = paramValue("s_level");
    return buildSnareHit(k, hitWeights(c, dotX[1], dotY[1]), note, nextHitSeed(rngState),
                         sourceWaveFrame("s_source", "s_wave"));
}

// MACHINE reads the dot at index 2. It hands over the normalised and material wave tables, plus
// the frames loaded for this block with their count.
MachineHit AyTumboProcessor::makeMachineHit(int note, int c) noexcept
{
    MachineKnobs k;
    k.m_mat_a = paramValue("m_mat_a");
    k.m_mat_b = paramValue("m_mat_b");
    k.m_mat_c = paramValue("m_mat_c");
    k.m_mat_d = paramValue("m_mat_d");
    k.m_wave = paramValue("m_wave");
    k.m_scan = paramValue("m_scan");
    k.m_spread = paramValue("m_spread");
    k.m_fold = paramValue("m_fold");
    k.m_tune = paramValue("m_tune");
    k.m_attack = paramValue("m_attack");
    k.m_decay = paramValue("m_decay");
    k.m_tone = paramValue("m_tone");
    k.m_rate = paramValue("m_rate");
    k.m_sweep = paramValue("m_sweep");
    k.m_level = paramValue("m_level");
    // "m_wave" 95 plays the frames loaded from a file; without any it falls back to wave 94.
    return buildMachineHit(k, hitWeights(c, dotX[2], dotY[2]), note, nextHitSeed(rngState),
                           normalisedWaves.data(), materialWaves().data(), blockWave.data,
                           blockWave.count);
}

namespace
{
// The knobs a lane's sample hit reads, by sample slot (BODY, SNARE, HIHAT).
struct SampleKnobIds
{
    // Parameter id of the tuning knob; baseNote is the note the sample plays unshifted at.
    const char* tune;
    float baseNote;
    const char* length;
    float noDecayAt;
    const char* tone;
    const char* drive;
    const char* level;
};
// Rows are indexed by sample slot: 0 BODY, 1 SNARE, 2 HIHAT. BODY and HIHAT take their length from
// their decay knob, while SNARE uses s_length.
const SampleKnobIds kSampleKnobs[kSampleSlots] = {
    {"b_tune", 36.0f, "b_decay", 0.5f, "b_tone", "b_drive", "b_level"},
    {"s_tune", 48.0f, "s_length", 3.5f, "s_tone", "s_drive", "s_level"},
    {"h_tune", 84.0f, "h_decay", 2.9f, "h_tone", "h_drive", "h_level"},
};
} // namespace

SampleHit AyTumboProcessor::makeSampleHit(int lane, int note, const LaneSample* sample) noexcept
{
    // A lane with no sample slot gets a negative value here, which is clamped to 0. Such a lane
    // reads BODY's knobs, for example b_tune with base note 36.
    const int slot = std::max(sampleSlotOfLane(lane), 0);
    const SampleKnobIds& ids = kSampleKnobs[slot];
    SampleKnobs k;
    k.baseNote = ids.baseNote;
    k.tune = paramValue(ids.tune);
    k.length = paramValue(ids.length);
    k.noDecayAt = ids.noDecayAt;
    // True only for slot 0, so SNARE and HIHAT treat their length knob as absolute.
    k.relativeLength = slot == 0; // BODY's decay follows the sample's duration
    k.tone = paramValue(ids.tone);
    k.drive = paramValue(ids.drive);
    k.level = paramValue(ids.level);
    return buildSampleHit(k, note, sample);
}
