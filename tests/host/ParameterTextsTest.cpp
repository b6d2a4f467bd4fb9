// Typed values through the built bundle, as a host's parameter box sees them: every parameter's
// text reads back as itself (VST3 getParamStringByValue and getParamValueByString), every one
// keeps its value when a text cannot be read, and what a musician types reads as meant.

#include "common/HostRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>

namespace
{
using hostrun::field;

// The numeric id a VST3 host sees for a parameter: JUCE's hash of the string identifier.
juce::String vstId(const char* id)
{
    return juce::String(juce::String(id).hashCode() & 0x7fffffff);
}

juce::String lineOf(const juce::StringArray& lines, const juce::String& id)
{
    for (const auto& line : lines)
        if (field(line, "id") == id) return line;
    return {};
}
} // namespace

TEST(ParameterTexts, EveryTextReadsBackAsItselfThroughTheBundle)
{
    const auto result = hostrun::runHost({"texts", hostrun::bundle().getFullPathName()});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    const auto values = hostrun::keyValues(result.output);
    EXPECT_EQ(values.at("texts.parameters"), "202"); // 201 of our own and the wrapper's bypass
    EXPECT_EQ(values.at("texts.failedParameters"), "0");

    const auto lines = hostrun::linesStartingWith(result.output, "texts[");
    ASSERT_EQ(lines.size(), 202);
    for (const auto& line : lines) EXPECT_EQ(field(line, "failed"), "0") << line;

    struct Case
    {
        const char* id;
        const char* values; // every step, or 1001 values of a continuous parameter
    };
    const Case withReaders[] = {
        {"wave", "95"},      {"m_wave", "96"},    {"b_wave", "16"},    {"s_wave", "16"},
        {"h_wave", "16"},    {"s_gate", "1001"},  {"h_choke", "1001"}, {"b_env_r", "1001"},
        {"s_env_r", "1001"}, {"m_env_r", "1001"}, {"x_env_r", "1001"}, {"h_env_r", "1001"},
    };
    for (const auto& c : withReaders)
    {
        const auto line = lineOf(lines, vstId(c.id));
        EXPECT_EQ(field(line, "values"), c.values) << c.id << ": " << line;
    }
    EXPECT_EQ(field(lineOf(lines, vstId("bpm")), "values"), "2001");

    // Every parameter of ours answers an unreadable text with the value it holds.
    int keeping = 0;
    for (const auto& line : lines)
        if (field(line, "keeps") == "yes")
            ++keeping;
        else
            EXPECT_TRUE(line.contains("Bypass")) << "only the wrapper's bypass may not keep: " << line;
    EXPECT_GE(keeping, 201);
}

TEST(ParameterTexts, TypedTextsReadAsMeantThroughTheBundle)
{
    // Typed into the parameter at its default value. `shown` is the text of the value it gives:
    // a number compared as a value, or a choice's text; nullptr where the value must stay.
    struct Case
    {
        const char* id;
        const char* typed;
        double value;
        const char* shown = nullptr;
    };
    const double kept = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        // Seconds shown (envelope DECAY 0.30 s, METAL DECAY 0.90 s, SNARE BODY DECAY 0.20 s).
        {"b_env_d", "300 ms", 0.3},
        {"decay", "300 ms", 0.3},
        {"decay", "1,5 s", 1.5},
        {"s_body_decay", "0,5", 0.5},
        {"m_env_d", "2 kHz", kept},
        // Hz shown (RING FREQ 440 Hz, CUTOFF 2000 Hz).
        {"ring_hz", "1.2 kHz", 1200.0},
        {"ring_hz", "1,2 kHz", 1200.0},
        {"growl_cut", "300 ms", kept},
        {"growl_cut", "800 Hz", 800.0},
        // Semitones and tempo.
        {"b_tune", "- 12 st", -12.0},
        {"tune", "3 kHz", kept},
        {"bpm", "128,5 BPM", 128.5},
        {"bpm", "abc", kept},
        // Plain numbers (BODY DECAY 0.50, TONE 0.50).
        {"b_decay", "0,25", 0.25},
        {"b_tone", "x", kept},
        {"b_tone", "35 %", 0.35},
        {"b_level", "1,2,3", kept},
        // Times with texts of their own.
        {"s_gate", "0,172 s", kept, "172 ms"},
        {"h_env_r", "1,26 s", kept, "1.26 s"},
        {"x_env_r", "2 kHz", kept, "Hold"},
        // Choices: TAPE TIME at 1/8.
        {"tape_time", "1/8t", kept, "1/8T"},
        {"tape_time", "1/2.", kept, "1/8."},
        {"delay_time", "1/4", kept, "1/4"},
        {"growl_type", "FAT", kept, "Fat"},
        // Switches and the wave numbers.
        {"b_mute", "on", kept, "On"},
        {"b_mute", "maybe", kept, "Off"},
        {"wave", "saw 42", kept, "SAW 42"},
        {"wave", "2 kHz", kept},
    };
    juce::StringArray args{"texts", hostrun::bundle().getFullPathName()};
    for (const auto& c : cases) args.addArray({"--type", juce::String(c.id) + "=" + c.typed});
    const auto result = hostrun::runHost(args);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const auto lines = hostrun::linesStartingWith(result.output, "typed:");
    ASSERT_EQ(size_t(lines.size()), std::size(cases)) << result.output;

    const auto unquoted = [](const juce::String& s) { return s.unquoted(); };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const auto& c = cases[i];
        const auto& line = lines[i];
        ASSERT_EQ(field(line, "id"), vstId(c.id)) << line;
        const auto before = unquoted(field(line, "before")), shows = unquoted(field(line, "shows"));
        if (c.shown != nullptr)
            EXPECT_EQ(shows, c.shown) << c.id << " \"" << c.typed << "\": " << line;
        else if (std::isnan(c.value))
            EXPECT_EQ(shows, before) << c.id << " \"" << c.typed << "\" keeps the value: " << line;
        else
            EXPECT_NEAR(shows.getDoubleValue(), c.value, 1e-4 * std::max(1.0, std::abs(c.value)))
                << c.id << " \"" << c.typed << "\": " << line;
    }
}
