#include "seq/Transport.h"

#include "seq/StepScheduler.h"

#include <algorithm>
#include <cmath>

namespace aytumbo::seq
{

namespace
{
// Same bound as the scheduler's: whole step numbers stay far inside int64.
constexpr double kMaxBeat = 1e12;
} // namespace

HostPosition readHostPosition(const juce::AudioPlayHead* playHead)
{
    HostPosition h;
    if (playHead == nullptr) return h;
    const auto info = playHead->getPosition();
    if (!info.hasValue()) return h;
    h.playing = info->getIsPlaying();
    if (const auto ppq = info->getPpqPosition())
    {
        h.hasPosition = true;
        h.ppq = *ppq;
    }
    if (const auto bpm = info->getBpm())
    {
        h.hasBpm = true;
        h.bpm = *bpm;
    }
    return h;
}

namespace
{
// `shared` and `lock` are both null or both set: a playing block first tries once to refresh
// audioPattern from the shared pattern.
TransportBlock run(TransportState& state, const TransportInputs& in, const Pattern* shared,
                   const juce::SpinLock* lock, Pattern& audioPattern, juce::MidiBuffer& sequencerMidi,
                   int n) noexcept
{
    if (n < 0) n = 0;
    TransportBlock block;

    double bpm = in.bpm;
    double beat = 0.0;
    bool plays = false;
    bool onClock = false;

    const HostPosition& host = in.host;
    if (host.playing && host.hasPosition && std::fabs(host.ppq) < kMaxBeat) // fabs(NaN) < x is false
    {
        beat = host.ppq;
        // A tempo of 1 or less (or none) is a host's placeholder, not a tempo to play at.
        if (host.hasBpm && host.bpm > 1.0 && std::isfinite(host.bpm)) bpm = host.bpm;
        state.clockWasRunning = false;
        plays = true;
    }
    else if (in.clockRunning)
    {
        if (!state.clockWasRunning) state.clockBeats = 0.0;
        state.clockWasRunning = true;
        beat = state.clockBeats;
        plays = true;
        onClock = true;
    }
    else
    {
        state.clockWasRunning = false;
    }

    if (std::isnan(bpm)) bpm = 120.0;
    state.tempo = std::clamp(bpm, 20.0, 999.0);
    const double spb = samplesPerBeat(in.sampleRate, state.tempo);
    sequencerMidi.clear();

    if (plays)
    {
        state.freeBeats = beat;
        state.wasPlaying = true;
        const double end = beat + n / spb;

        if (shared != nullptr) refreshAudioPattern(*shared, *lock, audioPattern);
        audioPattern.swing = in.swing;
        audioPattern.gate = in.gate;
        renderPatternMidi(audioPattern, beat, spb, n, sequencerMidi);

        for (int l = 0; l < kNumLanes; ++l) block.currentSteps[l] = laneStepAt(audioPattern.lanes[l], beat);
        if (onClock) state.clockBeats = end;
    }
    else
    {
        state.freeBeats += n / spb;
        // Keeps the free-running position exact enough and finite for any session length.
        if (!(std::fabs(state.freeBeats) < kMaxBeat)) state.freeBeats = 0.0;
        // An empty block has no sample 0 to carry the message: the next block sends it.
        if (state.wasPlaying && n > 0)
        {
            // Releases every lane's envelope; the audio callback fans it out to all five lanes.
            const juce::uint8 allNotesOff[3] = {0xB0, 123, 0};
            sequencerMidi.addEvent(allNotesOff, 3, 0);
            state.wasPlaying = false;
        }
    }

    block.playing = plays;
    block.beat = state.freeBeats;
    return block;
}

} // namespace

TransportBlock runTransport(TransportState& state, const TransportInputs& in, Pattern& audioPattern,
                            juce::MidiBuffer& sequencerMidi, int n) noexcept
{
    return run(state, in, nullptr, nullptr, audioPattern, sequencerMidi, n);
}

TransportBlock runTransport(TransportState& state, const TransportInputs& in, const Pattern& pattern,
                            const juce::SpinLock& patternLock, Pattern& audioPattern,
                            juce::MidiBuffer& sequencerMidi, int n) noexcept
{
    return run(state, in, &pattern, &patternLock, audioPattern, sequencerMidi, n);
}

} // namespace aytumbo::seq
