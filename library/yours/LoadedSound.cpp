/*
 * Cuts an excerpt from a loaded sound, normalised and set on a 16-bit grid, and decides which
 * paths may be opened as sound files.
 */
#include "library/yours/LoadedSound.h"

#include "engine/dsp/Finite.h"
#include "library/analysis/SoundSamples.h"
#include "library/files/RegularFile.h"
#include "library/samples/SoundFileNames.h"

#include <algorithm>
#include <cmath>

namespace aytumbo
{

std::size_t excerptLimit(double rate) noexcept
{
    const double r = clampedOr(rate, 0.0, kMaxExcerptRate, 0.0);
    // clampedOr bounds the rate to 0..768000, with 0 as the fallback. For example, 44100 gives
    // floor(88200) + 2 = 88202 samples.
    return std::size_t(std::floor(2.0 * r)) + 2;
}

std::vector<float> cutExcerpt(const std::vector<float>& samples, double rate)
{
    const double peak = largestMagnitude(samples.data(), samples.size());
    if (samples.empty() || !(peak > 0.0) || !(rate >= kMinExcerptRate)) return {};

    std::size_t start = 0;
    while (!(std::fabs(finiteSample(samples[start])) > 0.05 * peak)) ++start; // the peak stops it
    const std::size_t end = std::min(samples.size(), start + excerptLimit(rate));
    // Scaling uses the window's own peak rather than the whole sound's, so the loudest kept sample
    // maps to magnitude 1.
    const double p = largestMagnitude(samples.data() + start, end - start);

    std::vector<float> excerpt(end - start);
    for (std::size_t i = start; i < end; ++i)
    {
        // Ties to even; the quotient is within -1..1, so the integer fits int16.
        const double q = std::nearbyint(finiteSample(samples[i]) / p * 32767.0);
        excerpt[i - start] = float(q) / 32767.0f;
    }
    return excerpt;
}

bool isSoundFilePath(const juce::File& file)
{
    if (!isRegularFile(file)) return false;
    // isRegularFile is checked first, so a matching extension alone never admits a FIFO or a
    // device.
    const juce::String extension = file.getFileExtension();
    for (const char* known : kSoundFileExtensions)
        if (extension.equalsIgnoreCase(known)) return true;
    return false;
}

} // namespace aytumbo
