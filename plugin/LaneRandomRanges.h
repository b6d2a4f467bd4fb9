#pragma once

// What MUTATE may move on each lane, and how far: one fixed list per lane. Parameters of a lane
// that are not listed (levels, velocity amounts, envelopes, sources and waves of the sample
// lanes, METAL's material knobs) are never randomised by it.

#include <vector>

namespace aytumbo
{

struct RandomRange
{
    const char* id; // a literal: the processor's value cache is keyed by its address
    float lo;       // bounds on the parameter's normalised value, 0 <= lo <= hi <= 1
    float hi;
};

// The lane's list, in the order MUTATE draws; the lane is clamped to 0..4.
const std::vector<RandomRange>& laneRandomRanges(int lane);

} // namespace aytumbo
