/*
 * Packs mono float samples as signed 16-bit little-endian PCM inside binary text, and unpacks them
 * back to floats.
 */
#include "library/yours/Pcm16Text.h"

#include "engine/dsp/Finite.h"
#include "library/state/BinaryText.h"

#include <algorithm>
#include <cmath>

namespace aytumbo
{

juce::String writePcm16Text(const float* samples, std::size_t count)
{
    juce::MemoryBlock pcm(count * 2);
    auto* bytes = static_cast<juce::uint8*>(pcm.getData());
    for (std::size_t i = 0; i < count; ++i)
    {
        // std::nearbyint rounds ties to even in the default rounding mode.
        const double v = std::nearbyint(double(samples[i]) * 32767.0);
        // clampedOr bounds the rounded value to the int16 range, with 0 as the fallback. For
        // example, 1.5 gives 49150.5, which rounds to 49150 and is stored as 32767.
        const auto q = juce::uint16(juce::int16(clampedOr(v, -32768.0, 32767.0, 0.0)));
        bytes[2 * i] = juce::uint8(q & 0xff);
        bytes[2 * i + 1] = juce::uint8(q >> 8);
    }
    return writeBinaryText(pcm);
}

bool readPcm16Text(const juce::String& text, std::size_t minBytes, std::size_t maxBytes, std::vector<float>& out)
{
    juce::MemoryBlock pcm;
    // A size of minBytes or less fails, so with minBytes 3 at least two samples are needed.
    if (!readBinaryText(text, maxBytes, pcm) || pcm.getSize() <= minBytes) return false;
    const auto* bytes = static_cast<const juce::uint8*>(pcm.getData());
    std::vector<float> samples(pcm.getSize() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
    {
        const auto q = juce::int16(juce::uint16(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
        // -32768 reads back just below -1 (about -1.00003), the only value outside -1..1.
        samples[i] = float(q) / 32767.0f;
    }
    out = std::move(samples);
    return true;
}

} // namespace aytumbo
