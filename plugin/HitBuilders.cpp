// The hit records of each lane: the lane's parameters read through the value cache, the position
// the note plays at (the lane's dot, or corner c = 1..4) and a seed. Audio thread, once per note.

#include "plugin/AyTumboProcessor.h"

using namespace aytumbo;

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
    return aytumbo::makeBodyHit(k, hitWeights(c, dotX[0], dotY[0]), note, nullptr);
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
    return blendHatHit(k, hitWeights(c, dotX[4], dotY[4]), note, nextHitSeed(rngState), nullptr);
}
