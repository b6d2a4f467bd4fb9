#pragma once

// Balances a kit's lane levels by measurement.

#include "KitBuild.h"

namespace factory
{

// A lane is clearly audible when its loudest 50 ms window is at most this far under the
// loudest lane's (the default kit spreads its lanes over 17.4 dB). HIHAT gets 2 dB more: its
// energy sits where the ear is most sensitive.
constexpr double kAudibleSpreadDb = 16.0;
constexpr double kHihatExtraSpreadDb = 2.0;
// Each lane on its own stays under the master limiter's threshold (0.89): no lane is squeezed
// or clipped before the master stage.
constexpr double kLanePeakCeiling = 0.85;
// How near the kit's RMS keeps to the default kit's.
constexpr double kLoudnessToleranceDb = 2.0;

// Raises quiet lanes and scales all five levels until every lane is clearly audible and the
// mix sits near targetDb, with no lane reaching the master limiter, for at most a few rounds.
LaneLevels balanceLevels(const KitDesign& kit, LaneLevels levels, double targetDb, double beats);

// The beats one render covers: a whole loop of the kit's longest lane, at least eight.
double renderBeats(const KitDesign& kit);

} // namespace factory
