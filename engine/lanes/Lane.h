#pragma once

// The five instrument lanes, in the one order that parameters, patterns, files, MIDI notes and the
// editor all share. Unscoped, so that a lane still indexes the per-lane arrays (`buffers[kMetal]`)
// and compares with the plain ints that loops and files carry.

namespace aytumbo
{

enum Lane : int
{
    kBody = 0,
    kSnare = 1,
    kMachine = 2,
    kMetal = 3,
    kHihat = 4,
};

constexpr int kNumLanes = 5;

constexpr bool isLane(int lane)
{
    return lane >= kBody && lane < kNumLanes;
}

} // namespace aytumbo
