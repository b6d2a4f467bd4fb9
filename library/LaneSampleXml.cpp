/*
 * Stores a lane sample in an XML element as a name, a sample rate and its samples as 16-bit
 * little-endian PCM turned into text, and reads such an element back. Reading refuses a rate
 * outside the lane range, PCM text longer than the keep length allows, or fewer than the minimum
 * samples; it then returns null and leaves the name as it was.
 */
#include "library/LaneSampleXml.h"

#include "library/BinaryText.h"
#include "library/LaneSampleFile.h"
#include "library/NumberText.h"

#include <cmath>

namespace aytumbo
{

void writeSampleXml(juce::XmlElement& element, const LaneSample& sample, const juce::String& name)
{
    juce::MemoryBlock pcm(sample.samples.size() * 2);
    auto* bytes = static_cast<juce::uint8*>(pcm.getData());
    for (size_t i = 0; i < sample.samples.size(); ++i)
    {
        // Loaded samples are already multiples of 1/32767; the clamp keeps anything else in range.
        const double v = std::nearbyint(double(sample.samples[i]) * 32767.0);
        // A non-finite value becomes 0; the int16 cast keeps the two's-complement bits, so -1.0
        // gives -32767, stored as 0x8001.
        const auto q = juce::uint16(juce::int16(std::isfinite(v) ? std::clamp(v, -32768.0, 32767.0) : 0.0));
        bytes[2 * i] = juce::uint8(q & 0xff);
        bytes[2 * i + 1] = juce::uint8(q >> 8);
    }
    element.setAttribute("name", name);
    element.setAttribute(juce::Identifier("sr"), sample.sampleRate);
    element.setAttribute("pcm", writeBinaryText(pcm));
}

std::unique_ptr<LaneSample> readSampleXml(const juce::XmlElement& element, juce::String& name)
{
    const double sr = readDoubleAttribute(element, "sr", 0.0);
    // Written as a negated range test so that a NaN rate fails too.
    if (!(sr >= kMinLaneSampleRate && sr <= kMaxLaneSampleRate)) return nullptr;

    const auto maxBytes = 2 * size_t(juce::int64(sr * kLaneSampleKeepSeconds)) + 4;
    juce::MemoryBlock pcm;
    if (!readBinaryText(element.getStringAttribute("pcm"), maxBytes, pcm)) return nullptr;
    if (pcm.getSize() < 2 * size_t(kMinLaneSampleLength)) return nullptr;

    auto sample = std::make_unique<LaneSample>();
    sample->sampleRate = sr;
    const auto* bytes = static_cast<const juce::uint8*>(pcm.getData());
    // An odd trailing byte is dropped.
    sample->samples.resize(pcm.getSize() / 2);
    for (size_t i = 0; i < sample->samples.size(); ++i)
    {
        // 0x8000 reads back as -32768, which scales to just below -1.
        const auto q = juce::int16(juce::uint16(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
        sample->samples[i] = float(q) / 32767.0f;
    }
    name = element.getStringAttribute("name");
    return sample;
}

} // namespace aytumbo
