/*
 * Holds the windows MUTATE draws each lane's parameters within, one list per lane, each built once
 * as a function-local static on its first call and then handed out by reference for the rest of
 * the process. laneRandomRanges picks the list for a lane index, and randomizeLane walks it front
 * to back, so a list's order is the order in which the random draws are spent. Each entry is an
 * identifier with a low and high bound on the parameter's normalised 0 to 1 value. Stepped and
 * float parameters are clamped into that window after their draw, while ids ending in "tune"
 * ignore it and move by whole semitones instead.
 */
#include "plugin/LaneRandomRanges.h"

#include "engine/lanes/Lane.h"

#include <algorithm>

namespace aytumbo
{

namespace
{
// The motion shapes stop at 0.9 so that MUTATE never selects "Recorded", the last shape, which
// needs a drawn path. Drive, reso, room, fold and the like stop short of their harsh ends.
const std::vector<RandomRange>& bodyRanges()
{
    // BODY's window list. The "growl" ids carry no "b_" prefix yet are mutated with this lane.
    // Floors such as b_decay's 0.1 mean a jump lands at or above that normalised value: with r =
    // 0.5 it lands at 0.1 + 0.5 × 0.9 = 0.55.
    static const std::vector<RandomRange> list{{"b_mat_a", 0, 1},
                                               {"b_mat_b", 0, 1},
                                               {"b_mat_c", 0, 1},
                                               {"b_mat_d", 0, 1},
                                               {"b_x", 0, 1},
                                               {"b_y", 0, 1},
                                               {"b_tune", 0, 1},
                                               {"b_decay", 0.1f, 1},
                                               {"b_tone", 0, 1},
                                               {"b_fm", 0, 1},
                                               {"b_punch", 0, 1},
                                               {"b_noise", 0, 0.8f},
                                               {"b_drive", 0, 0.7f},
                                               {"growl", 0, 0.7f},
                                               {"growl_type", 0, 1},
                                               {"growl_cut", 0, 1},
                                               {"growl_reso", 0, 0.85f},
                                               {"growl_hold", 0, 1},
                                               {"b_motion", 0, 0.9f},
                                               {"b_motion_rate", 0, 1},
                                               {"b_motion_depth", 0, 1}};
    // The reference stays valid for the whole process, because the list is a static built once.
    return list;
}

const std::vector<RandomRange>& snareRanges()
{
    // SNARE's window list. Here the motion entries come before s_tune, unlike in BODY's list, so
    // the draws are spent in a different order. s_body, s_snap and s_wires have raised floors, so
    // a mutation never takes them to 0.
    static const std::vector<RandomRange> list{
        {"s_mat_a", 0, 1},     {"s_mat_b", 0, 1},       {"s_mat_c", 0, 1},
        {"s_mat_d", 0, 1},     {"s_x", 0, 1},           {"s_y", 0, 1},
        {"s_motion", 0, 0.9f}, {"s_motion_rate", 0, 1}, {"s_motion_depth", 0, 1},
        {"s_tune", 0, 1},      {"s_body", 0.15f, 1},    {"s_body_decay", 0, 1},
        {"s_punch", 0, 1},     {"s_snap", 0.1f, 1},     {"s_wires", 0.2f, 1},
        {"s_length", 0, 1},    {"s_tone", 0, 1},        {"s_buzz", 0, 1},
        {"s_drive", 0, 0.75f}, {"s_room", 0, 0.6f},     {"s_room_size", 0, 1},
        {"s_gate", 0, 1}};
    return list;
}

const std::vector<RandomRange>& machineRanges()
{
    // MACHINE's window list. m_wave is a choice or integer parameter, so it goes through
    // drawStep's special case: a loaded file's wave is often kept, and the file wave is never
    // drawn while no file frames are loaded. "space", "space_size", "space_decay" and "shimmer"
    // carry no lane prefix but belong here.
    static const std::vector<RandomRange> list{
        {"m_mat_a", 0, 1},      {"m_mat_b", 0, 1},       {"m_mat_c", 0, 1},       {"m_mat_d", 0, 1},
        {"m_x", 0, 1},          {"m_y", 0, 1},           {"m_wave", 0, 1},        {"m_tune", 0, 1},
        {"m_attack", 0, 0.45f}, {"m_decay", 0.1f, 0.9f}, {"m_tone", 0.15f, 1},    {"m_rate", 0, 1},
        {"m_sweep", 0, 1},      {"m_crush", 0, 0.7f},    {"m_scan", 0, 1},        {"m_spread", 0, 1},
        {"m_fold", 0, 0.8f},    {"space", 0, 0.6f},      {"space_size", 0, 1},    {"space_decay", 0, 1},
        {"shimmer", 0, 0.6f},   {"m_motion", 0, 0.9f},   {"m_motion_rate", 0, 1}, {"m_motion_depth", 0, 1}};
    return list;
}

const std::vector<RandomRange>& metalRanges()
{
    // METAL's window list, whose ids carry no prefix, as in kLaneIds. Moving "wave" or "stretch"
    // is why randomizeLane derives Yours again before applying its own mutation.
    static const std::vector<RandomRange> list{{"mat_a", 0, 1},
                                               {"mat_b", 0, 1},
                                               {"mat_c", 0, 1},
                                               {"mat_d", 0, 1},
                                               {"x", 0, 1},
                                               {"y", 0, 1},
                                               {"decay", 0.1f, 1},
                                               {"brightness", 0, 1},
                                               {"noise", 0, 0.8f},
                                               {"noise_len", 0, 1},
                                               {"rattle_time", 0, 1},
                                               {"seed", 0, 1},
                                               {"wave", 0, 1},
                                               {"stretch", 0, 1},
                                               {"x_motion", 0, 0.9f},
                                               {"x_motion_rate", 0, 1},
                                               {"x_motion_depth", 0, 1}};
    return list;
}

const std::vector<RandomRange>& hihatRanges()
{
    // HIHAT's window list. h_decay stops at 0.8 and h_tone starts at 0.2, so draws avoid those
    // extremes.
    static const std::vector<RandomRange> list{
        {"h_mat_a", 0, 1},   {"h_mat_b", 0, 1},     {"h_mat_c", 0, 1},       {"h_mat_d", 0, 1},
        {"h_x", 0, 1},       {"h_y", 0, 1},         {"h_tune", 0, 1},        {"h_decay", 0, 0.8f},
        {"h_tone", 0.2f, 1}, {"h_metal", 0, 1},     {"h_sizzle", 0, 1},      {"h_drive", 0, 0.8f},
        {"h_choke", 0, 1},   {"h_motion", 0, 0.9f}, {"h_motion_rate", 0, 1}, {"h_motion_depth", 0, 1}};
    return list;
}
} // namespace

const std::vector<RandomRange>& laneRandomRanges(int lane)
{
    // An out-of-range index is clamped to the nearest end of the lane range before the choice is
    // made, so a bad index still returns a real list rather than nothing.
    switch (std::clamp(lane, 0, kNumLanes - 1))
    {
    case kBody:
        return bodyRanges();
    case kSnare:
        return snareRanges();
    case kMachine:
        return machineRanges();
    case kMetal:
        return metalRanges();
    // Besides HIHAT, this default also catches any clamped value that the named cases do not
    // match.
    default:
        return hihatRanges();
    }
}

} // namespace aytumbo
