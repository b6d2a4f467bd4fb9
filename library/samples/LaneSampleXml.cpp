/*
 * Stores a LaneSample as attributes of an XML element and rebuilds it. It checks the rate first,
 * then decodes the pcm text within byte bounds derived from that rate.
 */
#include "library/samples/LaneSampleXml.h"

#include "library/samples/LaneSampleFile.h"
#include "library/state/NumberText.h"
#include "library/yours/Pcm16Text.h"
#include "library/files/SafeNames.h"

namespace aytumbo
{

void writeSampleXml(juce::XmlElement& element, const LaneSample& sample, const juce::String& name)
{
    element.setAttribute("name", validXmlText(name)); // a file's name: any bytes at all
    element.setAttribute(juce::Identifier("sr"), sample.sampleRate);
    // Loaded samples are already multiples of 1/32767; anything else is rounded and clamped.
    element.setAttribute("pcm", writePcm16Text(sample.samples.data(), sample.samples.size()));
}

std::unique_ptr<LaneSample> readSampleXml(const juce::XmlElement& element, juce::String& name)
{
    const double sr = readDoubleAttribute(element, "sr", 0.0);
    if (!(sr >= kMinLaneSampleRate && sr <= kMaxLaneSampleRate)) return nullptr;

    // At 48000 Hz this is 2 * 192000 + 4 = 384004 bytes: two bytes per sample for 4 s, plus two
    // spare samples.
    const auto maxBytes = 2 * size_t(juce::int64(sr * kLaneSampleKeepSeconds)) + 4;
    auto sample = std::make_unique<LaneSample>();
    if (!readPcm16Text(element.getStringAttribute("pcm"), 2 * size_t(kMinLaneSampleLength) - 1, maxBytes,
                       sample->samples))
        return nullptr;
    // Both the rate and `name` are set only after the pcm has decoded, so a refused element leaves
    // the caller's `name` untouched.
    sample->sampleRate = sr;
    name = element.getStringAttribute("name");
    return sample;
}

} // namespace aytumbo
