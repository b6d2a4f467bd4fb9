#pragma once

// Writing a whole file so that it is either complete or not there: the user's files and the
// factory content. Message thread.

#include <juce_core/juce_core.h>

#include <cstddef>

namespace aytumbo
{

// Writes the bytes to a hidden temporary file in the target's folder (a name that matches no
// listing of presets or kits), flushed to disk and checked for its full size (a short write
// on a full disk is not an error to JUCE's stream), then renamed over the target in one step.
// On any failure the temporary file is removed, the target is left exactly as it was and the
// result is false. A folder in the target's place is refused.
bool writeFileAtomically(const void* data, std::size_t size, const juce::File& target);

} // namespace aytumbo
