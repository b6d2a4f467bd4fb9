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

// The left channel of 8 s of the default pattern with `soloId` on and the normalised `params`
// (ID=VALUE), rendered at `rate` Hz.
std::vector<float> soloRender(const hostrun::ScratchDir& scratch, const char* soloId, const char* rate,
                              const juce::StringArray& params = {})
{
    const auto out =
        scratch.file(juce::String(soloId) + "-" + params.joinIntoString("-") + "-" + rate + ".wav");
    juce::StringArray args{"render",
                           hostrun::bundle().getFullPathName(),
                           "--out",
                           out.getFullPathName(),
                           "--seconds",
                           "8",
                           "--rate",
                           rate,
                           "--play",
                           "--param",
                           juce::String(soloId) + "=1"};
    for (const auto& p : params) args.addArray({"--param", p});
    const auto result = hostrun::runHost(args);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    std::vector<float> left = hostrun::readWavLeft(out);
    EXPECT_FALSE(left.empty()) << soloId << " at " << rate;
    return left;
}

// Level: the square root of the energy below 20 kHz.
double soloLevel(const hostrun::ScratchDir& scratch, const char* soloId, const char* rate)
{
    const std::vector<float> left = soloRender(scratch, soloId, rate);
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

// MACHINE's crusher holds at a rate in Hz: over the pattern, the share of 8 to 16 kHz in what is
// heard (below 20 kHz) stays within 2 dB of its 48 kHz share at every rate (it once fell 6 dB at
// 192 kHz with the crusher at 0.5).
TEST(RateLevels, MachinesCrusherKeepsItsHighBandShareAtEveryRate)
{
    hostrun::ScratchDir scratch;
    auto share = [&scratch](const char* crush, const char* rate)
    {
        const auto left = soloRender(scratch, "m_solo", rate, {juce::String("m_crush=") + crush});
        const double hz = std::stod(rate);
        return testsig::bandEnergy(left, hz, 8000.0, 16000.0) / testsig::bandEnergy(left, hz, 0.0, 20000.0);
    };
    for (const char* crush : {"0.25", "0.5", "0.75"})
    {
        const double reference = share(crush, "48000");
        for (const char* rate : {"44100", "88200", "96000", "192000"})
            EXPECT_NEAR(10.0 * std::log10(share(crush, rate) / reference), 0.0, 2.0)
                << "crush " << crush << " at " << rate << " Hz";
    }
}

} // namespace
