// A lane sounds as loud at every sample rate: each lane soloed over the pattern a new instrument
// starts with, rendered through the built bundle by aytumbo-host at 44.1, 48, 88.2, 96 and 192 kHz,
// and heard below 20 kHz.

#include "common/HostRun.h"
#include "common/Signal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

// Level (the square root of the energy below 20 kHz) of the left channel of 8 s of the default
// pattern with `soloId` on, at `rate` Hz.
double soloLevel(const hostrun::ScratchDir& scratch, const char* soloId, const char* rate)
{
    const auto out = scratch.file(juce::String(soloId) + "-" + rate + ".wav");
    const auto result = hostrun::runHost({"render", hostrun::bundle().getFullPathName(), "--out",
                                          out.getFullPathName(), "--seconds", "8", "--rate", rate, "--play",
                                          "--param", juce::String(soloId) + "=1"});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const std::vector<float> left = hostrun::readWavLeft(out);
    EXPECT_FALSE(left.empty()) << soloId << " at " << rate;
    return left.empty() ? 0.0 : std::sqrt(testsig::bandEnergy(left, std::stod(rate), 0.0, 20000.0));
}

// Noise filtered in bands set in Hz (SNARE's wires and snap, MACHINE's Steam and Grind, HIHAT's
// and BODY's noise) once lost up to 2 dB at high rates; the tonal lanes never depended on the rate.
// Within 0.75 dB of 48 kHz, every lane (its limiter meets the higher sample peaks of noise at high
// rates, which the hits alone do not).
TEST(RateLevels, EachLaneSoloedSoundsWithinThreeQuartersOfADecibelOfItsLevelAt48k)
{
    hostrun::ScratchDir scratch;
    for (const char* solo : {"b_solo", "s_solo", "m_solo", "x_solo", "h_solo"})
    {
        const double reference = soloLevel(scratch, solo, "48000");
        ASSERT_GT(reference, 0.001) << solo; // the lane plays in the pattern
        for (const char* rate : {"44100", "88200", "96000", "192000"})
            EXPECT_NEAR(testsig::toDb(soloLevel(scratch, solo, rate) / reference), 0.0, 0.75)
                << solo << " at " << rate << " Hz";
    }
}

} // namespace
