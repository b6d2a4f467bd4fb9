#pragma once

// Every per-lane parameter identifier the processor reads, one static table per lane. Reads by
// identifier are keyed by the address of these literals, so callers take them from here and
// never build an identifier at run time.

#include "engine/fx/FxParams.h"
#include "engine/lanes/Lane.h"

namespace aytumbo
{

struct LaneIds
{
    const char* name; // "BODY" .. "HIHAT"
    const char* x;    // the dot
    const char* y;
    const char* motion; // motion shape, rate, depth
    const char* motionRate;
    const char* motionDepth;
    const char* envAttack; // lane envelope
    const char* envDecay;
    const char* envSustain;
    const char* envRelease;
    const char* sends[kNumSendEffects]; // chorus, tape, delay, reverb
    const char* velocity;
    const char* level;
    const char* mute;
    const char* solo;
};

inline constexpr LaneIds kLaneIds[kNumLanes] = {
    {"BODY",
     "b_x",
     "b_y",
     "b_motion",
     "b_motion_rate",
     "b_motion_depth",
     "b_env_a",
     "b_env_d",
     "b_env_s",
     "b_env_r",
     {"b_send_chorus", "b_send_tape", "b_send_delay", "b_send_reverb"},
     "b_velocity",
     "b_level",
     "b_mute",
     "b_solo"},
    {"SNARE",
     "s_x",
     "s_y",
     "s_motion",
     "s_motion_rate",
     "s_motion_depth",
     "s_env_a",
     "s_env_d",
     "s_env_s",
     "s_env_r",
     {"s_send_chorus", "s_send_tape", "s_send_delay", "s_send_reverb"},
     "s_velocity",
     "s_level",
     "s_mute",
     "s_solo"},
    {"MACHINE",
     "m_x",
     "m_y",
     "m_motion",
     "m_motion_rate",
     "m_motion_depth",
     "m_env_a",
     "m_env_d",
     "m_env_s",
     "m_env_r",
     {"m_send_chorus", "m_send_tape", "m_send_delay", "m_send_reverb"},
     "m_velocity",
     "m_level",
     "m_mute",
     "m_solo"},
    {"METAL",
     "x",
     "y",
     "x_motion",
     "x_motion_rate",
     "x_motion_depth",
     "x_env_a",
     "x_env_d",
     "x_env_s",
     "x_env_r",
     {"x_send_chorus", "x_send_tape", "x_send_delay", "x_send_reverb"},
     "velocity",
     "level",
     "x_mute",
     "x_solo"},
    {"HIHAT",
     "h_x",
     "h_y",
     "h_motion",
     "h_motion_rate",
     "h_motion_depth",
     "h_env_a",
     "h_env_d",
     "h_env_s",
     "h_env_r",
     {"h_send_chorus", "h_send_tape", "h_send_delay", "h_send_reverb"},
     "h_velocity",
     "h_level",
     "h_mute",
     "h_solo"},
};

} // namespace aytumbo
