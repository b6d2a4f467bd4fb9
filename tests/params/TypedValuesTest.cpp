// A typed value reads back as what it shows: every parameter's own text reads back as the value
// it shows, a number reads in the unit shown or with a unit of the same family, a comma is a
// decimal point, and an unreadable text changes nothing on any parameter.

#include "plugin/AyTumboProcessor.h"
#include "plugin/TypedText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
// Every step of a discrete parameter, 1001 evenly spaced normalised values of a continuous one.
std::vector<float> valuesToCheck(const juce::AudioProcessorParameter& p)
{
    const bool everyStep = dynamic_cast<const juce::AudioParameterInt*>(&p) != nullptr ||
                           dynamic_cast<const juce::AudioParameterChoice*>(&p) != nullptr ||
                           dynamic_cast<const juce::AudioParameterBool*>(&p) != nullptr;
    const int count = everyStep ? p.getNumSteps() : 1001;
    std::vector<float> values;
    for (int i = 0; i < count; ++i) values.push_back(float(i) / float(count - 1));
    return values;
}

class TypedValues : public ::testing::Test
{
protected:
    std::unique_ptr<AyTumboProcessor> processor = std::make_unique<AyTumboProcessor>();

    juce::RangedAudioParameter& param(const char* id)
    {
        auto* p = processor->getParameterTree().getParameter(id);
        if (p == nullptr) throw std::runtime_error(std::string("no parameter ") + id);
        return *p;
    }

    // What the parameter shows after reading `typed`.
    juce::String shownAfterTyping(const char* id, const juce::String& typed)
    {
        auto& p = param(id);
        return p.getText(p.getValueForText(typed), 0);
    }
};
} // namespace

TEST_F(TypedValues, EveryShownTextReadsBackAsItself)
{
    int failedParameters = 0;
    for (auto* p : processor->getParameters())
    {
        int failed = 0;
        juce::String first;
        for (float v : valuesToCheck(*p))
        {
            const auto shown = p->getText(v, 0);
            const auto readBack = p->getText(p->getValueForText(shown), 0);
            if (readBack != shown && failed++ == 0) first = shown + " -> " + readBack;
        }
        EXPECT_EQ(failed, 0) << p->getName(64) << ": " << first;
        if (failed > 0) ++failedParameters;
    }
    EXPECT_EQ(failedParameters, 0);
}

TEST_F(TypedValues, TimesAtTheirEdgesReadBackAsThemselves)
{
    // Where a text changes form: the shortest time, the last time before "Off" / "Hold", and a
    // release's switch from "1000 ms" to "1.00 s" (5 ms × 1000^v = 1 s). Every value on the
    // 2^-20 grid near them.
    struct Edge
    {
        const char* id;
        float around;
    };
    const float oneSecond = std::log(200.0f) / std::log(1000.0f);
    const Edge edges[] = {{"s_gate", 0.0f},    {"h_choke", 0.0f},   {"b_env_r", 0.0f},     {"s_gate", 0.999f},
                          {"h_choke", 0.999f}, {"b_env_r", 0.999f}, {"b_env_r", oneSecond}};
    for (const auto& e : edges)
    {
        auto& p = param(e.id);
        const int centre = juce::roundToInt(e.around * 1048576.0f);
        for (int k = std::max(0, centre - 3000); k <= std::min(1048576, centre + 3000); ++k)
        {
            const float v = float(k) / 1048576.0f;
            const auto shown = p.getText(v, 0);
            ASSERT_EQ(p.getText(p.getValueForText(shown), 0), shown) << e.id << " at " << v;
        }
    }
}

TEST_F(TypedValues, TypedTextsReadInTheUnitTheyShow)
{
    struct Case
    {
        const char* id;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        // Times: a bare number is milliseconds; seconds with their unit; the word in any case.
        {"s_gate", "30", "30 ms"},
        {"s_gate", "30 ms", "30 ms"},
        {"s_gate", " 172ms ", "172 ms"},
        {"s_gate", "0.172 s", "172 ms"},
        {"s_gate", "Off", "Off"},
        {"s_gate", "off", "Off"},
        {"s_gate", "10 ms", "30 ms"}, // shorter than the shortest: the shortest
        {"s_gate", "-5", "30 ms"},
        {"s_gate", "5000 ms", "987 ms"}, // longer than the longest: the longest time, not Off
        {"h_choke", "1.0 ms", "1.0 ms"},
        {"h_choke", "5.5", "5.5 ms"},
        {"h_choke", "OFF", "Off"},
        {"h_choke", "1 s", "298.3 ms"},
        {"b_env_r", "5 ms", "5 ms"},
        {"x_env_r", "500", "500 ms"},
        {"m_env_r", "1.26 s", "1.26 s"},
        {"h_env_r", "1260", "1.26 s"},
        {"s_env_r", "1000 ms", "1000 ms"},
        {"s_env_r", "1 s", "1.00 s"},
        {"b_env_r", "Hold", "Hold"},
        {"b_env_r", "hold", "Hold"},
        {"b_env_r", "60 s", "4.97 s"},
        {"s_gate", "0,172 s", "172 ms"}, // a decimal comma
        {"m_env_r", "1,26 S", "1.26 s"},
        // Waves: the number in a label is the label's number, not the index.
        {"wave", "SAW 42", "SAW 42"},
        {"wave", "42", "SAW 42"},
        {"wave", "BRIGHT 41", "BRIGHT 41"},
        {"wave", "TRI-SAW 82", "TRI-SAW 82"},
        {"wave", "0", "SINE 32"},
        {"wave", "500", "SPECTRUM 126"},
        {"wave", "saw 42", "SAW 42"},
        {"m_wave", "SAW 42", "SAW 42"},
        {"m_wave", "CUSTOM", "CUSTOM"},
        {"m_wave", "custom", "CUSTOM"},
        {"m_wave", "127", "SPECTRUM 126"}, // numbers name built-in waves only
        {"b_wave", "Fold Fire", "Fold Fire"},
        {"s_wave", "fold fire", "Fold Fire"},
        {"h_wave", "Stack", "Stack"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shownAfterTyping(c.id, c.typed), c.shown) << c.id << " \"" << c.typed << "\"";
}

TEST_F(TypedValues, NumbersReadWithTheUnitsOfTheirFamilyAndADecimalComma)
{
    struct Case
    {
        const char* id;
        const char* typed;
        double real; // the parameter's real value after reading it
    };
    const Case cases[] = {
        // Seconds shown: ms and s, in any case, with or without blanks.
        {"b_env_d", "300 ms", 0.3},
        {"decay", "300 ms", 0.3},
        {"decay", "300MS", 0.3},
        {"b_env_d", "1,5 s", 1.5},
        {"b_env_d", "1.5", 1.5},
        {"s_length", "0,6 sec", 0.6},
        {"h_decay", " 80 ms ", 0.08},
        {"decay", "100 s", 6.0},
        {"decay", "-1 s", 0.03},
        // Hz shown: Hz and kHz.
        {"ring_hz", "1.2 kHz", 1200.0},
        {"ring_hz", "1,2 khz", 1200.0},
        {"ring_hz", "440", 440.0},
        {"growl_cut", "2 kHz", 2000.0},
        {"growl_cut", "1500 Hz", 1500.0},
        {"ring_hz", "1,200", 20.0},
        // Semitones, with a sign and blanks around it.
        {"b_tune", "-12 st", -12.0},
        {"b_tune", " - 12 st", -12.0},
        {"m_tune", "+7", 7.0},
        {"tune", "3,6", 4.0},
        {"drop", "12,5 st", 12.5},
        // Tempo.
        {"bpm", "128,5 BPM", 128.5},
        {"bpm", "90 bpm", 90.0},
        {"bpm", "500", 240.0},
        // A plain number, or a percentage of it.
        {"b_decay", "0,25", 0.25},
        {"b_tone", "50 %", 0.5},
        {"b_fm", "1,75", 1.75},
        {"swing", "30%", 0.3},
        {"m_scan", "-0,5", -0.5},
        {"b_tone", "7", 1.0},
        // Whole numbers, the nearest one.
        {"seed", "12", 12.0},
        {"seed", "12,6", 13.0},
        {"seed", "99", 64.0},
        // Switches: their words or a number.
        {"b_mute", "ON", 1.0},
        {"b_mute", "yes", 1.0},
        {"b_solo", "1", 1.0},
        {"b_solo", "off", 0.0},
    };
    for (const auto& c : cases)
    {
        auto& p = param(c.id);
        const double real = p.convertFrom0to1(p.getValueForText(c.typed));
        EXPECT_NEAR(real, c.real, 1e-4 * std::max(1.0, std::abs(c.real))) << c.id << " \"" << c.typed << "\"";
    }
}

TEST_F(TypedValues, ChoicesReadTheirEntriesInAnyCaseAndWithoutBlanks)
{
    struct Case
    {
        const char* id;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {"tape_time", "1/8t", "1/8T"},
        {"tape_time", "1/8.", "1/8."},
        {"delay_time", "1/16T", "1/16T"},
        {"delay_time", " 1/4 ", "1/4"},
        {"growl_type", "fat", "Fat"},
        {"chorus_type", "i+ii", "I + II"},
        {"b_motion_rate", "4BARS", "4 bars"},
        {"b_motion", "figure 8", "Figure 8"},
        {"source", "loaded sound", "Loaded sound"},
        {"b_source", "SAMPLE", "Sample"},
        {"mat_a", "bell", "Bell"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shownAfterTyping(c.id, c.typed), c.shown) << c.id << " \"" << c.typed << "\"";
}

TEST_F(TypedValues, AnUnreadableTextLeavesEveryParameterAsItWas)
{
    // No number and no word of the parameter's, a number with more after it, a choice that does
    // not exist, and a unit of another family.
    const char* const junk[] = {"",      " ",   "x",        "abc",     "?",       "1/2.",   "1,2,3",
                                "1.2.3", "--5", "5 apples", "Saw Rap", "Hold ms", "on off", "SAW"};
    int checked = 0;
    for (auto* p : processor->getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p);
        ASSERT_NE(ranged, nullptr);
        const auto id = ranged->getParameterID();
        // Away from the default, on a step of a discrete parameter.
        const auto onStep = [ranged](float v) { return ranged->convertTo0to1(ranged->convertFrom0to1(v)); };
        float held = onStep(0.37f);
        for (const float other : {0.77f, 0.0f, 1.0f})
            if (held == ranged->getDefaultValue()) held = onStep(other);
        ranged->setValueNotifyingHost(held);
        ASSERT_EQ(ranged->getValue(), held) << id;
        ASSERT_NE(held, ranged->getDefaultValue()) << id;

        const juce::String otherFamily = ranged->getLabel() == "Hz" ? "300 ms" : "2 kHz";
        for (const juce::String typed : junk)
            EXPECT_EQ(ranged->getValueForText(typed), held) << id << " \"" << typed << "\"";
        EXPECT_EQ(ranged->getValueForText(otherFamily), held) << id << " \"" << otherFamily << "\"";
        ++checked;
    }
    EXPECT_EQ(checked, 201);
}

TEST(TypedText, TypedNumber)
{
    struct Case
    {
        const char* text;
        bool read;
        double value;
        const char* unit;
    };
    const Case cases[] = {
        {"30", true, 30.0, ""},         {" 30 ms ", true, 30.0, "ms"}, {"1.26 s", true, 1.26, "s"},
        {".5", true, 0.5, ""},          {",5", true, 0.5, ""},         {"1,200", true, 1.2, ""},
        {"-12 st", true, -12.0, "st"},  {"- 12st", true, -12.0, "st"}, {"+3", true, 3.0, ""},
        {"128BPM", true, 128.0, "BPM"}, {"5.", true, 5.0, ""},         {"1.2.3", false, 0.0, ""},
        {"1,2,3", false, 0.0, ""},      {"1.2,3", false, 0.0, ""},     {"SWING 30 %", false, 0.0, ""},
        {"x5", false, 0.0, ""},         {"", false, 0.0, ""},          {"Off", false, 0.0, ""},
        {"-", false, 0.0, ""},          {".", false, 0.0, ""},         {"--5", false, 0.0, ""},
        {"1/8", true, 1.0, "/8"},
    };
    for (const auto& c : cases)
    {
        const auto number = typedNumber(c.text);
        ASSERT_EQ(number.has_value(), c.read) << c.text;
        if (!number) continue;
        EXPECT_DOUBLE_EQ(number->value, c.value) << c.text;
        EXPECT_EQ(number->rest, c.unit) << c.text;
    }
}

TEST(TypedText, UnitsConvertWithinTheirFamilyOnly)
{
    EXPECT_EQ(unitFactor("", "s"), 1.0);
    EXPECT_EQ(unitFactor("ms", "s"), 0.001);
    EXPECT_EQ(unitFactor("S", "ms"), 1000.0);
    EXPECT_EQ(unitFactor("khz", "Hz"), 1000.0);
    EXPECT_EQ(unitFactor("%", ""), 0.01);
    EXPECT_EQ(unitFactor("", "%"), 1.0);
    EXPECT_EQ(unitFactor("st", "st"), 1.0);
    for (const auto& [typed, shown] : {std::pair<const char*, const char*>{"kHz", "s"},
                                       {"ms", "Hz"},
                                       {"st", ""},
                                       {"%", "BPM"},
                                       {"s", "st"},
                                       {"/8", ""},
                                       {"apples", "s"}})
        EXPECT_FALSE(unitFactor(typed, shown).has_value()) << typed << " as " << shown;
}
