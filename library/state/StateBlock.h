#pragma once

// The block the host stores for the instrument: int32 little-endian magic 0x21324356 ("VC2!"),
// uint32 little-endian byte count n of the text, the document as single-line UTF-8 XML with its
// declaration, one NUL. Message thread or a host thread.

#include <juce_core/juce_core.h>

#include <memory>

namespace aytumbo
{

constexpr juce::uint32 kStateBlockMagic = 0x21324356;

// Fills dest with the block for the document (exactly juce::AudioProcessor::copyXmlToBinary).
void writeStateBlock(const juce::XmlElement& document, juce::MemoryBlock& dest);

// The document of a block, or null: data not null, size above 8, the magic, 0 < n <= size - 8
// (bytes after the counted text are ignored), then parseXmlChecked of the n text bytes.
std::unique_ptr<juce::XmlElement> xmlFromBinary(const void* data, int size);

} // namespace aytumbo
