#pragma once

// A loaded METAL sound on an XML element (SOUND, a child of YOURS in a state and in a METAL lane
// preset): "name", "path", the material attributes of MaterialXml.h, then, with an excerpt,
// "sr" (its rate) and "pcm" (its samples as 16-bit binary text). Message thread or a host thread.

#include "library/yours/LoadedSound.h"

#include <juce_core/juce_core.h>

namespace aytumbo
{

void writeSoundAttributes(juce::XmlElement& element, const LoadedSound& sound);

// What a SOUND element holds: name, path and material always (a missing or non-finite material
// value keeps Bar's, the base values 0); the excerpt only when "sr" is within 8000..768000 Hz and
// "pcm" is strict binary text of more than 3 and at most 2 x excerptLimit(sr) bytes, else
// `excerpt` is empty and `excerptRate` 0. `loaded` is true.
LoadedSound readSoundAttributes(const juce::XmlElement& element);

} // namespace aytumbo
