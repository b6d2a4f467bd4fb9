// Lane samples of BODY, SNARE and HIHAT on the processor: loading, publishing to the audio thread
// by atomic pointer exchange, retiring the replaced ones, their XML, the editor's queries, and the
// players' part of the audio callback.

#include "library/LaneSampleXml.h"
#include "plugin/AyTumboProcessor.h"

using namespace aytumbo;

namespace
{
// Per slot: the lane's source and wave parameters (literals: reads are keyed by address).
const char* const kSourceIds[kSampleSlots] = {"b_source", "s_source", "h_source"};
const char* const kWaveIds[kSampleSlots] = {"b_wave", "s_wave", "h_wave"};
constexpr int kSourceSample = 2; // the source choices: 0 synth, 1 wave, 2 sample
// A replaced sample stays allocated at least this long after its retirement.
constexpr uint32_t kRetireMs = 60000;

bool validSlot(int slot) noexcept
{
    return slot >= 0 && slot < kSampleSlots;
}
} // namespace

// ---- message thread ------------------------------------------------------------------------

bool AyTumboProcessor::loadLaneSample(int lane, const juce::File& file)
{
    const int slot = sampleSlotOfLane(lane);
    if (slot < 0) return false;
    LaneSampleLoad load = loadLaneSampleFile(file);
    if (load.sample == nullptr) return false;
    installSample(slot, std::move(load.sample), load.name);
    setParam(kSourceIds[slot], float(kSourceSample));
    return true;
}

void AyTumboProcessor::installSample(int slot, std::unique_ptr<LaneSample> sample, const juce::String& name)
{
    if (!validSlot(slot)) return;
    const juce::ScopedLock lock(contentLock);
    // From this exchange on the audio thread only starts the new sample; voices already reading
    // the old one keep it, so it is retired rather than freed.
    liveSamples[slot].exchange(sample.get(), std::memory_order_seq_cst);
    retiredSamples.retire(std::move(ownedSamples[slot]), juce::Time::getMillisecondCounter(),
                          renderedSeconds.load(std::memory_order_acquire));
    sampleNames[slot] = sample != nullptr ? name : juce::String();
    ++sampleGenerations[slot];
    ownedSamples[slot] = std::move(sample);
}

void AyTumboProcessor::writeSampleXml(int slot, juce::XmlElement& element)
{
    if (!validSlot(slot)) return;
    const juce::ScopedLock lock(contentLock);
    if (ownedSamples[slot] != nullptr) aytumbo::writeSampleXml(element, *ownedSamples[slot], sampleNames[slot]);
}

void AyTumboProcessor::readSampleXml(int slot, const juce::XmlElement& element)
{
    if (!validSlot(slot)) return;
    juce::String name;
    auto sample = aytumbo::readSampleXml(element, name);
    installSample(slot, std::move(sample), name);
}

juce::String AyTumboProcessor::laneSampleName(int lane)
{
    const int slot = sampleSlotOfLane(lane);
    if (slot < 0) return {};
    const juce::ScopedLock lock(contentLock);
    return sampleNames[slot];
}

uint32_t AyTumboProcessor::laneSampleGeneration(int lane)
{
    const int slot = sampleSlotOfLane(lane);
    if (slot < 0) return 0;
    const juce::ScopedLock lock(contentLock);
    return sampleGenerations[slot];
}

std::vector<float> AyTumboProcessor::laneSampleOverview(int lane, int n)
{
    const int slot = sampleSlotOfLane(lane);
    if (slot < 0) return {};
    const juce::ScopedLock lock(contentLock);
    if (ownedSamples[slot] == nullptr) return {};
    return sampleOverview(*ownedSamples[slot], n);
}

std::vector<float> AyTumboProcessor::laneWaveFrame(int lane)
{
    const int slot = sampleSlotOfLane(lane);
    if (slot < 0) return {};
    const int family = std::clamp(int(paramValue(kWaveIds[slot])), 0, kMaterialFamilyCount - 1);
    const float* frame = materialFrame(family, 8);
    return {frame, frame + kFrameSize};
}

void AyTumboProcessor::freeRetiredSamples(uint32_t nowMs)
{
    // The audio thread stores the longest block before the clock, so this bound covers the
    // block that was running when a sample was retired.
    const double audioNow = renderedSeconds.load(std::memory_order_acquire);
    const double audioAge = SampleVoice::kMaxLifeSeconds + longestBlockSeconds.load(std::memory_order_acquire);
    const juce::ScopedLock lock(contentLock);
    retiredSamples.freeOlderThan(nowMs, kRetireMs, audioNow, audioAge);
}

size_t AyTumboProcessor::retiredSampleCount()
{
    const juce::ScopedLock lock(contentLock);
    return retiredSamples.size();
}

// ---- any thread ----------------------------------------------------------------------------

const float* AyTumboProcessor::laneWave(int lane) noexcept
{
    const int slot = sampleSlotOfLane(lane);
    return slot < 0 ? nullptr : sourceWaveFrame(kSourceIds[slot], kWaveIds[slot]);
}

const LaneSample* AyTumboProcessor::laneSample(int lane) noexcept
{
    const int slot = sampleSlotOfLane(lane);
    if (slot < 0 || int(paramValue(kSourceIds[slot])) != kSourceSample) return nullptr;
    return liveSamples[slot].load(std::memory_order_acquire);
}

// ---- audio thread --------------------------------------------------------------------------

bool AyTumboProcessor::startSampleNote(int lane, int note, float gain, int offset) noexcept
{
    const LaneSample* sample = laneSample(lane);
    if (sample == nullptr) return false;
    const int slot = sampleSlotOfLane(lane);
    const SampleHit hit = makeSampleHit(lane, note, sample);
    double choke = -1.0;
    if (lane == 4)
    {
        const float amount = paramValue("h_choke");
        if (amount < 0.999f) choke = 0.001 * std::pow(300.0, double(amount));
    }
    samplePlayers[slot].trigger(hit, gain, choke);
    if (lane == 0)
    {
        const double seconds = double(sample->samples.size()) / sample->sampleRate / double(hit.pitch);
        bodyLane.noteSampleHit(offset, std::min(double(hit.length), seconds));
    }
    return true;
}

void AyTumboProcessor::renderSamplePlayers(int from, int to) noexcept
{
    for (int slot = 0; slot < kSampleSlots; ++slot)
        samplePlayers[slot].render(sampleBuffers[slot].data() + from, to - from);
}

void AyTumboProcessor::addSamplePlayers(int n) noexcept
{
    const float* snare = sampleBuffers[1].data();
    const float* hat = sampleBuffers[2].data();
    for (int i = 0; i < n; ++i)
    {
        snareLeft[size_t(i)] += snare[i];
        snareRight[size_t(i)] += snare[i];
        hatBuffer[size_t(i)] += hat[i];
    }
}

void AyTumboProcessor::resetSamplePlayer(int lane) noexcept
{
    const int slot = sampleSlotOfLane(lane);
    if (slot >= 0) samplePlayers[slot].reset();
}

void AyTumboProcessor::advanceAudioClock(int n) noexcept
{
    const double seconds = double(n) / sampleRate;
    if (seconds > longestBlockSeconds.load(std::memory_order_relaxed))
        longestBlockSeconds.store(seconds, std::memory_order_release);
    renderedSeconds.store(renderedSeconds.load(std::memory_order_relaxed) + seconds, std::memory_order_release);
}
