#pragma once

// Motion of a lane's dot: a pure function of the beat position, so motion is locked to the host's
// bars while it plays and runs freely at the current tempo while stopped. The dot's parameters
// never move; the moved dot is what the hit builders read for notes played at the dot.

#include "seq/MotionPath.h"

#include <cstdint>

namespace aytumbo::seq
{

// Values of the "*_motion" choice.
enum MotionShape : int
{
    kMotionOff = 0,
    kMotionCircle,
    kMotionFigure8,
    kMotionLeftRight,
    kMotionUpDown,
    kMotionDiagonalAD,
    kMotionDiagonalBC,
    kMotionSquare,
    kMotionLissajous,
    kMotionSpiral,
    kMotionRandom,
    kMotionRecorded,
};

// Length of one cycle in beats for a "*_motion_rate" index ("4 bars" .. "1/8"), clamped to 0..5:
// 16, 8, 4, 2, 1, 0.5.
double motionCycleBeats(int rate) noexcept;

// The Random shape's point for a lane, a cycle number and an axis (0 = x, 1 = y), in -1..1.
// Depends on nothing else, so the path repeats whenever the same bars play again.
float motionRandom(int lane, uint32_t cycle, int axis) noexcept;

// One lane's motion parameters (raw values): x and y are "*_x"/"*_y" ("x"/"y" for METAL), the
// other three "*_motion", "*_motion_rate" and "*_motion_depth".
struct MotionKnobs
{
    float x = 0.0f;            // 0..1
    float y = 0.0f;            // 0..1
    float motion = 0.0f;       // choice index 0..11 (MotionShape)
    float motion_rate = 2.0f;  // choice index 0..5
    float motion_depth = 0.5f; // 0..1
};

struct DotPosition
{
    float x = 0.0f, y = 0.0f; // 0..1, always finite
    bool active = false;      // the shape moves the dot (Recorded only with a path)
};

// The lane's dot at `beats`. `path` is the lane's recorded path, or null when it has none. At
// depth 1 the geometric shapes swing the dot by up to half the pad around its parameter position
// and Recorded follows the path exactly. The result is clamped to the pad; a non-finite result
// (a bad path point or parameter) falls back to the parameter position. Audio thread.
DotPosition moveDot(int lane, const MotionKnobs& knobs, double beats, const MotionPath* path) noexcept;
DotPosition moveDot(int lane, const MotionKnobs& knobs, double beats, const AtomicPath* path) noexcept;

} // namespace aytumbo::seq
