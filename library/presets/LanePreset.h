#pragma once

// The lane preset document (".atpreset"): root AYTUMBO_PRESET with "lane", "version" and
// "name", one PARAM ("id", "value") per parameter of the lane in the parameter layout's order,
// then the lane's MOTION and sound data. Which parameter belongs to which lane. Message thread.

#include "library/state/ParamState.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace aytumbo
{

inline constexpr const char* kLanePresetTag = "AYTUMBO_PRESET";
inline constexpr const char* kLanePresetExtension = ".atpreset";
inline constexpr const char* kLanePresetWildcard = "*.atpreset";

// The lane whose preset holds the parameter, 0..4, or -1 for a global one: mute, solo and
// sends ("*mute", "*solo", "*send_*"), the transport ("bpm", "swing", "gate"), the master
// GRIND ("grind", "grind_tone") and the effects ("chorus_*", "tape_*", "delay_*", "reverb_*").
// Then "b_*" and "growl*" are BODY, "s_*" SNARE, "m_*", "space*" and "shimmer" MACHINE, "h_*"
// HIHAT, and everything else (the unprefixed METAL voice and "x_*") METAL. Case-sensitive.
int laneOfParam(const juce::String& identifier);

// The root with "lane" = laneName and "version" = "1" (no "name" yet) and one PARAM per value,
// in the given order, each value as number text.
std::unique_ptr<juce::XmlElement> makeLanePresetXml(const juce::String& laneName,
                                                    const std::vector<ParamValue>& values);

// True when the element is a preset of that lane: tag exactly AYTUMBO_PRESET and "lane"
// exactly laneName.
bool isLanePresetOf(const juce::XmlElement& element, const juce::String& laneName);

// The values the preset sets, in document order: one per PARAM child whose "id" is one of
// `laneSpecs` (PARAMs of other lanes, globals and unknown identifiers are skipped). A value
// that is missing or not finite gives the parameter's default; the others are clamped to its
// range.
std::vector<ParamValue> readLanePresetParams(const juce::XmlElement& preset,
                                             const std::vector<ParamSpec>& laneSpecs);

// The name a loaded preset shows: its "name" attribute when the attribute exists (even
// empty), else the file name without its extension.
juce::String presetDisplayName(const juce::XmlElement& preset, const juce::File& file);

} // namespace aytumbo
