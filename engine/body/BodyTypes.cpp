#include "engine/body/BodyTypes.h"

#include <algorithm>

namespace aytumbo
{

namespace
{
// clang-format off
constexpr BodyFrequencySet kFrequencySets[kBodyTypeCount] = {
    //  freq  op3   mode noiseHz noiseQ factor nLevel hpHz  level clapN clapSpacing
    {   48.0, 2.0,  0,   2600.0, 0.8,   0.06,  1.6,   20.0, 1.1,  0.0,  0.0   }, // Kick
    {  176.0, 1.6,  1,   1700.0, 0.7,   0.8,   1.3,   90.0, 0.9,  0.0,  0.0   }, // Snare
    {   95.0, 2.0,  0,   1800.0, 0.8,   0.12,  1.4,   30.0, 1.0,  0.0,  0.0   }, // Low Tom
    {  142.0, 2.0,  0,   2100.0, 0.8,   0.12,  1.4,   40.0, 0.95, 0.0,  0.0   }, // Mid Tom
    {  190.0, 2.0,  0,   2500.0, 0.8,   0.12,  1.4,   50.0, 0.9,  0.0,  0.0   }, // High Tom
    {  900.0, 2.76, 0,   3200.0, 1.2,   0.5,   1.4,  400.0, 0.5,  0.0,  0.0   }, // Rim
    {  640.0, 1.33, 0,   1500.0, 0.8,   1.0,   3.6,  300.0, 0.7,  3.0,  0.011 }, // Clap
};

constexpr BodyToneSet kToneSets[kBodyTypeCount] = {
    // alg pDepth pTime  op2   fmDepth fmDecay fb    fold  nMix  decay drive
    {  0,  34.0,  0.04,  1.0,  0.3,    0.03,   0.15, 0.0,  0.25, 0.5,  0.3  }, // Kick
    {  1,  10.0,  0.02,  2.37, 0.45,   0.08,   0.25, 0.08, 0.55, 0.22, 0.25 }, // Snare
    {  0,  14.0,  0.05,  1.0,  0.25,   0.05,   0.1,  0.0,  0.15, 0.45, 0.2  }, // Low Tom
    {  0,  13.0,  0.045, 1.0,  0.25,   0.05,   0.1,  0.0,  0.15, 0.38, 0.2  }, // Mid Tom
    {  0,  12.0,  0.04,  1.0,  0.25,   0.05,   0.1,  0.0,  0.15, 0.32, 0.2  }, // High Tom
    {  1,  5.0,   0.004, 1.58, 0.55,   0.015,  0.2,  0.1,  0.3,  0.05, 0.3  }, // Rim
    {  1,  0.0,   0.01,  1.91, 0.35,   0.02,   0.35, 0.1,  0.8,  0.18, 0.3  }, // Clap
};
// clang-format on

int clampType(int type) noexcept
{
    return std::clamp(type, 0, kBodyTypeCount - 1);
}
} // namespace

const BodyFrequencySet& bodyFrequencySet(int type) noexcept
{
    return kFrequencySets[clampType(type)];
}
const BodyToneSet& bodyToneSet(int type) noexcept
{
    return kToneSets[clampType(type)];
}

} // namespace aytumbo
