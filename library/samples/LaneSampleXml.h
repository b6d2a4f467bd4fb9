#pragma once

// A lane sample on an XML element: the SAMPLE child of a lane preset and the LANE children of the
// state's SAMPLES carry the same three attributes, "name", "sr" and "pcm" (signed 16-bit
// little-endian samples, each round(x * 32767), as binary text). Message thread or a host thread.

#include "engine/sample/LaneSample.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace aytumbo
{

// Adds "name", "sr" and "pcm" to `element`, in that order.
void writeSampleXml(juce::XmlElement& element, const LaneSample& sample, const juce::String& name);

// The sample the element describes, with its "name" (empty when missing) in `name`; null when
// the element is not valid: "sr" missing, not finite or outside 8000..768000, or "pcm" not
// strict binary text of 32 bytes (16 samples) up to 2 * (int64)(sr * 4) + 4 bytes (4 s plus two
// samples). A trailing odd byte is ignored. `name` is only written for a valid element.
std::unique_ptr<LaneSample> readSampleXml(const juce::XmlElement& element, juce::String& name);

} // namespace aytumbo
