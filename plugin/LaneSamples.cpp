// The processor's part of the lane samples: the Wave-source query and the players' place in the
// audio callback. The samples themselves live in LaneSampleSlots.

#include "plugin/AyTumboProcessor.h"

using namespace aytumbo;

namespace
{
// Per slot: the lane's source and wave parameters (literals: reads are keyed by address).
const char* const kSourceIds[kSampleSlots] = {"b_source", "s_source", "h_source"};
const char* const kWaveIds[kSampleSlots] = {"b_wave", "s_wave", "h_wave"};
} // namespace

// ---- any thread ----------------------------------------------------------------------------

const float* AyTumboProcessor::laneWave(int lane) noexcept
{
    const int slot = sampleSlotOfLane(lane);
    return slot < 0 ? nullptr : sourceWaveFrame(kSourceIds[slot], kWaveIds[slot]);
}

// ---- audio thread --------------------------------------------------------------------------

bool AyTumboProcessor::startSampleNote(int lane, int note, float gain, int offset) noexcept
{
    const LaneSample* sample = sampleSlots.laneSample(lane);
    if (sample == nullptr) return false;
    const int slot = sampleSlotOfLane(lane);
    const SampleHit hit = makeSampleHit(lane, note, sample);
    double choke = -1.0;
    if (lane == 4)
    {
        const float amount = paramValue("h_choke");
        if (amount < 0.999f) choke = 0.001 * std::pow(300.0, double(amount));
    }
    sampleSlots.trigger(slot, hit, gain, choke);
    if (lane == 0)
    {
        const double seconds = double(sample->samples.size()) / sample->sampleRate / double(hit.pitch);
        bodyLane.noteSampleHit(offset, std::min(double(hit.length), seconds));
    }
    return true;
}

void AyTumboProcessor::addSamplePlayers(int n) noexcept
{
    const float* snare = sampleSlots.buffer(1);
    const float* hat = sampleSlots.buffer(2);
    for (int i = 0; i < n; ++i)
    {
        snareLeft[size_t(i)] += snare[i];
        snareRight[size_t(i)] += snare[i];
        hatBuffer[size_t(i)] += hat[i];
    }
}
