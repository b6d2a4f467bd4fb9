/*
 * Converts MOTION lanes and MWAVE elements between their in-memory form and XML, with path text
 * and binary text as the payloads. Readers take lanes in document order and bound every count and
 * value they read, so a malformed document yields empty lanes or no frames instead of oversized
 * data.
 */
#include "library/state/StateSections.h"

#include "engine/dsp/Finite.h"
#include "library/state/BinaryText.h"
#include "library/files/SafeNames.h"

#include <cmath>
#include <cstring>

namespace aytumbo
{

void writeMotionXml(juce::XmlElement& root, const MotionPaths& paths)
{
    auto* motion = root.createNewChildElement("MOTION");
    for (const auto& path : paths)
        motion->createNewChildElement("LANE")->setAttribute("path",
                                                            path.has_value() ? writePathText(*path) : "");
}

MotionPaths readMotionXml(const juce::XmlElement& motion)
{
    MotionPaths paths;
    size_t k = 0;
    for (auto* e = motion.getFirstChildElement(); e != nullptr && k < paths.size(); e = e->getNextElement())
        if (hasTag(*e, "LANE")) paths[k++] = readPathText(e->getStringAttribute("path"));
    return paths;
}

void writeWaveFramesXml(juce::XmlElement& mwave, const juce::String& name, const juce::String& path,
                        double hz, const float* samples, int frameCount)
{
    const auto count = static_cast<size_t>(std::max(frameCount, 0)) * kWaveFrameSamples;
    juce::MemoryBlock data(count * sizeof(float));
    for (size_t i = 0; i < count; ++i)
    {
        juce::uint32 bits;
        // Each float is moved as its 32-bit pattern and swapped on big-endian hosts, so the stored
        // bytes are little-endian on any platform.
        std::memcpy(&bits, samples + i, sizeof(bits));
        bits = juce::ByteOrder::swapIfBigEndian(bits);
        std::memcpy(static_cast<char*>(data.getData()) + 4 * i, &bits, sizeof(bits));
    }
    // A file's name and path may hold any bytes; the document must stay one its reader takes.
    mwave.setAttribute("name", validXmlText(name));
    mwave.setAttribute("path", validXmlText(path));
    mwave.setAttribute(juce::Identifier("hz"), hz);
    mwave.setAttribute("frames", frameCount);
    mwave.setAttribute("data", writeBinaryText(data));
}

std::optional<WaveFrames> readWaveFramesXml(const juce::XmlElement& mwave)
{
    const int frames = readIntAttribute(mwave, "frames", 0);
    if (frames <= 0) return std::nullopt;
    // A frame count above 64 reads as 64. With frames = 3, bytes = 3 * 128 * 4 = 1536.
    const int n = std::min(frames, kMaxWaveFrames);
    const size_t bytes = static_cast<size_t>(n) * kWaveFrameSamples * sizeof(float);
    juce::MemoryBlock data;
    // A decoded block of any other size, shorter or longer, rejects the whole element.
    if (!readBinaryText(mwave.getStringAttribute("data"), bytes, data) || data.getSize() != bytes)
        return std::nullopt;

    WaveFrames w;
    w.name = mwave.getStringAttribute("name");
    w.path = mwave.getStringAttribute("path");
    // readDoubleAttribute already gives 0 for a non-finite value, so only the range is left to
    // bound.
    w.hz = std::clamp(readDoubleAttribute(mwave, "hz", 0.0), 0.0, 1.0e6);
    w.frameCount = n;
    w.samples.resize(static_cast<size_t>(n) * kWaveFrameSamples);
    for (size_t i = 0; i < w.samples.size(); ++i)
    {
        const juce::uint32 bits =
            juce::ByteOrder::littleEndianInt(static_cast<const char*>(data.getData()) + 4 * i);
        float v;
        std::memcpy(&v, &bits, sizeof(v));
        w.samples[i] = clampedOr(v, -kMaxWaveSample, kMaxWaveSample, 0.0f);
    }
    return w;
}

} // namespace aytumbo
