#pragma once

// What "<" and ">" of the lane presets and of the kits share: finding the current file in a list
// and stepping to the next one that loads. Message thread.

#include <juce_core/juce_core.h>

#include <functional>

namespace library_stepping
{

// The index of the last file whose name without extension is exactly the legal file name of
// `name`; -1 for none or an empty name.
int lastMatch(const juce::Array<juce::File>& files, const juce::String& name);

// Steps from `current` one place in the direction's sign (wrapping), or starts at the first item
// going forward and the last going back when `current` is -1, and calls `load` until it returns
// true, trying each of the `count` items at most once: a broken file is passed over instead of
// being retried by every press. The index loaded, or -1 when nothing loaded.
int stepLoad(int count, int current, int direction, const std::function<bool(int)>& load);

} // namespace library_stepping
