#pragma once

// The block-by-block transport decision: where the beat position comes from (the host's play
// head, the internal clock, or nowhere), the block's tempo, the sequencer's notes for the block
// and the lanes' current steps. Audio thread only; the processor wraps it with the parameter
// reads, the pattern refresh, the motion update and the atomic publications.

#include "seq/Pattern.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace aytumbo::seq
{

// What the host's play head reported for this block.
struct HostPosition
{
    bool playing = false;     // the host's transport runs
    bool hasPosition = false; // a position in quarter notes was given
    double ppq = 0.0;         // that position, in beats
    bool hasBpm = false;      // a tempo was given
    double bpm = 0.0;         // that tempo, in BPM
};

// Reads the play head (null when the host gives none). Audio thread.
HostPosition readHostPosition(const juce::AudioPlayHead* playHead);

// The block's inputs. bpm, swing and gate are the current values of the parameters of the same
// identifiers; clockRunning is the editor's transport switch.
struct TransportInputs
{
    HostPosition host;
    bool clockRunning = false;
    double sampleRate = 48000.0; // Hz; floored at 1000
    float bpm = 120.0f;          // "bpm", used when the host gives no usable tempo
    float swing = 0.0f;          // "swing", 0..1
    float gate = 0.5f;           // "gate", 0.05..1
};

// State carried from block to block (the processor holds one).
struct TransportState
{
    double tempo = 120.0;         // the last block's tempo in BPM, 20..999
    double freeBeats = 0.0;       // position that drives motion: the play position, or free-running
    double clockBeats = 0.0;      // internal clock position in beats
    bool clockWasRunning = false; // the last block played on the internal clock
    bool wasPlaying = false;      // the last block played (host or clock)
};

// What one block decided.
struct TransportBlock
{
    bool playing = false; // the block plays (host or internal clock)
    double beat = 0.0;    // the block's start position for the dots' motion (== state.freeBeats)
    int currentSteps[kNumLanes] = {-1, -1, -1, -1, -1}; // each lane's step at the block start; -1 stopped
};

// Audio thread, once per block of n samples, before the MIDI walk.
//
// The host's position is used when its transport plays and it gives a finite position within
// +-1e12 beats (anything else counts as not playing); its tempo is used when finite and above 1.
// Otherwise, while clockRunning is on, the internal clock plays; it starts at beat 0 in the first
// block after it was off (or after the host played). Otherwise the block is stopped.
//
// sequencerMidi is cleared. A playing block sets audioPattern's swing and gate from the inputs
// and writes the pattern's notes for the window [beat, beat + n / samples per beat) with
// renderPatternMidi; the first stopped block after playing writes one all-notes-off on MIDI
// channel 1 at sample 0. While stopped, freeBeats runs on at the current tempo so the dots keep
// moving. Every event written lies in samples 0..n-1.
TransportBlock runTransport(TransportState& state, const TransportInputs& in, Pattern& audioPattern,
                            juce::MidiBuffer& sequencerMidi, int n) noexcept;

// The same, and a playing block first takes the shared `pattern` into audioPattern with one try of
// patternLock (refreshAudioPattern); when the lock is busy it plays the previous audioPattern.
TransportBlock runTransport(TransportState& state, const TransportInputs& in, const Pattern& pattern,
                            const juce::SpinLock& patternLock, Pattern& audioPattern,
                            juce::MidiBuffer& sequencerMidi, int n) noexcept;

} // namespace aytumbo::seq
