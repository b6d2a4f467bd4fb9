/*
 * Writes the host's state block with JUCE's own XML-to-binary form, and reads one back only after
 * checking its header and length.
 */
#include "library/state/StateBlock.h"

#include "library/files/XmlGuard.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace aytumbo
{

void writeStateBlock(const juce::XmlElement& document, juce::MemoryBlock& dest)
{
    juce::AudioProcessor::copyXmlToBinary(document, dest);
}

std::unique_ptr<juce::XmlElement> xmlFromBinary(const void* data, int size)
{
    if (data == nullptr || size <= 8) return nullptr;
    const auto* bytes = static_cast<const char*>(data);
    if (juce::ByteOrder::littleEndianInt(bytes) != kStateBlockMagic) return nullptr;
    const juce::uint32 n = juce::ByteOrder::littleEndianInt(bytes + 4);
    // The earlier size > 8 check keeps size - 8 positive, and only the n counted bytes are parsed.
    if (n == 0 || n > static_cast<juce::uint32>(size - 8)) return nullptr;
    return parseXmlChecked(bytes + 8, n);
}

} // namespace aytumbo
