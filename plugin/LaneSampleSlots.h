#pragma once

#include "engine/sample/SamplePlayer.h"
#include "library/samples/LaneSampleFile.h"
#include "plugin/ProcessorLink.h"
#include "plugin/PublishedObject.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

// The samples BODY, SNARE and HIHAT may play instead of their synth (slots 0..2, see
// sampleSlotOfLane), and the players that play them. Lanes are 0..4; a lane or slot without a
// sample slot does nothing and gives false, empty or null.
//
// Threads: the message thread (or a host thread for a state load) loads, installs, stores and
// queries samples under the processor's content lock; the audio thread reads a slot's sample only
// through liveSamples (PublishedObject) and alone owns the players and their buffers. A replaced
// sample is retired, and the timer frees it a minute later once no voice holds it (VoiceHolds).
class LaneSampleSlots
{
public:
    LaneSampleSlots(ProcessorLink link, const VoiceHolds& holds);

    // ---- message thread (or a host thread for a state load)
    // Reads, cleans up and installs a WAV, AIFF or FLAC file, then sets the lane's source to
    // Sample in one change gesture. False, with nothing changed, when it cannot be used.
    bool loadLaneSample(int lane, const juce::File& file);
    // Publishes `sample` (or none) for the slot; the one it replaces is retired, not freed.
    void installSample(int slot, std::unique_ptr<aytumbo::LaneSample> sample, const juce::String& name);
    // The slot's sample as "name", "sr" and "pcm" on `element` (a preset's SAMPLE, a state's
    // LANE); nothing when the slot is empty.
    void writeSampleXml(int slot, juce::XmlElement& element);
    // Installs the sample `element` describes, or empties the slot when it is not valid.
    void readSampleXml(int slot, const juce::XmlElement& element);
    bool hasSample(int slot);
    juce::String laneSampleName(int lane);
    // Counts the samples the lane's slot has been given (or emptied of): a new sample under the
    // same name still changes it, so a view can tell that what it shows is stale. 0 for a lane
    // without a slot.
    uint32_t laneSampleGeneration(int lane);
    // n bucket peaks of the lane's sample; empty without one or for n <= 0.
    std::vector<float> laneSampleOverview(int lane, int n);
    // A copy of the 128 samples the lane's Wave source plays, whatever its source.
    std::vector<float> laneWaveFrame(int lane);
    // Frees the retired samples that are old enough at `nowMs` (JUCE's millisecond counter): a
    // minute after their retirement, once no voice holds them, whether or not audio renders. The
    // timer calls it with the current time.
    void freeRetiredSamples(uint32_t nowMs);
    size_t retiredSampleCount();

    // ---- any thread
    // The slot's live sample when the lane's source is Sample, else null.
    const aytumbo::LaneSample* laneSample(int lane) noexcept;

    // ---- audio thread (prepare: a host thread while processing is stopped)
    // The players at `rate` (Hz), their buffers `work` zeros long.
    void prepare(double rate, size_t work);
    // A block longer than any prepared size: the buffers grow (the one allowed allocation).
    void growBuffers(int n);
    void clearBuffers(int n) noexcept;
    void trigger(int slot, const aytumbo::SampleHit& hit, float gain, double chokeSeconds) noexcept;
    void render(int from, int to) noexcept; // the players into their buffers, samples from..to-1
    void resetPlayer(int lane) noexcept;
    // Every voice of every player idle (releaseResources, while no block runs).
    void resetPlayers() noexcept;
    // The sample voice `voice` (0..7) of the slot's player reads, or null when it is idle.
    const void* heldSample(int slot, int voice) const noexcept;
    const float* buffer(int slot) const noexcept { return sampleBuffers[slot].data(); }

private:
    ProcessorLink link;
    const VoiceHolds& holds;

    // Audio thread only.
    aytumbo::SamplePlayer samplePlayers[aytumbo::kSampleSlots];
    std::vector<float> sampleBuffers[aytumbo::kSampleSlots];

    // liveSamples is all the audio thread sees of a slot, and its owned() side the slot's owner;
    // the rest is the message thread's. All but the audio thread's reads under the content lock.
    PublishedObject<aytumbo::LaneSample> liveSamples[aytumbo::kSampleSlots];
    juce::String sampleNames[aytumbo::kSampleSlots];
    uint32_t sampleGenerations[aytumbo::kSampleSlots] = {};
    RetiredList<aytumbo::LaneSample> retiredSamples;
};
