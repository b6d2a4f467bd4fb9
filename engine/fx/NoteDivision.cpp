/*
 * Looks up a division's name and its length in quarter-note beats in one fixed table, which both
 * accessors share.
 */
#include "engine/fx/NoteDivision.h"

#include <algorithm>

namespace aytumbo
{
namespace
{
struct Division
{
    const char* name;
    double beats;
};

const Division divisions[kNumDivisions] = {
    {"1/32", 0.125}, {"1/16T", 1.0 / 6.0}, {"1/16", 0.25}, {"1/8T", 1.0 / 3.0}, {"1/16.", 0.375},
    {"1/8", 0.5},    {"1/4T", 2.0 / 3.0},  {"1/8.", 0.75}, {"1/4", 1.0},        {"1/2", 2.0},
};

const Division& at(int index)
{
    // Out-of-range indices clamp: -3 reads "1/32" and 12 reads "1/2".
    return divisions[std::clamp(index, 0, kNumDivisions - 1)];
}
} // namespace

const char* divisionName(int index)
{
    return at(index).name;
}
double divisionBeats(int index)
{
    return at(index).beats;
}

} // namespace aytumbo
