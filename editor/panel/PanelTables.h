#pragma once

// What the panel is made of, lane by lane and section by section: the parameter identifiers of the
// knob grids, corner boxes and effect sections, in the order they are laid out.

#include "plugin/LaneIds.h"

#include <initializer_list>

namespace panel
{

using IdList = std::initializer_list<const char*>;

// Each lane's knob grid in grid order; the last one is the lane's level knob.
inline const IdList laneGrids[aytumbo::kNumLanes] = {
    {"b_tune", "b_decay", "b_tone", "b_fm", "b_punch", "b_noise", "b_drive", "b_velocity", "growl", "growl_cut",
     "growl_reso", "growl_hold", "b_level"},
    {"s_tune", "s_body", "s_body_decay", "s_punch", "s_snap", "s_wires", "s_length", "s_tone", "s_buzz", "s_drive",
     "s_room", "s_room_size", "s_gate", "s_velocity", "s_level"},
    {"m_scan", "m_spread", "m_fold", "m_tune", "m_attack", "m_decay", "m_tone", "m_rate", "m_sweep", "m_crush",
     "m_velocity", "space", "space_size", "space_decay", "shimmer", "m_level"},
    {"tune", "decay", "damping", "position", "brightness", "hardness", "noise", "noise_len", "rattle",
     "rattle_time", "ring", "ring_hz", "drive", "drop", "seed", "wave", "stretch", "through", "dry", "level"},
    {"h_tune", "h_decay", "h_tone", "h_metal", "h_sizzle", "h_drive", "h_choke", "h_velocity", "h_level"},
};

inline const char* const cornerIds[aytumbo::kNumLanes][4] = {
    {"b_mat_a", "b_mat_b", "b_mat_c", "b_mat_d"}, {"s_mat_a", "s_mat_b", "s_mat_c", "s_mat_d"},
    {"m_mat_a", "m_mat_b", "m_mat_c", "m_mat_d"}, {"mat_a", "mat_b", "mat_c", "mat_d"},
    {"h_mat_a", "h_mat_b", "h_mat_c", "h_mat_d"},
};

// The MIDI keys that play each lane.
inline const char* const laneKeys[aytumbo::kNumLanes] = {"C0 - B1", "C2 - B2", "C3 - B3", "C4 - B4", "C5 up"};

struct FxSection
{
    const char* title;
    int y;
    IdList knobs;
};

// The four effects in send order, then GRIND.
inline const FxSection fxSections[] = {
    {"CHORUS", 108, {"chorus_rate", "chorus_depth", "chorus_type", "chorus_return"}},
    {"TAPE ECHO", 198, {"tape_time", "tape_feedback", "tape_tone", "tape_wow", "tape_return"}},
    {"DELAY", 288, {"delay_time", "delay_feedback", "delay_spread", "delay_return"}},
    {"REVERB", 378, {"reverb_size", "reverb_decay", "reverb_tone", "reverb_shimmer", "reverb_return"}},
    {"GRIND  (ALL LANES)", 468, {"grind", "grind_tone"}},
};

inline const char* const sendCaptions[aytumbo::kNumSendEffects] = {"CHORUS", "TAPE", "DELAY", "REVERB"};

} // namespace panel
