// The hit records of each lane: the lane's parameters read through the value cache, the position
// the note plays at (the lane's dot, or corner c = 1..4) and a seed. Audio thread, once per note.

#include "plugin/AyTumboProcessor.h"

using namespace aytumbo;

const float* AyTumboProcessor::sourceWaveFrame(const char* sourceId, const char* waveId) noexcept
{
    if (int(paramValue(sourceId)) != 1) return nullptr;
    return materialFrame(std::clamp(int(paramValue(waveId)), 0, kMaterialFamilyCount - 1), 8);
}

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
    return aytumbo::buildBodyHit(k, hitWeights(c, dotX[0], dotY[0]), note,
                                sourceWaveFrame("b_source", "b_wave"));
}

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
    return buildMetalHit(p, hitWeights(c, dotX[3], dotY[3]), note, &blockYours, nullptr, 0);
}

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
    // No wave frames can be loaded from a file in this build: "m_wave" 95 falls back to 94.
    return buildMachineHit(k, hitWeights(c, dotX[2], dotY[2]), note, nextHitSeed(rngState),
                           normalisedWaves.data(), materialWaves().data(), nullptr, 0);
}

SampleHit AyTumboProcessor::makeSampleHit(int lane, int note, const LaneSample* sample) noexcept
{
    SampleHit hit;
    hit.sample = sample;
    switch (lane)
    {
    case 0:
    {
        hit.pitch = std::exp2((float(note) - 36.0f + paramValue("b_tune")) / 12.0f);
        // The sample's duration at this pitch; a decay below 0.5 shortens the note from 0.08 s
        // (decay 0) up to nearly the whole sample.
        const float seconds = float(double(sample->samples.size()) / sample->sampleRate) / hit.pitch;
        const float decay = paramValue("b_decay");
        hit.length = decay >= 0.5f ? 100.0f : (1.84f * decay + 0.08f) * seconds;
        hit.tone = paramValue("b_tone");
        hit.drive = paramValue("b_drive");
        hit.level = paramValue("b_level");
        break;
    }
    case 1:
    {
        hit.pitch = std::exp2((float(note) - 48.0f + paramValue("s_tune")) / 12.0f);
        const float length = paramValue("s_length");
        hit.length = length >= 3.5f ? 100.0f : length;
        hit.tone = paramValue("s_tone");
        hit.drive = paramValue("s_drive");
        hit.level = paramValue("s_level");
        break;
    }
    default:
    {
        hit.pitch = std::exp2((float(note) - 84.0f + paramValue("h_tune")) / 12.0f);
        const float decay = paramValue("h_decay");
        hit.length = decay >= 2.9f ? 100.0f : decay;
        hit.tone = paramValue("h_tone");
        hit.drive = paramValue("h_drive");
        hit.level = paramValue("h_level");
        break;
    }
    }
    return hit;
}
