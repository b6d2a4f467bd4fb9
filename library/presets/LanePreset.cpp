/*
 * Maps parameter identifiers to lanes and converts lane presets between XML and lists of id/value
 * pairs. makeLanePresetXml and readLanePresetParams are the write and read halves: the first
 * writes each value as a PARAM child, the second matches PARAM children back to the lane's specs
 * by id, so identifiers a lane does not know are dropped on reading.
 */
#include "library/presets/LanePreset.h"

#include "library/state/NumberText.h"
#include "library/files/SafeNames.h"
#include "library/files/XmlGuard.h"

#include <algorithm>
#include <unordered_map>

namespace aytumbo
{

int laneOfParam(const juce::String& id)
{
    // These global checks come before the prefix rules, so "b_mute" or "s_send_x" give -1 rather
    // than BODY or SNARE.
    if (id.endsWith("mute") || id.endsWith("solo") || id.contains("send_")) return -1;
    for (const char* global : {"bpm", "swing", "gate", "grind", "grind_tone"})
        if (id == global) return -1;
    for (const char* effect : {"chorus_", "tape_", "delay_", "reverb_"})
        if (id.startsWith(effect)) return -1;
    if (id.startsWith("b_") || id.startsWith("growl")) return 0;
    if (id.startsWith("s_")) return 1;
    if (id.startsWith("m_") || id.startsWith("space") || id == "shimmer") return 2;
    if (id.startsWith("h_")) return 4;
    // Any identifier no rule above matches, unknown ones included, counts as METAL.
    return 3;
}

std::unique_ptr<juce::XmlElement> makeLanePresetXml(const juce::String& laneName,
                                                    const std::vector<ParamValue>& values)
{
    auto root = std::make_unique<juce::XmlElement>(kLanePresetTag);
    root->setAttribute("lane", laneName);
    root->setAttribute("version", "1");
    for (const auto& v : values)
    {
        auto* param = root->createNewChildElement("PARAM");
        param->setAttribute("id", v.id);
        param->setAttribute("value", numberText(v.value));
    }
    return root;
}

bool isLanePresetOf(const juce::XmlElement& element, const juce::String& laneName)
{
    return hasTag(element, kLanePresetTag) && element.getStringAttribute("lane") == laneName;
}

std::vector<ParamValue> readLanePresetParams(const juce::XmlElement& preset,
                                             const std::vector<ParamSpec>& laneSpecs)
{
    std::unordered_map<juce::String, const ParamSpec*> byId;
    // If laneSpecs holds an id twice, emplace keeps the first spec and ignores the second.
    for (const auto& spec : laneSpecs) byId.emplace(spec.id, &spec);

    std::vector<ParamValue> values;
    for (auto* child = preset.getFirstChildElement(); child != nullptr; child = child->getNextElement())
    {
        if (!hasTag(*child, "PARAM")) continue;
        const auto found = byId.find(child->getStringAttribute("id"));
        // PARAMs whose id is not in this lane's specs are skipped; a PARAM id repeated in the
        // document gives one entry per occurrence, kept in document order.
        if (found == byId.end()) continue;
        const ParamSpec& spec = *found->second;
        const auto v = readFiniteAttribute(*child, "value");
        // Example: a range of 0..1 and a stored "1.7" give 1; a missing or non-finite value gives
        // the spec's default.
        values.push_back({spec.id, v.has_value() ? std::clamp(*v, spec.minValue, spec.maxValue)
                                                 : spec.defaultValue});
    }
    return values;
}

juce::String presetDisplayName(const juce::XmlElement& preset, const juce::File& file)
{
    return preset.hasAttribute("name") ? preset.getStringAttribute("name")
                                       : fileStem(file);
}

} // namespace aytumbo
