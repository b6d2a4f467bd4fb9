#include "seq/StepScheduler.h"

#include "engine/dsp/SampleRate.h"

#include <algorithm>
#include <cmath>

namespace aytumbo::seq
{

namespace
{
constexpr int kStepsPerBeat[kNumRates] = {2, 3, 4, 6, 8};

// Added to a note's sample position before flooring: (t - from) * spb of a note exactly on a
// sample comes out a few ulps low about half of the time, which would move it one sample early.
constexpr double kSampleAllowance = 0.001;

// Positions beyond this many beats (1900 years at 999 BPM) are refused: whole step numbers must
// stay far inside int64.
constexpr double kMaxBeat = 1e12;

int64_t wrapIndex(int64_t i, int64_t len) noexcept
{
    return ((i % len) + len) % len;
}

void addNote(juce::MidiBuffer& out, bool on, int channel, int note, int velocity, int pos) noexcept
{
    const juce::uint8 data[3] = {juce::uint8((on ? 0x90 : 0x80) | (channel - 1)), juce::uint8(note),
                                 juce::uint8(velocity)};
    out.addEvent(data, 3, pos);
}

// Clamps to lo..hi; NaN becomes lo.
double clampFinite(double v, double lo, double hi) noexcept
{
    return v >= lo ? (v <= hi ? v : hi) : lo;
}
} // namespace

int stepsPerBeat(int rate) noexcept
{
    return kStepsPerBeat[std::clamp(rate, 0, kNumRates - 1)];
}

int laneLength(const LanePattern& lane) noexcept
{
    return std::clamp(int(lane.length), 1, kMaxSteps);
}

double samplesPerBeat(double sampleRate, double tempo) noexcept
{
    return validRate(sampleRate) * 60.0 / tempo;
}

int laneStepAt(const LanePattern& lane, double beat) noexcept
{
    if (!(std::fabs(beat) < kMaxBeat)) return 0;
    const auto step = int64_t(std::floor(beat * stepsPerBeat(lane.rate)));
    return int(wrapIndex(step, laneLength(lane)));
}

double chanceHash(int lane, int64_t step, int hit) noexcept
{
    // k is formed in 32 bits (wrapping) and widened with its sign, then mixed with the step number
    // and put through the 64-bit finaliser of MurmurHash3.
    const auto k = int32_t(uint32_t(hit) + 8u * uint32_t(lane));
    uint64_t x =
        ((uint64_t(int64_t(k)) + 1u) * 0xC2B2AE3D27D4EB4FULL) ^ (uint64_t(step) * 0x9E3779B97F4A7C15ULL);
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDULL;
    x ^= x >> 33;
    x *= 0xC4CEB9FE1A85EC53ULL;
    x ^= x >> 33;
    return double(x >> 11) * (1.0 / 9007199254740992.0); // 2^-53
}

void renderPatternMidi(const Pattern& p, double fromBeat, double spb, int numSamples,
                       juce::MidiBuffer& out) noexcept
{
    if (numSamples <= 0 || !(spb > 0.0) || !std::isfinite(spb) || !(std::fabs(fromBeat) < kMaxBeat)) return;

    const double toBeat = fromBeat + numSamples / spb;
    const double swing = clampFinite(p.swing, 0.0, 1.0);
    const double gate = clampFinite(p.gate, 0.05, 1.0);

    // Sample of a note at `beat` relative to the block start; -1 when it is not in this block.
    auto blockSample = [&](double beat) noexcept -> int
    {
        const double pos = std::floor((beat - fromBeat) * spb + kSampleAllowance);
        return (pos >= 0.0 && pos < double(numSamples)) ? int(pos) : -1;
    };

    for (int lane = 0; lane < kNumLanes; ++lane)
    {
        const LanePattern& lp = p.lanes[lane];
        const int len = laneLength(lp);
        const int s = stepsPerBeat(lp.rate);
        const bool swingable = s % 2 == 0; // every rate but the eighth-note triplet

        // One step early for carried note-offs and swung note-ons; one step late because the
        // sample allowance can take a note-on that starts a hair after toBeat.
        const auto first = int64_t(std::floor(fromBeat * s)) - 1;
        const auto last = int64_t(std::floor(toBeat * s)) + 1;

        // The step's index in the lane, moved on with i (wrapped by division for the first step only).
        int64_t index = wrapIndex(first, len) - 1;
        for (int64_t i = first; i <= last; ++i)
        {
            index = index + 1 == len ? 0 : index + 1;
            // Every note-on and note-off of step i lies at or after the step's start, and the
            // sample position never falls as the beat grows: once the start is past the block,
            // so is everything this step and the later ones write.
            if (!(std::floor((double(i) / s - fromBeat) * spb + kSampleAllowance) < double(numSamples)))
                break;

            const Step& st = lp.steps[index];
            if (st.on == 0) continue;

            const int r = std::clamp(int(st.ratchet), 1, 4); // 0 plays one hit, above 4 plays four
            const double hitSteps = 1.0 / r;
            const double start = double(i) + ((swingable && (i & 1) != 0) ? swing * 0.5 : 0.0); // in steps

            const int channel = std::min(int(st.corner), 4) + 1;
            const int note =
                std::clamp(kBaseNote[lane] + int(st.pitch), kLowestNote[lane], kHighestNote[lane]);
            const int velocity = std::clamp(int(st.velocity), 1, 127);

            for (int j = 0; j < r; ++j)
            {
                const double onSteps = start + j * hitSteps;
                const int onPos = blockSample(onSteps / s);
                if (onPos >= 0 && (st.chance >= 100 || double(st.chance) > 100.0 * chanceHash(lane, i, j)))
                    addNote(out, true, channel, note, velocity, onPos);

                // Written even when the chance test skipped the note-on: a stray note-off is
                // harmless, a missing one would hold the lane's envelope open.
                const int offPos = blockSample((onSteps + gate * hitSteps) / s);
                if (offPos >= 0) addNote(out, false, channel, note, 0, offPos);
            }
        }
    }
}

} // namespace aytumbo::seq
