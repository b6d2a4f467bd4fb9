#pragma once

// Turns a pattern and a block's beat window into MIDI note-ons and note-offs on exact samples.
// The notes are merged into the host's MIDI, so the audio callback plays them like host notes:
// lane by note number, corner by channel (channel 1 = the dot, channels 2..5 = corners A..D).

#include "seq/Pattern.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace aytumbo::seq
{

// Per lane (BODY..HIHAT): the note of a step with pitch 0, and the note range the lane answers to.
constexpr int kBaseNote[kNumLanes] = {36, 48, 60, 72, 84};
constexpr int kLowestNote[kNumLanes] = {24, 48, 60, 72, 84};
constexpr int kHighestNote[kNumLanes] = {47, 59, 71, 83, 108};

// Steps per beat of a rate index, the index clamped to 0..4: 2, 3, 4, 6, 8.
int stepsPerBeat(int rate) noexcept;

// The number of steps that loop, clamped to 1..32 so that an out-of-range length from any writer
// can never index past the 32 stored steps.
int laneLength(const LanePattern& lane) noexcept;

// Samples per beat at a tempo in BPM; the rate is floored at 1000 Hz as everywhere in the transport.
double samplesPerBeat(double sampleRate, double tempo) noexcept;

// The step of `lane` that is playing at `beat` (0..length-1, also for negative beats).
int laneStepAt(const LanePattern& lane, double beat) noexcept;

// A number in [0, 1) that depends only on lane, absolute step number and hit number, so a step
// with chance below 100 makes the same choice every time the transport passes the same absolute
// step, wherever playback started, and different choices on different loops of a short lane.
double chanceHash(int lane, int64_t step, int hit) noexcept;

// Audio thread. Adds to `out` the note-ons and note-offs of `p` that fall into the block of
// `numSamples` samples starting at `fromBeat`. A note at beat t goes to sample
// pos = floor((t - fromBeat) * samplesPerBeat + 0.001) and belongs to this block when
// 0 <= pos < numSamples. The decision is made on samples, not beats, so a note that lies exactly
// on a block boundary is written once even when the host's position for the next block differs
// from ours by rounding; the 0.001-sample allowance keeps grid notes from landing one sample early
// through rounding of (t - fromBeat) * samplesPerBeat.
//
// The whole steps scanned start one step before the block, so that a swung note-on or a note-off
// carried over from the previous block is not lost. Events at one sample keep the order in which
// they are written: lane, then step, then hit, each hit's note-on before its note-off, so a
// note-off always comes before the note-on that follows it. Into a buffer that already holds
// events, these go after the existing events of the same sample.
//
// p.swing (0..1) and p.gate (0.05..1) are clamped here, as are length, rate, ratchet, corner,
// pitch and velocity. Writes nothing for a non-finite position, a position beyond +-1e12 beats, a
// non-positive samplesPerBeat or an empty block.
void renderPatternMidi(const Pattern& p, double fromBeat, double samplesPerBeat, int numSamples,
                       juce::MidiBuffer& out) noexcept;

} // namespace aytumbo::seq
