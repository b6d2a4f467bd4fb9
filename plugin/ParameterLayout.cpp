/*
 * Builds the plugin's parameter layout. Every parameter goes through one of four helpers, each
 * making a subclass of a JUCE parameter type that overrides getValueForText: text typed in a host
 * is read leniently and, when unreadable, answers with the current normalised value. Float ranges
 * pass through powerRange, so continuous ones get the quantised mapping while stepped ones keep
 * their interval and report themselves discrete. createParameterLayout calls the section builders
 * in a fixed sequence, and per-lane sections loop over the lanes table, making identifiers from
 * its prefix and display names from its word.
 */
#include "plugin/ParameterLayout.h"

#include "engine/fx/NoteDivision.h"
#include "engine/waves/LaneNames.h"
#include "plugin/ChoiceLists.h"
#include "plugin/ParameterRanges.h"
#include "plugin/TypedText.h"
#include "plugin/ValueTexts.h"
#include "plugin/WaveTexts.h"

#include <cmath>

namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;
using FloatText = std::function<juce::String(float, int)>;
using IntText = std::function<juce::String(int, int)>;
using FloatRead = std::function<float(const juce::String&)>;
using IntRead = std::function<int(const juce::String&)>;

// What a parameter's typed text reads as, in its real values: its own reader when it has a text
// of its own (kUnreadableFloat / kUnreadableInt for a text it cannot read), else the number in
// the unit it shows (TypedText.h). Nothing when the text cannot be read: JUCE's VST3 wrapper takes
// whatever value comes back, so the parameter answers with the value it holds and keeps it.

// The normalised value a parameter holds (the framework's classes keep getValue private).
float heldValue(const juce::AudioProcessorParameter& parameter)
{
    return parameter.getValue();
}

// A float parameter that a host sees as discrete when its range has a step ("bpm", the tunes).
class SteppedFloat : public juce::AudioParameterFloat
{
public:
    // Keeps its own copy of the attributes' reader, because the getValueForText override below
    // reads through this copy.
    SteppedFloat(const juce::ParameterID& parameterId, const juce::String& displayName,
                 const juce::NormalisableRange<float>& valueRange, float defaultReal,
                 const juce::AudioParameterFloatAttributes& attributes)
        : juce::AudioParameterFloat(parameterId, displayName, valueRange, defaultReal, attributes),
          ownRead(attributes.getValueFromStringFunction())
    {
    }

    // For a stepped range, the count of legal values with both ends included: stepped(-36, 36, 1)
    // gives 72 / 1 + 1 = 73. Continuous ranges report the host default.
    int getNumSteps() const override
    {
        const auto& r = getNormalisableRange();
        if (r.interval > 0.0f) return int((r.end - r.start) / r.interval) + 1;
        return juce::AudioProcessor::getDefaultNumParameterSteps();
    }

    bool isDiscrete() const override { return getNormalisableRange().interval > 0.0f; }

private:
    // Uses the parameter's own reader when it has one, otherwise reads a number in the unit of its
    // label. An empty or non-finite result keeps the held value. A readable value is clamped and
    // snapped to the range's step before normalising, so 500 typed into bpm becomes 240, and
    // 120.04 becomes 120.0.
    float getValueForText(const juce::String& text) const override
    {
        const auto real = ownRead ? std::optional<double>(ownRead(text)) : typedValueIn(text, getLabel());
        if (!real || !std::isfinite(*real)) return heldValue(*this);
        return convertTo0to1(getNormalisableRange().snapToLegalValue(float(*real)));
    }

    // Empty when the parameter has no text pair; typed text is then read as a number in its
    // label's unit.
    const FloatRead ownRead;
};

// Every integer parameter is discrete to a host; a typed number is taken to the nearest whole one.
class SteppedInt : public juce::AudioParameterInt
{
public:
    // Keeps the reader for the same reason as SteppedFloat.
    SteppedInt(const juce::ParameterID& parameterId, const juce::String& displayName, int lo, int hi,
               int defaultInt, const juce::AudioParameterIntAttributes& attributes)
        : juce::AudioParameterInt(parameterId, displayName, lo, hi, defaultInt, attributes),
          ownRead(attributes.getValueFromStringFunction())
    {
    }

    bool isDiscrete() const override { return true; }

private:
    // With its own reader, any result other than kUnreadableInt is normalised as it comes. Without
    // one, the typed number is rounded halves away from zero (2.5 gives 3) and clamped to the
    // range, so 70 typed into seed 1..64 becomes 64.
    float getValueForText(const juce::String& text) const override
    {
        if (ownRead)
        {
            const int typed = ownRead(text);
            return typed != kUnreadableInt ? convertTo0to1(float(typed)) : heldValue(*this);
        }
        const auto typed = typedValueIn(text, getLabel());
        if (!typed) return heldValue(*this);
        const auto& r = getNormalisableRange();
        return convertTo0to1(float(juce::jlimit(double(r.start), double(r.end), std::round(*typed))));
    }

    const IntRead ownRead;
};

// Its entries' texts, in any case and with or without blanks ("1/8t", "i+ii", "4bars").
class ChoiceParam : public juce::AudioParameterChoice
{
public:
    using juce::AudioParameterChoice::AudioParameterChoice;

private:
    // Lower-casing and dropping spaces and tabs from both sides lets "I+II" or "i + ii" match the
    // entry "I + II".
    static juce::String key(const juce::String& text) { return text.removeCharacters(" \t").toLowerCase(); }

    // Linear search over the entries. If two entries share a key, the first index wins; when
    // nothing matches, the held value comes back rather than an index.
    float getValueForText(const juce::String& text) const override
    {
        const auto typed = key(text);
        for (int i = 0; i < choices.size(); ++i)
            if (key(choices[i]) == typed) return convertTo0to1(float(i));
        return heldValue(*this);
    }
};

// "On", "Off" and their fellow words, in any case, or a number: 0 is off, any other on.
class SwitchParam : public juce::AudioParameterBool
{
public:
    using juce::AudioParameterBool::AudioParameterBool;

private:
    // Whitespace around the word is trimmed first. A number is read with no unit, so "2" turns the
    // switch on, "0" turns it off, and any other unreadable text leaves it as it is.
    float getValueForText(const juce::String& text) const override
    {
        const auto word = text.trim();
        for (const char* on : {"on", "yes", "true"})
            if (word.equalsIgnoreCase(on)) return 1.0f;
        for (const char* off : {"off", "no", "false"})
            if (word.equalsIgnoreCase(off)) return 0.0f;
        const auto number = typedValueIn(word, {});
        if (!number) return heldValue(*this);
        return *number != 0.0 ? 1.0f : 0.0f;
    }
};

// Every identifier carries version hint 1.
juce::ParameterID pid(const juce::String& id)
{
    return juce::ParameterID{id, 1};
}

// A parameter with a text function of its own has its inverse beside it: what it shows reads back.
void addFloatParam(Layout& layout, const juce::String& id, const juce::String& name,
                   const juce::NormalisableRange<float>& range, float defaultValue,
                   const juce::String& label = {}, FloatText text = {}, FloatRead read = {})
{
    // Only debug builds check that text and reader come as a pair.
    jassert((text == nullptr) == (read == nullptr));
    // The label is also the unit typedValueIn reads typed numbers in, so it matters for parsing as
    // well as display.
    auto attributes = juce::AudioParameterFloatAttributes().withLabel(label);
    if (text)
        attributes = attributes.withStringFromValueFunction(std::move(text))
                         .withValueFromStringFunction(std::move(read));
    // Every float range goes through powerRange, so a continuous parameter never keeps JUCE's own
    // mapping; only stepped ranges do.
    layout.add(std::make_unique<SteppedFloat>(pid(id), name, powerRange(range), defaultValue, attributes));
}

void addIntParam(Layout& layout, const juce::String& id, const juce::String& name, int lo, int hi, int def,
                 IntText text = {}, IntRead read = {})
{
    jassert((text == nullptr) == (read == nullptr));
    auto attributes = juce::AudioParameterIntAttributes();
    if (text)
        attributes = attributes.withStringFromValueFunction(std::move(text))
                         .withValueFromStringFunction(std::move(read));
    // Integer parameters get no label, so numbers typed into them are read against an empty unit.
    layout.add(std::make_unique<SteppedInt>(pid(id), name, lo, hi, def, attributes));
}

void addChoiceParam(Layout& layout, const juce::String& id, const juce::String& name,
                    const juce::StringArray& choices, int defaultIndex)
{
    layout.add(std::make_unique<ChoiceParam>(pid(id), name, choices, defaultIndex));
}

void addBoolParam(Layout& layout, const juce::String& id, const juce::String& name)
{
    // Switches always start off.
    layout.add(std::make_unique<SwitchParam>(pid(id), name, false));
}

juce::NormalisableRange<float> linear(float a, float b)
{
    // An unskewed continuous range; giving it an interval with stepped makes powerRange leave it
    // untouched and SteppedFloat report it discrete.
    return {a, b};
}
juce::NormalisableRange<float> stepped(float a, float b, float step)
{
    return {a, b, step};
}

// Entries are added in index order, so choice index i holds name(i).
juce::StringArray listOf(const char* (*name)(int), int count)
{
    juce::StringArray list;
    for (int i = 0; i < count; ++i) list.add(name(i));
    return list;
}

// One lane's identifier prefix and the word its display names begin with.
struct LaneWords
{
    const char* prefix;
    const char* word;
};
// Position matters: addSources picks entries 0, 1 and 4 by index, and every per-lane loop adds its
// parameters in this order.
const LaneWords lanes[5] = {
    {"b_", "Body"}, {"s_", "Snare"}, {"m_", "Machine"}, {"x_", "Metal"}, {"h_", "Hihat"}};

// The metal parameters carry no lane prefix. The four corners share one list but start on
// different entries.
void addMetal(Layout& l)
{
    addChoiceParam(l, "source", "Source", {"Plindor wave", "Loaded sound"}, 0);
    addIntParam(
        l, "wave", "Wave", 0, 94, 16, [](int v, int) { return waveLabel(v); }, waveFromText);
    addFloatParam(l, "stretch", "Stretch", linear(0, 1), 0.6f);
    addChoiceParam(l, "mat_a", "Corner A", metalMaterialNames(), 0);
    addChoiceParam(l, "mat_b", "Corner B", metalMaterialNames(), 1);
    addChoiceParam(l, "mat_c", "Corner C", metalMaterialNames(), 4);
    addChoiceParam(l, "mat_d", "Corner D", metalMaterialNames(), 5);
    addFloatParam(l, "x", "X", linear(0, 1), 0.25f);
    addFloatParam(l, "y", "Y", linear(0, 1), 0.25f);
    addFloatParam(l, "tune", "Tune", stepped(-36, 36, 1), 0, "st");
    // Decay, noise length, rattle time and ring frequency use rangeWithCentre, so the given centre
    // sits at the middle of the control.
    addFloatParam(l, "decay", "Decay", rangeWithCentre(0.03f, 6, 0.8f), 0.9f, "s");
    addFloatParam(l, "damping", "Damping", linear(0, 1), 0.45f);
    addFloatParam(l, "position", "Position", linear(0, 1), 0.3f);
    addFloatParam(l, "brightness", "Brightness", linear(0, 1), 0.75f);
    addFloatParam(l, "drop", "Drop", linear(0, 24), 0, "st");
    // With no text pair, seed shows as a plain integer, and typed values are rounded and clamped
    // to 1..64.
    addIntParam(l, "seed", "Scrap", 1, 64, 7);
    addFloatParam(l, "hardness", "Hardness", linear(0, 1), 0.8f);
    addFloatParam(l, "noise", "Noise", linear(0, 1), 0.1f);
    addFloatParam(l, "noise_len", "Noise Length", rangeWithCentre(0.001f, 0.15f, 0.015f), 0.01f, "s");
    addFloatParam(l, "rattle", "Rattle", linear(0, 1), 0);
    addFloatParam(l, "rattle_time", "Rattle Time", rangeWithCentre(0.03f, 1.5f, 0.3f), 0.3f, "s");
    addFloatParam(l, "through", "Through", linear(0, 1), 0);
    addFloatParam(l, "dry", "Dry", linear(0, 1), 0);
    addFloatParam(l, "ring", "Ring", linear(0, 1), 0);
    addFloatParam(l, "ring_hz", "Ring Freq", rangeWithCentre(20, 4000, 400), 440, "Hz");
    addFloatParam(l, "drive", "Drive", linear(0, 1), 0.1f);
    addFloatParam(l, "velocity", "Velocity", linear(0, 1), 0.7f);
    addFloatParam(l, "level", "Level", linear(0, 1), 0.8f);
}

void addBody(Layout& l)
{
    // The list is fetched once and shared by the four corners.
    const auto types = bodyMaterialNames();
    addChoiceParam(l, "b_mat_a", "Body Corner A", types, 0);
    addChoiceParam(l, "b_mat_b", "Body Corner B", types, 1);
    addChoiceParam(l, "b_mat_c", "Body Corner C", types, 2);
    addChoiceParam(l, "b_mat_d", "Body Corner D", types, 5);
    addFloatParam(l, "b_x", "Body X", linear(0, 1), 0);
    addFloatParam(l, "b_y", "Body Y", linear(0, 1), 0);
    addFloatParam(l, "b_tune", "Body Tune", stepped(-24, 24, 1), 0, "st");
    addFloatParam(l, "b_decay", "Body Decay", linear(0, 1), 0.5f);
    addFloatParam(l, "b_tone", "Body Tone", linear(0, 1), 0.5f);
    addFloatParam(l, "b_fm", "Body FM", linear(0, 2), 1);
    addFloatParam(l, "b_punch", "Body Punch", linear(0, 2), 1);
    addFloatParam(l, "b_noise", "Body Noise", linear(0, 2), 1);
    addFloatParam(l, "b_drive", "Body Drive", linear(0, 1), 0);
    // The growl parameters are added with the body's but carry no b_ prefix.
    addFloatParam(l, "growl", "Growl", linear(0, 1), 0);
    addChoiceParam(l, "growl_type", "Growl Type", {"Raw", "Fat"}, 0);
    addFloatParam(l, "growl_cut", "Growl Cutoff", rangeWithCentre(80, 12000, 1500), 2000, "Hz");
    addFloatParam(l, "growl_reso", "Growl Reso", linear(0, 1), 0.35f);
    addFloatParam(l, "growl_hold", "Growl Hold", linear(0, 1), 0.4f);
    addFloatParam(l, "b_velocity", "Body Velocity", linear(0, 1), 0.7f);
    addFloatParam(l, "b_level", "Body Level", linear(0, 1), 0.8f);
}

void addSnare(Layout& l)
{
    // The snare corner list comes from the engine's own name function and count, so it always has
    // one entry per snare material.
    const auto materials = listOf(aytumbo::snareMaterialName, aytumbo::kNumSnareMaterials);
    addChoiceParam(l, "s_mat_a", "Snare Corner A", materials, 0);
    addChoiceParam(l, "s_mat_b", "Snare Corner B", materials, 1);
    addChoiceParam(l, "s_mat_c", "Snare Corner C", materials, 2);
    addChoiceParam(l, "s_mat_d", "Snare Corner D", materials, 3);
    addFloatParam(l, "s_x", "Snare X", linear(0, 1), 0);
    addFloatParam(l, "s_y", "Snare Y", linear(0, 1), 0);
    addFloatParam(l, "s_tune", "Snare Tune", stepped(-24, 24, 1), 0, "st");
    addFloatParam(l, "s_body", "Snare Body", linear(0, 1), 0.6f);
    addFloatParam(l, "s_body_decay", "Snare Body Decay", rangeWithCentre(0.03f, 1.5f, 0.25f), 0.2f, "s");
    addFloatParam(l, "s_punch", "Snare Punch", linear(0, 1), 0.4f);
    addFloatParam(l, "s_snap", "Snare Snap", linear(0, 1), 0.5f);
    addFloatParam(l, "s_wires", "Snare Wires", linear(0, 1), 0.7f);
    addFloatParam(l, "s_length", "Snare Length", rangeWithCentre(0.05f, 4, 0.7f), 0.6f, "s");
    addFloatParam(l, "s_tone", "Snare Tone", linear(0, 1), 0.55f);
    addFloatParam(l, "s_buzz", "Snare Buzz", linear(0, 1), 0.3f);
    addFloatParam(l, "s_drive", "Snare Drive", linear(0, 1), 0);
    addFloatParam(l, "s_room", "Snare Room", linear(0, 1), 0);
    addFloatParam(l, "s_room_size", "Snare Room Size", linear(0, 1), 0.6f);
    // Gate shows and reads through gateText and gateFromText rather than a number, and has no
    // label.
    addFloatParam(l, "s_gate", "Snare Gate", linear(0, 1), 1, {}, gateText, gateFromText);
    addFloatParam(l, "s_velocity", "Snare Velocity", linear(0, 1), 0.7f);
    addFloatParam(l, "s_level", "Snare Level", linear(0, 1), 0.8f);
}

void addMachine(Layout& l)
{
    const auto materials = machineMaterialNames();
    addChoiceParam(l, "m_mat_a", "Machine Corner A", materials, 0);
    addChoiceParam(l, "m_mat_b", "Machine Corner B", materials, 1);
    addChoiceParam(l, "m_mat_c", "Machine Corner C", materials, 2);
    addChoiceParam(l, "m_mat_d", "Machine Corner D", materials, 3);
    addFloatParam(l, "m_x", "Machine X", linear(0, 1), 0);
    addFloatParam(l, "m_y", "Machine Y", linear(0, 1), 0);
    // The machine wave spans 0..95 and uses its own text pair, unlike metal's 0..94.
    addIntParam(
        l, "m_wave", "Machine Wave", 0, 95, 40, [](int v, int) { return machineWaveText(v); },
        machineWaveFromText);
    addFloatParam(l, "m_scan", "Machine Scan", linear(-1, 1), 0);
    addFloatParam(l, "m_spread", "Machine Spread", linear(0, 1), 0);
    addFloatParam(l, "m_fold", "Machine Fold", linear(0, 1), 0);
    addFloatParam(l, "m_tune", "Machine Tune", stepped(-36, 36, 1), 0, "st");
    addFloatParam(l, "m_attack", "Machine Attack", linear(0, 1), 0);
    addFloatParam(l, "m_decay", "Machine Decay", rangeWithCentre(0.02f, 4, 0.4f), 0.35f, "s");
    addFloatParam(l, "m_tone", "Machine Tone", linear(0, 1), 0.55f);
    addFloatParam(l, "m_rate", "Machine Rate", linear(0, 1), 0.5f);
    addFloatParam(l, "m_sweep", "Machine Sweep", linear(-1, 1), 0);
    addFloatParam(l, "m_crush", "Machine Crush", linear(0, 1), 0);
    // The space and shimmer parameters are added with the machine's but carry no m_ prefix.
    addFloatParam(l, "space", "Space", linear(0, 1), 0.2f);
    addFloatParam(l, "space_size", "Space Size", linear(0, 1), 0.6f);
    addFloatParam(l, "space_decay", "Space Decay", linear(0, 1), 0.45f);
    addFloatParam(l, "shimmer", "Shimmer", linear(0, 1), 0);
    addFloatParam(l, "m_velocity", "Machine Velocity", linear(0, 1), 0.7f);
    addFloatParam(l, "m_level", "Machine Level", linear(0, 1), 0.6f);
}

void addHihat(Layout& l)
{
    // Hihat corners follow the same pattern as the snare's, with the engine's hat names.
    const auto materials = listOf(aytumbo::hatMaterialName, aytumbo::kNumHatMaterials);
    addChoiceParam(l, "h_mat_a", "Hihat Corner A", materials, 0);
    addChoiceParam(l, "h_mat_b", "Hihat Corner B", materials, 1);
    addChoiceParam(l, "h_mat_c", "Hihat Corner C", materials, 2);
    addChoiceParam(l, "h_mat_d", "Hihat Corner D", materials, 3);
    addFloatParam(l, "h_x", "Hihat X", linear(0, 1), 0);
    addFloatParam(l, "h_y", "Hihat Y", linear(0, 1), 0);
    addFloatParam(l, "h_tune", "Hihat Tune", stepped(-24, 24, 1), 0, "st");
    addFloatParam(l, "h_decay", "Hihat Decay", rangeWithCentre(0.01f, 3, 0.3f), 0.08f, "s");
    addFloatParam(l, "h_tone", "Hihat Tone", linear(0, 1), 0.6f);
    addFloatParam(l, "h_metal", "Hihat Metal", linear(0, 1), 0.7f);
    addFloatParam(l, "h_sizzle", "Hihat Sizzle", linear(0, 1), 0);
    addFloatParam(l, "h_drive", "Hihat Drive", linear(0, 1), 0);
    // Choke shows and reads through chokeText and its inverse rather than a number.
    addFloatParam(l, "h_choke", "Hihat Choke", linear(0, 1), 0.3f, {}, chokeText, chokeFromText);
    addFloatParam(l, "h_velocity", "Hihat Velocity", linear(0, 1), 0.7f);
    addFloatParam(l, "h_level", "Hihat Level", linear(0, 1), 0.7f);
}

void addSources(Layout& l)
{
    // Only lanes 0, 1 and 4 (Body, Snare, Hihat) get a source and a wave; their wave spans 0..15.
    for (int lane : {0, 1, 4})
    {
        // Converting to juce::String once lets + build identifiers such as "b_source" and names
        // such as "Body Source".
        const juce::String prefix = lanes[lane].prefix, word = lanes[lane].word;
        addChoiceParam(l, prefix + "source", word + " Source", sourceNames(), 0);
        addIntParam(
            l, prefix + "wave", word + " Wave", 0, 15, 0, [](int v, int) { return sourceWaveText(v); },
            sourceWaveFromText);
    }
}

void addEnvelopes(Layout& l)
{
    // The same formula as rangeWithCentre, written with the proportion directly: over 0..2, 0.075
    // of the range, 0.15 s, sits at normalised 0.5.
    auto attack = linear(0, 2);
    attack.skew = std::log(0.5f) / std::log(0.075f);
    // Over 0.005..5, 0.005 + 4.995 × 0.079079084 ≈ 0.4 s sits at normalised 0.5.
    auto decay = linear(0.005f, 5);
    decay.skew = std::log(0.5f) / std::log(0.079079084f);

    // Each of the five lanes gets all four envelope parameters before the next lane, so the block
    // runs b_, s_, m_, x_, h_.
    for (const auto& lane : lanes)
    {
        const juce::String prefix = lane.prefix, word = lane.word;
        addFloatParam(l, prefix + "env_a", word + " Env Attack", attack, 0, "s");
        addFloatParam(l, prefix + "env_d", word + " Env Decay", decay, 0.3f, "s");
        addFloatParam(l, prefix + "env_s", word + " Env Sustain", linear(0, 1), 1);
        // Release is a 0..1 amount shown and read through releaseText and its inverse, unlike
        // attack and decay, which are seconds.
        addFloatParam(l, prefix + "env_r", word + " Env Release", linear(0, 1), 1, {}, releaseText,
                      releaseFromText);
    }
}

void addMotion(Layout& l)
{
    // Three motion parameters per lane, lane by lane; the rate choice starts on entry 2.
    for (const auto& lane : lanes)
    {
        const juce::String prefix = lane.prefix, word = lane.word;
        addChoiceParam(l, prefix + "motion", word + " Motion", motionShapeNames(), 0);
        addChoiceParam(l, prefix + "motion_rate", word + " Motion Rate", motionRateNames(), 2);
        addFloatParam(l, prefix + "motion_depth", word + " Motion Depth", linear(0, 1), 0.5f);
    }
}

void addMuteSolo(Layout& l)
{
    // Ten switches in all, mute before solo for each lane.
    for (const auto& lane : lanes)
    {
        const juce::String prefix = lane.prefix, word = lane.word;
        addBoolParam(l, prefix + "mute", word + " Mute");
        addBoolParam(l, prefix + "solo", word + " Solo");
    }
}

void addSends(Layout& l)
{
    // Each lane gets four sends, 20 in all, named from prefix and stem, such as "x_send_delay" and
    // "Metal Send Delay".
    const char* stems[4][2] = {
        {"send_chorus", "Chorus"}, {"send_tape", "Tape"}, {"send_delay", "Delay"}, {"send_reverb", "Reverb"}};
    for (const auto& lane : lanes)
        for (const auto& stem : stems)
            addFloatParam(l, juce::String(lane.prefix) + stem[0],
                          juce::String(lane.word) + " Send " + stem[1], linear(0, 1), 0);
}

void addEffects(Layout& l)
{
    // Tape and delay times share one division list and differ only in their default entry.
    const auto divisions = listOf(aytumbo::divisionName, aytumbo::kNumDivisions);
    addFloatParam(l, "chorus_rate", "Chorus Rate", linear(0, 1), 0.3f);
    addFloatParam(l, "chorus_depth", "Chorus Depth", linear(0, 1), 0.5f);
    // As a ChoiceParam, "i+ii" typed in any case matches "I + II".
    addChoiceParam(l, "chorus_type", "Chorus Type", {"I", "II", "I + II"}, 0);
    addFloatParam(l, "chorus_return", "Chorus Return", linear(0, 1), 0.8f);
    addChoiceParam(l, "tape_time", "Tape Time", divisions, 7);
    addFloatParam(l, "tape_feedback", "Tape Feedback", linear(0, 1), 0.35f);
    addFloatParam(l, "tape_tone", "Tape Tone", linear(0, 1), 0.5f);
    addFloatParam(l, "tape_wow", "Tape Wow", linear(0, 1), 0.35f);
    addFloatParam(l, "tape_return", "Tape Return", linear(0, 1), 0.8f);
    addChoiceParam(l, "delay_time", "Delay Time", divisions, 5);
    addFloatParam(l, "delay_feedback", "Delay Feedback", linear(0, 1), 0.35f);
    addFloatParam(l, "delay_spread", "Delay Spread", linear(0, 1), 0.3f);
    addFloatParam(l, "delay_return", "Delay Return", linear(0, 1), 0.8f);
    addFloatParam(l, "reverb_size", "Reverb Size", linear(0, 1), 0.7f);
    addFloatParam(l, "reverb_decay", "Reverb Decay", linear(0, 1), 0.55f);
    addFloatParam(l, "reverb_tone", "Reverb Tone", linear(0, 1), 0.55f);
    addFloatParam(l, "reverb_shimmer", "Reverb Shimmer", linear(0, 1), 0);
    addFloatParam(l, "reverb_return", "Reverb Return", linear(0, 1), 0.8f);
}
} // namespace

// The call order here fixes each parameter's position in the layout: inserting one anywhere but
// the end moves every parameter after it.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    Layout layout;
    addMetal(layout);
    addBody(layout);
    addSnare(layout);
    addMachine(layout);
    addHihat(layout);
    addSources(layout);
    addEnvelopes(layout);
    // The tempo is the one stepped float outside the lanes: with 0.1 steps getNumSteps gives 200 /
    // 0.1 + 1 = 2001.
    addFloatParam(layout, "bpm", "Tempo", stepped(40, 240, 0.1f), 120, "BPM");
    addMotion(layout);
    addMuteSolo(layout);
    addFloatParam(layout, "swing", "Swing", linear(0, 1), 0);
    // Gate starts at 0.05, not 0, unlike the other 0..1 controls.
    addFloatParam(layout, "gate", "Gate", linear(0.05f, 1), 0.5f);
    addFloatParam(layout, "grind", "Grind", linear(0, 1), 0);
    addFloatParam(layout, "grind_tone", "Grind Tone", linear(0, 1), 0.7f);
    // Sends and then the shared effects come last, so these are the final indices.
    addSends(layout);
    addEffects(layout);
    return layout;
}
