#pragma once

// What a demanding host does next, drawn from one seeded generator: block sizes, notes,
// automation values, tempos, jumps and how often each kind of event happens. Every draw also
// goes into a digest, so two runs can show that they made the same decisions.

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace aytumbo::host
{

class HostBehaviour
{
public:
    explicit HostBehaviour(std::uint32_t seed);

    // A prepared (largest) block size, 16..8192 samples.
    int preparedBlockSize();
    // One of the rates hosts run at: 44.1, 48, 96 or 192 kHz.
    double sampleRate();
    // A block of 1..prepared samples: half of them the prepared size, the others anything down
    // to a single sample. Never
    // longer: JUCE 7.0.5's VST3 wrapper, built into the plug-in, renders into a buffer of the
    // prepared size and writes and reads past its end for a longer block.
    int blockSize(int prepared);

    // True with the chance that an event occurring `perSecond` times a second occurs in `seconds`.
    bool happens(double perSecond, double seconds);
    bool chance(double probability);
    int nextInt(int limit); // 0..limit-1

    // Adds the block's notes: note-ons and note-offs on every lane (BODY below 48, SNARE 48-59,
    // MACHINE 60-71, METAL 72-83, HIHAT 84 and up) at random offsets and channels 1..16, now and
    // then all-notes-off or all-sound-off, and rarely a burst of many. Returns the count added.
    int addNotes(juce::MidiBuffer& midi, int numSamples, double seconds);

    // A normalised automation value: often exactly 0 or 1, sometimes one no parameter should get
    // (NaN, infinities, below 0, above 1). `hostile` tells which.
    float automationValue(bool& hostile);
    // A tempo: mostly ordinary, sometimes extreme (0, negative, tiny, huge, NaN, infinite).
    double tempo();
    // A play position in quarter notes: mostly ordinary, sometimes before the start, far out or
    // not a number.
    double jumpTarget();

    std::uint64_t digest() const noexcept { return hash; }

private:
    double draw();          // 0..1, noted in the digest
    int drawInt(int limit); // 0..limit-1, noted in the digest
    void note(std::uint64_t value) noexcept;

    juce::Random random;
    std::uint64_t hash = 1469598103934665603ull; // FNV-1a offset basis
};

} // namespace aytumbo::host
