// The built bundle as a VST3 host sees it: module exports, factory, classes, buses and layouts.

#include "common/HostRun.h"

#include <gtest/gtest.h>

namespace
{

// Runs the host tool's "info" command on the built bundle once for the whole suite and keeps its
// exit code and output in static members, so every test below reads the same report without
// starting the host again.
class BundleInfo : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        auto result = hostrun::runHost({"info", hostrun::bundle().getFullPathName()});
        exitCode = result.exitCode;
        output = result.output;
    }

    // Parses the whole output into a key-value map on each call; an absent key comes back as
    // "<missing key>", so a failed expectation names the key that was not reported instead of
    // comparing against an empty string.
    static std::string value(const std::string& key)
    {
        const auto values = hostrun::keyValues(output);
        const auto it = values.find(key);
        return it != values.end() ? it->second : "<missing " + key + ">";
    }

    // Starts at -1 so the tests that assert a zero exit code fail if the host run never filled it
    // in.
    static inline int exitCode = -1;
    static inline std::string output;
};

// Lists the module's defined dynamic symbols with nm and keeps only three-token lines whose type
// is "T", the symbols defined in the text section, so undefined or data symbols cannot satisfy the
// check.
TEST(BundleModule, ExportsTheLinuxEntryPoints)
{
    const auto result =
        hostrun::runProgram({"nm", "-D", "--defined-only", hostrun::moduleFile().getFullPathName()});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    juce::StringArray exportedFunctions;
    // An empty prefix matches every line of nm's output.
    for (const auto& line : hostrun::linesStartingWith(result.output, ""))
    {
        const auto tokens = juce::StringArray::fromTokens(line, " ", "");
        if (tokens.size() == 3 && tokens[1] == "T") exportedFunctions.add(tokens[2]);
    }
    for (const char* symbol : {"GetPluginFactory", "ModuleEntry", "ModuleExit"})
        EXPECT_TRUE(exportedFunctions.contains(symbol)) << symbol << " is not exported:\n" << result.output;
}

TEST_F(BundleInfo, FactoryVendorAndClassCount)
{
    ASSERT_EQ(exitCode, 0) << output;
    EXPECT_EQ(value("factory.vendor"), "KELPO SOUND");
    EXPECT_EQ(value("classes"), "2");
}

TEST_F(BundleInfo, BothClassesDescribeTheInstrument)
{
    struct Expected
    {
        const char* category;
        const char* cid;
    };
    const Expected classes[] = {
        {"Audio Module Class", "ABCDEF01 9182FAEB 4B6C706F 41795462"},
        {"Component Controller Class", "ABCDEF01 1234ABCD 4B6C706F 41795462"},
    };

    for (size_t i = 0; i < std::size(classes); ++i)
    {
        SCOPED_TRACE(classes[i].category);
        // For example, i = 1 reads keys such as "class[1].category" and "class[1].cid", so the
        // order of the expected array must follow the order in which the host reports the classes.
        const auto prefix = "class[" + std::to_string(i) + "].";
        EXPECT_EQ(value(prefix + "category"), classes[i].category);
        EXPECT_EQ(value(prefix + "cid"), classes[i].cid);
        EXPECT_EQ(value(prefix + "name"), "Ay Tumbo");
        EXPECT_EQ(value(prefix + "subCategories"), "Instrument|Synth");
        EXPECT_EQ(value(prefix + "vendor"), "KELPO SOUND");
        EXPECT_EQ(value(prefix + "version"), "0.1.0");
        // The SDK bundled with JUCE 7.0.5.
        EXPECT_EQ(value(prefix + "sdkVersion"), "VST 3.7.2");
    }
}

TEST_F(BundleInfo, OneStereoOutputAndOneSixteenChannelMidiInput)
{
    ASSERT_EQ(exitCode, 0) << output;
    // Whole bus lines are compared in order, so any change to a name, channel count or activation
    // flag fails here.
    const auto buses = hostrun::linesStartingWith(output, "bus: ");
    const juce::StringArray expected{
        "bus: audio output 0 \"Output\" channels=2 type=main defaultActive=yes",
        "bus: event input 0 \"MIDI Input\" channels=16 type=main defaultActive=yes",
    };
    // Exactly these: no audio input, no MIDI output, no aux buses.
    EXPECT_EQ(buses, expected) << output;
    EXPECT_EQ(value("plugin.isInstrument"), "yes");
}

TEST_F(BundleInfo, AcceptsOnlyAStereoOutput)
{
    EXPECT_EQ(value("layout.output.stereo"), "accepted");
    EXPECT_EQ(value("layout.output.mono"), "refused");
    EXPECT_EQ(value("layout.output.5.1"), "refused");
}

TEST_F(BundleInfo, ListsParametersWithoutTheWrappersMidiControllerMappings)
{
    // The plug-in's own parameters are checked with the parameter set. The wrapper adds a bypass
    // parameter, listed, and 16 x 130 MIDI-controller mappings, only counted.
    juce::String bypass;
    for (const auto& line : hostrun::linesStartingWith(output, "param["))
    {
        // Any listed controller mapping would show up as a parameter named with "MIDI CC".
        EXPECT_FALSE(line.contains("MIDI CC")) << line;
        if (line.contains("name=\"Bypass\"")) bypass = line;
    }
    ASSERT_TRUE(bypass.isNotEmpty()) << output;
    EXPECT_EQ(hostrun::field(bypass, "text"), "\"Off\"");
    EXPECT_EQ(hostrun::field(bypass, "steps"), "2");
    EXPECT_EQ(hostrun::field(bypass, "discrete"), "yes");
    // 16 channels times 130 mappings each gives 2080.
    EXPECT_EQ(value("midiControllerParameters"), "2080");
}

} // namespace
