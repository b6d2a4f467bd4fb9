#pragma once

// Where a generator run writes the kit it draws: the instrument's parameters and pattern lanes.
// The processor implements it; every parameter change is one host-visible gesture.

#include "seq/Pattern.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace aytumbo::seq
{

class KitWriter
{
public:
    virtual ~KitWriter() = default;

    // Sets the parameter `id` to a real value (its own range limits it). False when no parameter
    // has that id; nothing changes then.
    virtual bool setParamValue(const juce::String& id, float value) = 0;

    // Sets a choice parameter to the entry named `text`, or another parameter to the whole value
    // whose displayed text is `text`. False (and nothing changes) when the id or the text is unknown.
    virtual bool setChoiceByName(const juce::String& id, const juce::String& text) = 0;

    // Replaces a whole lane (0..4) of the pattern: 1..32 steps at a rate index 0..4.
    virtual void writeLane(int lane, const std::vector<Step>& steps, int rate) = 0;

    // Returns a lane (0..4) to its defaults before new sounds are drawn for it.
    virtual void initLaneForGenerate(int lane) = 0;
};

} // namespace aytumbo::seq
