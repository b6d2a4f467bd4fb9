#pragma once

// The parameter part of a loaded state document: the PARAM children and the root's
// "ui_scale". Read here instead of through juce::ValueTree::fromXml, which turns every
// attribute named "base64:..." into binary with JUCE's unchecked decoder. Message thread or a
// host thread.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>

#include <optional>
#include <vector>

namespace aytumbo
{

// What the reader needs to know of one parameter: identifier, default and range, all in the
// parameter's real units.
struct ParamSpec
{
    juce::String id;
    double defaultValue = 0.0;
    double minValue = 0.0;
    double maxValue = 1.0;
};

// What the state reader needs of a parameter of the tree: its identifier, the real value of its default and
// the ends of its range.
ParamSpec paramSpec(const juce::RangedAudioParameter& parameter);

struct ParamValue
{
    juce::String id;
    double value = 0.0;
};

struct ParamState
{
    // One entry per parameter: first the parameters the document has, in document order, then the
    // others in ascending identifier order (where JUCE's tree would append them).
    std::vector<ParamValue> values;
    // The root's "ui_scale" as stored (any finite value; the editor ignores one that is not
    // positive and clamps the rest); none when missing or not finite.
    std::optional<double> uiScale;
};

// Each parameter takes the "value" of the first PARAM child (exact tag) whose "id" is exactly
// its identifier, clamped to its range; its default when there is no such PARAM, when that
// PARAM has no "value", or when the value is not finite. PARAMs of unknown identifiers and
// later duplicates are ignored, and so is every child other than PARAM.
ParamState readParamState(const juce::XmlElement& root, const std::vector<ParamSpec>& specs);

// The parameter tree's state for the values: a tree of the given type with "ui_scale" when
// set and one PARAM child ("id", "value") per value, in order; for
// juce::AudioProcessorValueTreeState::replaceState.
juce::ValueTree makeParamTree(const ParamState& state, const juce::Identifier& type);

} // namespace aytumbo
