/*
 * Turns a decoded mono recording into a LaneSample and summarises a finished one for drawing.
 * loadLaneSampleFile reads the file through readSoundFile and checks its rate. It then hands the
 * mono samples to makeLaneSample and turns each failure into a message in LaneSampleLoad.
 * sampleOverview works only on a finished sample.
 */
#include "library/samples/LaneSampleFile.h"

#include "library/files/SafeNames.h"
#include "library/samples/SoundFile.h"
#include "library/analysis/SoundSamples.h"

#include <cmath>
#include <new>

namespace aytumbo
{

int sampleSlotOfLane(int lane) noexcept
{
    switch (lane)
    {
    case kBody:
        return 0;
    case kSnare:
        return 1;
    case kHihat:
        return 2;
    default:
        return -1;
    }
}

namespace
{
// round(x * 32767) with ties to even (the default rounding mode), back to a float.
float quantise16(float x) noexcept
{
    return float(std::nearbyint(double(x) * 32767.0) / 32767.0);
}
} // namespace

std::unique_ptr<LaneSample> makeLaneSample(const std::vector<float>& mono, double rate)
{
    // Written as a negated range test, so a NaN rate, for which both comparisons are false, is
    // refused too.
    if (!(rate >= kMinLaneSampleRate && rate <= kMaxLaneSampleRate)) return nullptr;

    const auto peak = float(largestMagnitude(mono.data(), mono.size()));
    // The peak is the divisor of the normalisation below, so this floor also keeps that division
    // bounded.
    if (peak < 0.00001f) return nullptr;

    const auto n = juce::int64(mono.size());
    juce::int64 start = 0;
    while (start < n && !(std::abs(mono[size_t(start)]) >= 0.02f * peak)) ++start;
    // At 48000 Hz this keeps at most 192000 samples after the onset, or fewer when the recording
    // ends first.
    const juce::int64 end = std::min(start + juce::int64(rate * kLaneSampleKeepSeconds), n);
    if (end - start < kMinLaneSampleLength) return nullptr;

    auto sample = std::make_unique<LaneSample>();
    sample->sampleRate = rate;
    auto& s = sample->samples;
    s.reserve(size_t(end - start));
    for (juce::int64 i = start; i < end; ++i)
    {
        const float x = mono[size_t(i)];
        s.push_back(finiteOrZero(x) / peak * 0.9f);
    }

    const int size = int(s.size());
    // At 48000 Hz the fade is int(144.0) = 144 samples, capped at the sample's length.
    const int fade = std::min(int(rate * 0.003), size);
    // The last sample gets j = 0 and so is scaled by 0, which makes every sample end at exactly 0.
    for (int j = 0; j < fade; ++j) s[size_t(size - 1 - j)] *= float(j) / float(fade);
    // Quantised after the fade, so the stored values are already multiples of 1/32767 when they
    // are written out.
    for (float& x : s) x = quantise16(x);
    return sample;
}

LaneSampleLoad loadLaneSampleFile(const juce::File& file)
{
    LaneSampleLoad load;
    SoundFile sound = readSoundFile(file, kLaneSampleReadSeconds);
    if (!sound.ok)
    {
        load.error = sound.error;
        return load;
    }
    if (sound.sampleRate < kMinLaneSampleRate)
    {
        load.error = "The file's sample rate is below 8000 Hz.";
        return load;
    }
    // makeLaneSample allocates, so running out of memory becomes an error message here instead of
    // an exception.
    try
    {
        load.sample = makeLaneSample(sound.samples, sound.sampleRate);
    }
    catch (const std::bad_alloc&)
    {
        load.error = "There is not enough memory to load the file.";
        return load;
    }
    if (load.sample == nullptr)
        load.error = "The file is silent or too short.";
    else
        load.name = fileStem(file);
    return load;
}

std::vector<float> sampleOverview(const LaneSample& sample, int n)
{
    const auto m = juce::int64(sample.samples.size());
    if (n <= 0 || n > kMaxOverviewBuckets || m == 0) return {};
    std::vector<float> peaks(size_t(n), 0.0f);
    for (juce::int64 i = 0; i < m; ++i)
    {
        // The product is taken in 64 bits, and i < m keeps the bucket below n. For example, with n
        // = 4 and m = 10, samples 0 to 2 go to bucket 0, 3 and 4 to bucket 1, 5 to 7 to bucket 2,
        // and 8 and 9 to bucket 3.
        const auto bucket = size_t(juce::int64(n) * i / m);
        peaks[bucket] = std::max(peaks[bucket], std::abs(sample.samples[size_t(i)]));
    }
    return peaks;
}

} // namespace aytumbo
