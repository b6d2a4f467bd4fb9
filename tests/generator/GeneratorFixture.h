#pragma once

// Helpers for generator tests on a whole processor: readable dumps of its parameters and pattern,
// its saved state, and the names the state holds.

#include "plugin/AyTumboProcessor.h"

#include <map>
#include <string>

namespace gentest
{

// Every parameter's real value (choices and switches as their index), by id.
std::map<std::string, float> paramValues(AyTumboProcessor& p);

// One line per parameter whose value differs from `before` ("id value", %.6g), then one line
// per lane of the pattern: "lane L length rate" and its on-steps "i:corner:pitch:velocity:chance:ratchet".
std::string dumpChanges(AyTumboProcessor& p, const std::map<std::string, float>& before);

// The lane as pattern-text-like characters: "." off, "A".."D" corners, "x" hit, for quick checks.
std::string laneText(const aytumbo::seq::LanePattern& lane);

juce::MemoryBlock stateOf(AyTumboProcessor& p);
std::unique_ptr<juce::XmlElement> stateXml(AyTumboProcessor& p);
juce::String kitName(AyTumboProcessor& p);
juce::String presetName(AyTumboProcessor& p, const char* lane);

} // namespace gentest
