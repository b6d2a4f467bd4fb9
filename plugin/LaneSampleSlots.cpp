// Lane samples of BODY, SNARE and HIHAT: loading, publishing to the audio thread by atomic pointer
// exchange, retiring the replaced ones, their XML, the editor's queries, and the players.

#include "plugin/LaneSampleSlots.h"

#include "engine/waves/MaterialWaves.h"
#include "library/samples/LaneSampleXml.h"

#include <algorithm>

using namespace aytumbo;

namespace
{
// Per slot: the lane's source and wave parameters (literals: reads are keyed by address).
const char* const kSourceIds[kSampleSlots] = {"b_source", "s_source", "h_source"};
const char* const kWaveIds[kSampleSlots] = {"b_wave", "s_wave", "h_wave"};
constexpr int kSourceSample = 2; // the source choices: 0 synth, 1 wave, 2 sample
// A replaced sample stays allocated at least this long after its retirement.
constexpr uint32_t kRetireMs = 60000;

// Slot-based calls (installSample, writeSampleXml, readSampleXml, hasSample) check with this,
// while lane-based ones rely on sampleSlotOfLane giving a negative slot.
bool validSlot(int slot) noexcept
{
    return slot >= 0 && slot < kSampleSlots;
}
} // namespace

LaneSampleSlots::LaneSampleSlots(ProcessorLink processorLink, const VoiceHolds& voiceHolds)
    : link(std::move(processorLink)), holds(voiceHolds)
{
}

// ---- message thread ------------------------------------------------------------------------

bool LaneSampleSlots::loadLaneSample(int lane, const juce::File& file)
{
    // A negative slot means the lane has no sample slot, so nothing is read or changed.
    const int slot = sampleSlotOfLane(lane);
    if (slot < 0) return false;
    LaneSampleLoad load = loadLaneSampleFile(file);
    // A file that cannot be used returns here, before the slot or the source parameter is touched.
    if (load.sample == nullptr) return false;
    installSample(slot, std::move(load.sample), load.name);
    link.setParam(kSourceIds[slot], float(kSourceSample));
    return true;
}

void LaneSampleSlots::installSample(int slot, std::unique_ptr<LaneSample> sample, const juce::String& name)
{
    if (!validSlot(slot)) return;
    const juce::ScopedLock lock(link.contentLock);
    // A null sample empties the name too, so an emptied slot never shows the old name.
    sampleNames[slot] = sample != nullptr ? name : juce::String();
    // Bumped on every install, including an empty one, so installing the same file twice moves the
    // generation by 2 and a view still sees the change.
    ++sampleGenerations[slot];
    // From the exchange on the audio thread only starts the new sample; voices already reading
    // the old one keep it, so it is retired rather than freed.
    liveSamples[slot].publish(std::move(sample), retiredSamples, holds);
}

void LaneSampleSlots::writeSampleXml(int slot, juce::XmlElement& element)
{
    if (!validSlot(slot)) return;
    const juce::ScopedLock lock(link.contentLock);
    // owned() is the message thread's side of the slot; an empty slot adds no attributes to the
    // element.
    if (const LaneSample* owned = liveSamples[slot].owned())
        aytumbo::writeSampleXml(element, *owned, sampleNames[slot]);
}

void LaneSampleSlots::readSampleXml(int slot, const juce::XmlElement& element)
{
    if (!validSlot(slot)) return;
    juce::String name;
    // An invalid element gives a null sample, so installSample empties the slot and the name read
    // here is dropped.
    auto sample = aytumbo::readSampleXml(element, name);
    installSample(slot, std::move(sample), name);
}

bool LaneSampleSlots::hasSample(int slot)
{
    if (!validSlot(slot)) return false;
    const juce::ScopedLock lock(link.contentLock);
    return liveSamples[slot].owned() != nullptr;
}

juce::String LaneSampleSlots::laneSampleName(int lane)
{
    const int slot = sampleSlotOfLane(lane);
    if (slot < 0) return {};
    const juce::ScopedLock lock(link.contentLock);
    return sampleNames[slot];
}

uint32_t LaneSampleSlots::laneSampleGeneration(int lane)
{
    const int slot = sampleSlotOfLane(lane);
    if (slot < 0) return 0;
    const juce::ScopedLock lock(link.contentLock);
    return sampleGenerations[slot];
}

std::vector<float> LaneSampleSlots::laneSampleOverview(int lane, int n)
{
    const int slot = sampleSlotOfLane(lane);
    if (slot < 0) return {};
    const juce::ScopedLock lock(link.contentLock);
    const LaneSample* owned = liveSamples[slot].owned();
    if (owned == nullptr) return {};
    return sampleOverview(*owned, n);
}

std::vector<float> LaneSampleSlots::laneWaveFrame(int lane)
{
    const int slot = sampleSlotOfLane(lane);
    if (slot < 0) return {};
    // The parameter value is truncated, then clamped into the wave families, so an out-of-range
    // stored value still picks a frame.
    const int family = std::clamp(int(link.params.value(kWaveIds[slot])), 0, kMaterialFamilyCount - 1);
    const float* frame = materialFrame(family, 8);
    // Copies kFrameSize floats, so the caller never keeps a pointer into the shared frame.
    return {frame, frame + kFrameSize};
}

void LaneSampleSlots::freeRetiredSamples(uint32_t nowMs)
{
    const juce::ScopedLock lock(link.contentLock);
    // Only samples older than kRetireMs and held by no voice are freed; the rest stay listed for a
    // later timer call.
    freeRetired(retiredSamples, nowMs, kRetireMs, holds);
}

size_t LaneSampleSlots::retiredSampleCount()
{
    const juce::ScopedLock lock(link.contentLock);
    return retiredSamples.size();
}

// ---- any thread ----------------------------------------------------------------------------

const LaneSample* LaneSampleSlots::laneSample(int lane) noexcept
{
    const int slot = sampleSlotOfLane(lane);
    // The truncated source must equal kSourceSample exactly; a loaded sample under the synth or
    // wave source gives null.
    if (slot < 0 || int(link.params.value(kSourceIds[slot])) != kSourceSample) return nullptr;
    return liveSamples[slot].read();
}

// ---- audio thread --------------------------------------------------------------------------

void LaneSampleSlots::prepare(double rate, size_t work)
{
    for (int slot = 0; slot < kSampleSlots; ++slot)
    {
        samplePlayers[slot].prepare(rate);
        // assign replaces each buffer's contents with work zeros, whatever their earlier size.
        sampleBuffers[slot].assign(work, 0.0f);
    }
}

void LaneSampleSlots::growBuffers(int n)
{
    // resize keeps the existing samples and zero-fills only the added ones.
    for (auto& buffer : sampleBuffers) buffer.resize(size_t(n), 0.0f);
}

void LaneSampleSlots::clearBuffers(int n) noexcept
{
    // n must not exceed the size given by prepare or growBuffers, since fill_n writes n floats
    // unchecked.
    for (auto& player : sampleBuffers) std::fill_n(player.data(), n, 0.0f);
}

void LaneSampleSlots::trigger(int slot, const SampleHit& hit, float gain, double chokeSeconds) noexcept
{
    // The slot is not checked here: callers must pass 0..kSampleSlots-1.
    samplePlayers[slot].trigger(hit, gain, chokeSeconds);
}

void LaneSampleSlots::render(int from, int to) noexcept
{
    // Each player writes to - from samples at offset `from` of its own buffer, so a block can be
    // rendered in pieces between triggers.
    for (int slot = 0; slot < kSampleSlots; ++slot)
        samplePlayers[slot].render(sampleBuffers[slot].data() + from, to - from);
}

void LaneSampleSlots::resetPlayer(int lane) noexcept
{
    const int slot = sampleSlotOfLane(lane);
    // Lanes without a slot are ignored.
    if (slot >= 0) samplePlayers[slot].reset();
}

void LaneSampleSlots::resetPlayers() noexcept
{
    for (auto& player : samplePlayers) player.reset();
}

const void* LaneSampleSlots::heldSample(int slot, int voice) const noexcept
{
    const SampleVoice& v = samplePlayers[slot].voices[voice];
    // Neither index is checked; an idle voice reports null, so it holds no sample.
    return v.active ? v.hit.sample : nullptr;
}
