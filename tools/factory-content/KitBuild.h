#pragma once

// Turns a kit design into the instrument's state and into the factory files.

#include "KitDesign.h"
#include "plugin/AyTumboProcessor.h"

#include <array>

namespace factory
{

using LaneLevels = std::array<float, 5>; // "b_level", "s_level", "m_level", "level", "h_level"

// The design's own lane levels, or the parameters' defaults where it sets none.
LaneLevels designLevels(const KitDesign& kit);

// Sets the processor to the kit: the starting point, then the design's values and steps, then
// the lane levels. Every value goes through setParam, the steps through editPattern.
void applyDesign(AyTumboProcessor& processor, const KitDesign& kit, const LaneLevels& levels);

// The state block of the kit as a host would store it.
juce::MemoryBlock kitState(const KitDesign& kit, const LaneLevels& levels);

// Writes the kit and its five lane presets below `factoryRoot` ("KITS/Factory/<name>.atkit",
// "<LANE>/Factory/<name>.atpreset"). False on any failed write.
bool writeKitFiles(const KitDesign& kit, const LaneLevels& levels, const juce::File& factoryRoot);

} // namespace factory
