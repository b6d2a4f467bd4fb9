// Typed values through the built bundle, as a host's parameter box sees them: every parameter's
// text reads back as itself (VST3 getParamStringByValue and getParamValueByString), and the
// parameters with texts of their own keep their value when a text cannot be read.

#include "common/HostRun.h"

#include <gtest/gtest.h>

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
        {"wave", "95"},      {"m_wave", "96"},     {"b_wave", "16"},     {"s_wave", "16"},
        {"h_wave", "16"},    {"s_gate", "1001"},   {"h_choke", "1001"},  {"b_env_r", "1001"},
        {"s_env_r", "1001"}, {"m_env_r", "1001"},  {"x_env_r", "1001"},  {"h_env_r", "1001"},
    };
    for (const auto& c : withReaders)
    {
        const auto line = lineOf(lines, vstId(c.id));
        EXPECT_EQ(field(line, "values"), c.values) << c.id << ": " << line;
        EXPECT_EQ(field(line, "keeps"), "yes") << c.id << ": " << line;
    }
    EXPECT_EQ(field(lineOf(lines, vstId("bpm")), "values"), "2001");
}
