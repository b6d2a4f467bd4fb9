#pragma once

// The ten tempo divisions of the tape echo and the delay. Indices are clamped to 0..9.
namespace aytumbo
{

constexpr int kNumDivisions = 10;

const char* divisionName(int index); // "1/32" .. "1/2"
double divisionBeats(int index);     // length in quarter-note beats: 0.125 .. 2

} // namespace aytumbo
