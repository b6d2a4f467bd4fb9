/*
 * Builds the parameter part of a state. paramSpec describes each parameter in real units,
 * readParamState matches a document's PARAM children against those specs to give one value per
 * spec, and makeParamTree turns that list back into a tree for the parameter state. Only
 * identifiers in the spec list reach the result.
 */
#include "library/state/ParamState.h"

#include "library/state/NumberText.h"
#include "library/files/XmlGuard.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace aytumbo
{

ParamSpec paramSpec(const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    // The default is stored normalised, so it is converted to real units to match the range ends
    // it is compared with.
    return {parameter.getParameterID(),
            static_cast<double>(parameter.convertFrom0to1(parameter.getDefaultValue())),
            static_cast<double>(range.start), static_cast<double>(range.end)};
}

ParamState readParamState(const juce::XmlElement& root, const std::vector<ParamSpec>& specs)
{
    std::unordered_map<juce::String, size_t> index;
    index.reserve(specs.size());
    for (size_t i = 0; i < specs.size(); ++i) index.emplace(specs[i].id, i);

    ParamState state;
    state.values.reserve(specs.size());
    // taken lets the first matching PARAM win, so a later PARAM with the same id is skipped.
    std::vector<bool> taken(specs.size(), false);

    for (auto* child = root.getFirstChildElement(); child != nullptr; child = child->getNextElement())
    {
        if (!hasTag(*child, "PARAM")) continue;
        const auto found = index.find(child->getStringAttribute("id"));
        if (found == index.end() || taken[found->second]) continue;
        const ParamSpec& spec = specs[found->second];
        taken[found->second] = true;
        const auto v = readFiniteAttribute(*child, "value");
        const double value =
            v.has_value() ? std::min(std::max(*v, spec.minValue), spec.maxValue) : spec.defaultValue;
        state.values.push_back({spec.id, value});
    }

    const size_t fromDocument = state.values.size();
    for (size_t i = 0; i < specs.size(); ++i)
        if (!taken[i]) state.values.push_back({specs[i].id, specs[i].defaultValue});
    // Only the appended tail is sorted, so the matched parameters keep their document order.
    std::sort(state.values.begin() + (std::ptrdiff_t)fromDocument, state.values.end(),
              [](const ParamValue& a, const ParamValue& b) { return a.id.compare(b.id) < 0; });

    // Kept as stored: the editor decides what a scale that is not positive means (the display
    // fit) and clamps the others to its own limits.
    state.uiScale = readFiniteAttribute(root, "ui_scale");
    return state;
}

juce::ValueTree makeParamTree(const ParamState& state, const juce::Identifier& type)
{
    juce::ValueTree tree(type);
    if (state.uiScale.has_value()) tree.setProperty("ui_scale", *state.uiScale, nullptr);
    for (const auto& p : state.values)
    {
        juce::ValueTree param("PARAM");
        param.setProperty("id", p.id, nullptr);
        param.setProperty("value", p.value, nullptr);
        tree.appendChild(param, nullptr);
    }
    return tree;
}

} // namespace aytumbo
