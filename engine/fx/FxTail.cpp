#include "engine/fx/FxTail.h"

#include "engine/dsp/Dsp.h"
#include "engine/fx/NoteDivision.h"
#include "engine/reverb/Reverb.h"
#include "engine/fx/TapeEcho.h"

#include <algorithm>
#include <cmath>

namespace aytumbo
{

namespace
{
constexpr double kLn100dB = -11.512925464970229; // ln(0.00001)
constexpr float kSnareRoomDecay = 0.55f;
} // namespace

double echoTailSeconds(double seconds, double gain) noexcept
{
    if (!(gain > 0.01)) return seconds;
    return kLn100dB * seconds / std::log(std::min(0.99, gain));
}

double fxTailSeconds(const FxParams& p, float space, float spaceDecay, float sRoom) noexcept
{
    const double spb = 60.0 / fxTempo(p.bpm);

    // The right delay line is the longer one: spread stretches its echoes by up to 1.5.
    const double delaySeconds =
        divisionBeats(p.delayTime) * spb * (1.0 + 0.5 * clampUnit(double(p.delaySpread)));
    const double delay = echoTailSeconds(delaySeconds, 0.9 * clampUnit(double(p.delayFeedback)));

    // Quiet repeats pass the tape's saturator at its small-signal gain, so they fall more slowly
    // than the feedback curve alone says.
    const double tapeGain = feedbackCurve(p.tapeFeedback) * tapeSmallSignalGain();
    const double tape = echoTailSeconds(tapeEchoSeconds(p.tapeTime, p.bpm), tapeGain);

    const double reverb = 2.0 * double(reverbTime(p.reverbDecay));
    const double spaceTail = 0.6f * space > 0.0f ? 2.0 * double(reverbTime(spaceDecay)) : 0.0;
    const double room = sRoom > 0.0f ? 2.0 * double(reverbTime(kSnareRoomDecay)) : 0.0;

    const double longest = std::max({4.0, delay, tape, reverb, spaceTail, room});
    return std::clamp(longest + 2.0, 6.0, 120.0);
}

} // namespace aytumbo
