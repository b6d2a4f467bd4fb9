/*
 * Tests how a saved document turns into parameter values and how those values reach a JUCE
 * parameter tree. readParamState takes a root element and the parameter specs and yields one value
 * per spec, plus the optional ui_scale. It keeps the first matching PARAM, clamps it to the spec's
 * range and falls back to the default otherwise. paramSpec derives specs from the live parameters
 * of a small processor. makeParamTree then builds the tree passed to replaceState, and the test
 * checks that only known parameters and ui_scale arrive.
 */
#include "library/state/ParamState.h"
#include "library/files/XmlGuard.h"

#include <gtest/gtest.h>

#include <map>

using namespace aytumbo;

namespace
{
// Each spec lists id, default, minimum and maximum, as the clamping of bpm to 300 and the
// fallbacks to 0.5 and 2 below confirm.
const std::vector<ParamSpec> specs = {
    {"b_drive", 0.5, 0.0, 1.0}, {"b_mode", 2.0, 0.0, 4.0},    {"bpm", 120.0, 20.0, 300.0},
    {"x_on", 0.0, 0.0, 1.0},    {"s_tune", 0.0, -24.0, 24.0},
};

std::unique_ptr<juce::XmlElement> doc(const char* text)
{
    // A document that fails the guarded parse is reported as a test failure, but the null pointer
    // is still returned to the caller.
    auto xml = parseXmlChecked(text, std::strlen(text));
    EXPECT_NE(xml, nullptr);
    return xml;
}

// Gives lookup by identifier, so checks do not depend on the order in which readParamState lists
// the values.
std::map<juce::String, double> byId(const ParamState& s)
{
    std::map<juce::String, double> m;
    for (const auto& v : s.values) m[v.id] = v.value;
    return m;
}

// The smallest processor that can own a parameter tree.
class TreeProcessor : public juce::AudioProcessor
{
public:
    // The tree needs a processor to attach its parameters to; it has no undo manager and takes the
    // same type name that the documents' root uses.
    TreeProcessor() : tree(*this, nullptr, "AYTUMBO", layout()) {}

    // Holds one parameter of each kind (float, choice, bool, int), so paramSpec is exercised on
    // each. Their order sets the indices checked in the tree test.
    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout l;
        l.add(std::make_unique<juce::AudioParameterFloat>(
            juce::ParameterID{"bpm", 1}, "BPM", juce::NormalisableRange<float>(20.0f, 300.0f), 120.0f));
        l.add(std::make_unique<juce::AudioParameterChoice>(juce::ParameterID{"b_mode", 1}, "Mode",
                                                           juce::StringArray{"a", "b", "c", "d", "e"}, 2));
        l.add(std::make_unique<juce::AudioParameterBool>(juce::ParameterID{"x_on", 1}, "On", false));
        l.add(std::make_unique<juce::AudioParameterInt>(juce::ParameterID{"h_steps", 1}, "Steps", 1, 32, 16));
        return l;
    }

    const juce::String getName() const override { return "tree"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}

    juce::AudioProcessorValueTreeState tree;
};
} // namespace

TEST(ParamState, EachParameterTakesItsFirstPARAMOrItsDefault)
{
    auto xml = doc("<AYTUMBO ui_scale=\"0.75\">"
                   "<PARAM id=\"bpm\" value=\"1000\"/>"     // clamped to the range
                   "<FOO id=\"x_on\" value=\"1\"/>"         // not a PARAM
                   "<param id=\"x_on\" value=\"1\"/>"       // not a PARAM either
                   "<PARAM id=\"b_drive\" value=\"nan\"/>"  // not finite: default
                   "<PARAM id=\"b_mode\"/>"                 // no value: default
                   "<PARAM id=\"zzz\" value=\"3\"/>"        // unknown
                   "<PARAM id=\"BPM\" value=\"90\"/>"       // identifiers are exact
                   "<PARAM id=\"bpm\" value=\"90\"/>"       // a later duplicate
                   "<PARAM id=\"s_tune\" value=\" -7.5\"/>" // read as getDoubleValue reads
                   "</AYTUMBO>");
    // One value comes out per spec whatever the document holds, even when it has stray, unknown or
    // repeated elements.
    const auto state = readParamState(*xml, specs);
    ASSERT_EQ(state.values.size(), specs.size());
    auto v = byId(state);
    // The first bpm PARAM wins; its 1000 is clamped to the maximum of 300, and the later 90 is
    // never looked at.
    EXPECT_EQ(v["bpm"], 300.0);
    // A non-finite value falls back to the default rather than being clamped, since NaN has no
    // place in the range.
    EXPECT_EQ(v["b_drive"], 0.5);
    EXPECT_EQ(v["b_mode"], 2.0);
    EXPECT_EQ(v["s_tune"], -7.5);
    EXPECT_EQ(v["x_on"], 0.0);
    EXPECT_EQ(state.uiScale, 0.75);

    // Document order first, then the parameters it lacks in identifier order.
    juce::StringArray order;
    for (const auto& p : state.values) order.add(p.id);
    // b_drive and b_mode keep their place in document order even though their values came from the
    // defaults; only x_on, which has no valid PARAM, is appended.
    EXPECT_EQ(order.joinIntoString(","), "bpm,b_drive,b_mode,s_tune,x_on");
}

TEST(ParamState, UiScaleIsKeptAsStoredWhenFinite)
{
    // The editor, not the reader, ignores a scale that is not positive and clamps the others.
    const std::vector<std::pair<const char*, std::optional<double>>> cases = {
        {"<AYTUMBO/>", std::nullopt},
        {"<AYTUMBO ui_scale=\"nan\"/>", std::nullopt},
        {"<AYTUMBO ui_scale=\"1e999\"/>", std::nullopt},
        {"<AYTUMBO ui_scale=\"big\"/>", 0.0}, // read as JUCE reads a number: 0
        {"<AYTUMBO ui_scale=\"3\"/>", 3.0},
        {"<AYTUMBO ui_scale=\"0.1\"/>", 0.1},
        {"<AYTUMBO ui_scale=\"1.25\"/>", 1.25},
        {"<AYTUMBO ui_scale=\"0\"/>", 0.0},
        {"<AYTUMBO ui_scale=\"-1\"/>", -1.0},
    };
    // A finite ui_scale is passed on unchanged, even when it is zero or negative. Only a missing
    // or non-finite value gives an empty optional.
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(readParamState(*doc(text), specs).uiScale, expected) << text;
}

TEST(ParamState, TheTreeTakesTheValuesAndMissingParametersReturnToDefault)
{
    TreeProcessor proc;
    std::vector<ParamSpec> treeSpecs;
    // Specs come from the processor's own parameters, in layout order, so indices 1 and 3 are
    // b_mode and h_steps.
    for (auto* p : proc.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p))
            treeSpecs.push_back(paramSpec(*ranged));
    ASSERT_EQ(treeSpecs.size(), 4u);
    EXPECT_EQ(treeSpecs[1].id, "b_mode");
    EXPECT_EQ(treeSpecs[1].defaultValue, 2.0);
    // A choice of five items maps to the range 0 to 4, and its default index 2 becomes the default
    // value 2.
    EXPECT_EQ(treeSpecs[1].maxValue, 4.0);
    EXPECT_EQ(treeSpecs[3].defaultValue, 16.0);
    EXPECT_EQ(treeSpecs[3].minValue, 1.0);

    // Current values that the document does not mention must not survive the load.
    proc.tree.getParameter("h_steps")->setValueNotifyingHost(1.0f);
    // Setting the normalised value 1.0 moves each parameter to its maximum, so a return to the
    // default can be seen after the load.
    proc.tree.getParameter("x_on")->setValueNotifyingHost(1.0f);

    // Attributes named "base64:..." would be decoded by ValueTree::fromXml; they never reach the tree.
    auto xml = doc("<AYTUMBO ui_scale=\"1.5\" base64:x=\"-5.AAAA\"><PARAM id=\"bpm\" value=\"140.0\" "
                   "base64:y=\"2000000000.\"/><PARAM id=\"b_mode\" value=\"4.0\"/></AYTUMBO>");
    // makeParamTree builds the tree from the read state alone, so replaceState resets every
    // parameter the document lacks.
    proc.tree.replaceState(makeParamTree(readParamState(*xml, treeSpecs), "AYTUMBO"));

    EXPECT_EQ(proc.tree.getRawParameterValue("bpm")->load(), 140.0f);
    EXPECT_EQ(proc.tree.getRawParameterValue("b_mode")->load(), 4.0f);
    EXPECT_EQ(proc.tree.getRawParameterValue("x_on")->load(), 0.0f);
    // h_steps and x_on were moved before the load and are back at their defaults of 16 and 0,
    // because the rebuilt tree lists every parameter.
    EXPECT_EQ(proc.tree.getRawParameterValue("h_steps")->load(), 16.0f);

    const auto state = proc.tree.copyState();
    EXPECT_EQ(state.getType().toString(), "AYTUMBO");
    EXPECT_EQ((double)state.getProperty("ui_scale"), 1.5);
    // ui_scale is the root's only property; neither the base64 attributes nor anything else from
    // the document was copied over.
    EXPECT_EQ(state.getNumProperties(), 1);
    // One child per parameter in the processor, whether or not the document mentioned it.
    EXPECT_EQ(state.getNumChildren(), 4);
    EXPECT_EQ(state.getChild(0).getProperty("id").toString(), "bpm");
    // Each parameter child carries just its id and value.
    EXPECT_EQ(state.getChild(0).getNumProperties(), 2);
}
