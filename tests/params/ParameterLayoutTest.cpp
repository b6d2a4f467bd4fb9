/*
 * Checks the processor's 201 parameters against a table included from ParameterTable.inc, which
 * gives each row's index, identifier, name, kind, range, step, default, label and default text. A
 * fixture builds one processor per test and fetches parameters by position or identifier. Further
 * tests cover step counts, the 2^-20 grid that continuous values are quantised to, the power
 * ranges, the value texts, and the program and bus setup.
 */
#include "plugin/AyTumboProcessor.h"
#include "plugin/ParameterRanges.h"
#include "plugin/ValueTexts.h"
#include "plugin/WaveTexts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <set>

namespace
{
// Kinds are told apart by which JUCE parameter class a parameter is an instance of.
enum class Kind
{
    Float,
    Int,
    Choice,
    Bool
};

// One expected parameter. Step is checked only for Float rows, where 0 marks a continuous,
// grid-quantised parameter; an empty defaultText skips the text check.
struct Row
{
    int index;
    const char* id;
    const char* name;
    Kind kind;
    float minimum, maximum, step, defaultValue;
    const char* label;
    const char* defaultText;
};

const Row rows[] = {
#include "ParameterTable.inc"
};

class ParameterLayoutTest : public ::testing::Test
{
protected:
    // A fresh processor for each test, since tests change parameter values.
    std::unique_ptr<AyTumboProcessor> processor = std::make_unique<AyTumboProcessor>();

    // Looks up by position in getParameters(), the order the host sees.
    juce::RangedAudioParameter& param(int index)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*>(processor->getParameters()[index]);
        EXPECT_NE(p, nullptr);
        return *p;
    }

    juce::RangedAudioParameter& param(const char* id)
    {
        auto* p = processor->getParameterTree().getParameter(id);
        EXPECT_NE(p, nullptr) << id;
        return *p;
    }
};

// Bool and Choice are tried before Int, and anything else counts as Float.
Kind kindOf(juce::AudioProcessorParameter& p)
{
    if (dynamic_cast<juce::AudioParameterBool*>(&p)) return Kind::Bool;
    if (dynamic_cast<juce::AudioParameterChoice*>(&p)) return Kind::Choice;
    if (dynamic_cast<juce::AudioParameterInt*>(&p)) return Kind::Int;
    return Kind::Float;
}

bool isMultipleOf2ToMinus20(float normalised)
{
    // 2^20 = 1048576; a value is on the grid when scaling by it gives a whole number, for example
    // 0.5 gives 524288.
    const double scaled = double(normalised) * 1048576.0;
    return scaled == std::round(scaled);
}
} // namespace

TEST_F(ParameterLayoutTest, EveryRowAsTheTableGivesIt)
{
    const auto& params = processor->getParameters();
    // Both the processor and the table must hold 201 entries before rows are matched by index.
    ASSERT_EQ(params.size(), 201);
    ASSERT_EQ(std::size(rows), 201u);

    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.id);
        auto& p = param(row.index);
        EXPECT_EQ(p.getParameterID(), row.id);
        EXPECT_EQ(p.getName(100), row.name);
        EXPECT_EQ(kindOf(p), row.kind);
        EXPECT_EQ(p.getLabel(), row.label);
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*>(&p))
        {
            EXPECT_EQ(withId->getVersionHint(), 1);
        }

        const auto& range = p.getNormalisableRange();
        EXPECT_FLOAT_EQ(range.start, row.minimum);
        EXPECT_FLOAT_EQ(range.end, row.maximum);
        if (row.kind == Kind::Float)
        {
            // Only Float rows compare the interval; other kinds' table steps are ignored.
            EXPECT_FLOAT_EQ(range.interval, row.step);
        }

        // Continuous defaults are stored on the 2^-20 grid, so they come back within a grid step.
        const float defaultReal = p.convertFrom0to1(p.getDefaultValue());
        // The tolerance grows with the value above 1, so bpm's default of 120 gets a margin of
        // 0.0012.
        EXPECT_NEAR(defaultReal, row.defaultValue, 1e-5 * std::max(1.0f, std::abs(row.defaultValue)));
        // The tree's raw value must already hold the default in real units.
        EXPECT_NEAR(processor->getParameterTree().getRawParameterValue(row.id)->load(), defaultReal, 1e-6);

        if (*row.defaultText != 0)
        {
            EXPECT_EQ(p.getText(p.getDefaultValue(), 0), row.defaultText);
        }
    }
}

TEST_F(ParameterLayoutTest, IdentifiersAreUniqueFromSourceToReverbReturn)
{
    std::set<juce::String> seen;
    for (auto* p : processor->getParameters())
    {
        const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*>(p)->getParameterID();
        EXPECT_TRUE(seen.insert(id).second) << id;
    }
    // The first and last positions pin both ends of the order.
    EXPECT_EQ(param(0).getParameterID(), "source");
    EXPECT_EQ(param(200).getParameterID(), "reverb_return");
}

TEST_F(ParameterLayoutTest, StepsAndDiscreteness)
{
    struct Case
    {
        const char* id;
        int steps;
        bool discrete;
    };
    // A stepped range gives (max - min) / step + 1 steps, so bpm from 40 to 240 by 0.1 has 2001.
    // Continuous floats report 2147483647, the largest int, and are not discrete, and a bool has
    // 2.
    const Case cases[] = {
        {"bpm", 2001, true},         {"tune", 73, true}, {"b_tune", 49, true}, {"stretch", 2147483647, false},
        {"drop", 2147483647, false}, {"wave", 95, true}, {"m_wave", 96, true}, {"seed", 64, true},
        {"b_wave", 16, true},        {"mat_a", 6, true}, {"b_mute", 2, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(param(c.id).getNumSteps(), c.steps);
        EXPECT_EQ(param(c.id).isDiscrete(), c.discrete);
    }
}

TEST_F(ParameterLayoutTest, ContinuousValuesLandOnTheQuantisationGridAndStayThere)
{
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> any(0.0f, 1.0f);
    for (const Row& row : rows)
    {
        // Only continuous floats (step 0) are quantised to the grid.
        if (row.kind != Kind::Float || row.step > 0.0f) continue;
        SCOPED_TRACE(row.id);
        auto& p = param(row.index);
        for (float v : {any(rng), any(rng), any(rng), 0.0f, 1.0f, 0.5f, 0.999f})
        {
            p.setValueNotifyingHost(v);
            const float reported = p.getValue();
            // Whatever is set, getValue must report a multiple of 2^-20.
            EXPECT_TRUE(isMultipleOf2ToMinus20(reported)) << v << " -> " << reported;

            const float real = p.convertFrom0to1(reported);
            // Setting the reported value again must change nothing, in either normalised or real
            // units.
            p.setValueNotifyingHost(reported);
            EXPECT_EQ(p.getValue(), reported);
            EXPECT_EQ(p.convertFrom0to1(p.getValue()), real);
        }
    }
}

TEST(ParameterRanges, CentreMapsToHalf)
{
    // rangeWithCentre shapes 0.03..6 so that 0.8 lands at normalised 0.5.
    const auto decay = powerRange(rangeWithCentre(0.03f, 6.0f, 0.8f));
    EXPECT_FLOAT_EQ(decay.convertTo0to1(0.8f), 0.5f);
    EXPECT_NEAR(decay.convertFrom0to1(0.5f), 0.8f, 1e-5);

    const auto ring = powerRange(rangeWithCentre(20.0f, 4000.0f, 400.0f));
    EXPECT_FLOAT_EQ(ring.convertTo0to1(400.0f), 0.5f);

    // A stepped range passes through untouched.
    const juce::NormalisableRange<float> bpm(40.0f, 240.0f, 0.1f);
    // A range with a nonzero interval comes out of powerRange with its interval unchanged.
    EXPECT_EQ(powerRange(bpm).interval, 0.1f);
}

TEST(ParameterRanges, NonFiniteInputReadsAsTheStart)
{
    const auto range = powerRange({0.05f, 1.0f});
    // NaN maps to the start of the range in both directions, and 7 clamps to the end, 1.
    EXPECT_EQ(range.convertFrom0to1(std::nanf("")), 0.05f);
    EXPECT_EQ(range.convertTo0to1(std::nanf("")), 0.0f);
    EXPECT_EQ(range.convertFrom0to1(7.0f), 1.0f);
}

TEST(ValueTexts, TimesAndThresholds)
{
    struct Case
    {
        juce::String (*fn)(float, int);
        float value;
        const char* text;
    };
    // Normalised 0.999 and above reads as Off or Hold; releaseText at 2/3 gives 500 ms.
    const Case cases[] = {
        {gateText, 0.0f, "30 ms"},     {gateText, 0.5f, "172 ms"},  {gateText, 0.999f, "Off"},
        {gateText, 1.0f, "Off"},       {chokeText, 0.0f, "1.0 ms"}, {chokeText, 0.3f, "5.5 ms"},
        {chokeText, 0.999f, "Off"},    {releaseText, 0.0f, "5 ms"}, {releaseText, 2.0f / 3.0f, "500 ms"},
        {releaseText, 0.8f, "1.26 s"}, {releaseText, 1.0f, "Hold"}, {releaseText, 0.999f, "Hold"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.fn(c.value, 0), c.text) << c.value;
}

TEST(ValueTexts, WaveTexts)
{
    // The number shown is the index plus 32, so wave 10 is SAW 42 and machine wave 16 is METAL 48.
    EXPECT_EQ(waveLabel(0), "SINE 32");
    EXPECT_EQ(waveLabel(10), "SAW 42");
    EXPECT_EQ(waveLabel(11), "BRIGHT 43");
    EXPECT_EQ(waveLabel(94), "SPECTRUM 126");
    EXPECT_EQ(machineWaveText(95), "CUSTOM");
    EXPECT_EQ(machineWaveText(16), "METAL 48");
    EXPECT_EQ(sourceWaveText(0), "Saw Rip");
    EXPECT_EQ(sourceWaveText(15), "Stack");
}

TEST_F(ParameterLayoutTest, OffAndHoldShowOnlyAtTheTop)
{
    // Normalised 0.999 quantises to just below the 0.999 threshold, so it still shows a time.
    for (const char* id : {"s_gate", "h_choke", "b_env_r", "x_env_r"})
    {
        SCOPED_TRACE(id);
        auto& p = param(id);
        // At 1.0 a gate or choke parameter reads Off and a release reads Hold.
        const auto top = p.getText(1.0f, 0);
        EXPECT_TRUE(top == "Off" || top == "Hold");
        const auto below = p.getText(0.999f, 0);
        EXPECT_NE(below, "Off");
        EXPECT_NE(below, "Hold");
        EXPECT_TRUE(below.endsWith(" ms") || below.endsWith(" s")) << below;
    }
}

TEST_F(ParameterLayoutTest, ProgramsAndBuses)
{
    EXPECT_EQ(processor->getName(), "Ay Tumbo");
    EXPECT_EQ(processor->getNumPrograms(), 1);
    EXPECT_EQ(processor->getProgramName(5), "Init");
    processor->setCurrentProgram(3);
    // With a single program, any index set reads back as 0.
    EXPECT_EQ(processor->getCurrentProgram(), 0);
    EXPECT_TRUE(processor->acceptsMidi());
    EXPECT_FALSE(processor->producesMidi());

    // There is no input bus, only a stereo output is accepted, and an empty layout is refused.
    EXPECT_EQ(processor->getTotalNumInputChannels(), 0);
    EXPECT_EQ(processor->getTotalNumOutputChannels(), 2);
    EXPECT_EQ(processor->getBus(false, 0)->getName(), "Output");

    juce::AudioProcessor::BusesLayout layout;
    layout.outputBuses.add(juce::AudioChannelSet::stereo());
    EXPECT_TRUE(processor->checkBusesLayoutSupported(layout));
    layout.outputBuses.getReference(0) = juce::AudioChannelSet::mono();
    EXPECT_FALSE(processor->checkBusesLayoutSupported(layout));
    layout.outputBuses.getReference(0) = juce::AudioChannelSet::create5point1();
    EXPECT_FALSE(processor->checkBusesLayoutSupported(layout));
    EXPECT_FALSE(processor->checkBusesLayoutSupported({}));
}
