// A typed value reads back as what it shows: every parameter's own text reads back as the value
// it shows, a bare number reads in the unit the text shows, and an unreadable text changes nothing.

#include "plugin/AyTumboProcessor.h"
#include "plugin/TypedText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
// The parameters with texts of their own, and so readers of their own.
const char* const withReaders[] = {"wave",    "m_wave",  "b_wave",  "s_wave",  "h_wave",  "s_gate",
                                   "h_choke", "b_env_r", "s_env_r", "m_env_r", "x_env_r", "h_env_r"};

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
        // Waves: the number in a label is the label's number, not the index.
        {"wave", "SAW 42", "SAW 42"},
        {"wave", "42", "SAW 42"},
        {"wave", "BRIGHT 41", "BRIGHT 41"},
        {"wave", "TRI-SAW 82", "TRI-SAW 82"},
        {"wave", "0", "SINE 32"},
        {"wave", "500", "SPECTRUM 126"},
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

TEST_F(TypedValues, AnUnreadableTextLeavesTheValueAsItWas)
{
    for (const char* id : withReaders)
    {
        auto& p = param(id);
        p.setValueNotifyingHost(p.convertTo0to1(p.convertFrom0to1(0.37f))); // a step of an int parameter
        const float held = p.getValue();
        ASSERT_NE(held, p.getDefaultValue()) << id;
        for (const char* junk : {"", "?", "fast", "Saw Rap", "Hold ms"})
            EXPECT_EQ(p.getValueForText(junk), held) << id << " \"" << junk << "\"";
    }
}

TEST(TypedText, FirstNumberIn)
{
    struct Case
    {
        const char* text;
        bool found;
        double value;
        const char* rest;
    };
    const Case cases[] = {
        {"30", true, 30.0, ""},       {" 30 ms", true, 30.0, " ms"},  {"SWING 30 %", true, 30.0, " %"},
        {"1.26 s", true, 1.26, " s"}, {".5", true, 0.5, ""},          {"-12 st", true, -12.0, " st"},
        {"DEPTH -5", true, -5.0, ""}, {"TRI-SAW 61", true, 61.0, ""}, {"x-5", true, 5.0, ""},
        {"1.2.3", true, 1.2, ".3"},   {"128BPM", true, 128.0, "BPM"}, {"", false, 0.0, ""},
        {"Off", false, 0.0, ""},      {"-", false, 0.0, ""},          {".", false, 0.0, ""},
    };
    for (const auto& c : cases)
    {
        const auto number = firstNumberIn(c.text);
        ASSERT_EQ(number.has_value(), c.found) << c.text;
        if (!number) continue;
        EXPECT_DOUBLE_EQ(number->value, c.value) << c.text;
        EXPECT_EQ(number->rest, c.rest) << c.text;
    }
}
