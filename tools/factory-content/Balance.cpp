/*
 * Sizes a kit's render from its longest lane, then tunes its five lane levels by measurement. Each
 * round renders the kit through kitState and measureKit, raises lanes that sit too far under the
 * loudest, lowers lanes whose peaks pass the ceiling, and moves all lanes toward the target
 * loudness.
 */
#include "Balance.h"

#include "Measure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace factory
{

namespace
{
constexpr double kStepsPerBeat[5] = {2, 3, 4, 6, 8};

float scaled(float level, double db)
{
    return float(std::clamp(double(level) * std::pow(10.0, db / 20.0), 0.02, 1.0));
}
} // namespace

double renderBeats(const KitDesign& kit)
{
    double beats = 8;
    for (int lane = 0; lane < 5; ++lane)
        beats = std::max(beats, double(std::strlen(kit.steps[lane])) / kStepsPerBeat[kit.rates[lane]]);
    return beats;
}

LaneLevels balanceLevels(const KitDesign& kit, LaneLevels levels, double targetDb, double beats)
{
    for (int round = 0; round < 10; ++round)
    {
        const auto m = measureKit(kitState(kit, levels), beats);
        double loudest = -200;
        for (const auto& lane : m.lanes) loudest = std::max(loudest, lane.windowDb);
        bool changed = false;
        std::array<double, 5> gainDb{};
        for (size_t lane = 0; lane < 5; ++lane)
        {
            // Quiet lanes come up; a lane whose own peaks would reach the master limiter goes down.
            const double spread = kAudibleSpreadDb + (lane == aytumbo::kHihat ? kHihatExtraSpreadDb : 0.0);
            // With the loudest lane at -10 dB and a spread of 16, a lane at -30 dB gets -10 - 16 +
            // 1 + 30 = 5 dB.
            const double deficit = loudest - spread + 1.0 - m.lanes[lane].windowDb;
            if (deficit > 0) gainDb[lane] += deficit;
            if (m.lanes[lane].peak > kLanePeakCeiling)
                gainDb[lane] += 20.0 * std::log10(kLanePeakCeiling * 0.95 / m.lanes[lane].peak);
        }
        // The mix correction is capped at 6 dB a round. It is added to every lane only when it
        // passes the tolerance.
        const double mixDb = std::clamp(targetDb - m.mix.rmsDb, -6.0, 6.0);
        const bool mixOff = std::abs(mixDb) > kLoudnessToleranceDb;
        double highest = 0;
        for (size_t lane = 0; lane < 5; ++lane)
        {
            changed = changed || gainDb[lane] != 0.0;
            const double db = gainDb[lane] + (mixOff ? mixDb : 0.0);
            levels[lane] = float(double(levels[lane]) * std::pow(10.0, db / 20.0));
            highest = std::max(highest, double(levels[lane]));
        }
        // The levels keep their ratios when the loudest would pass 1.
        for (auto& level : levels) level = scaled(level, highest > 1.0 ? -20.0 * std::log10(highest) : 0.0);
        // The loop stops once a round changes no lane and the mix is within tolerance, or else
        // after ten rounds.
        if (!changed && !mixOff) break;
    }
    return levels;
}

} // namespace factory
