// `aytumbo-host stress` on the built bundle: runs from a few seeds pass every check, a seed makes
// the same run every time, and a fault slipped in on purpose fails the run.

#include "common/HostRun.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

namespace
{

// Sanitizer builds bring their own allocator; the host counts no allocations there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kAllocationsCounted = false;
#else
// When true, the tests require zero plug-in allocations and a positive host count. When false,
// they instead expect the "not counted" text, or they skip the allocation test.
constexpr bool kAllocationsCounted = true;
#endif

// Seconds of random play per seed (the sound checks after resets come on top): about 20 s of work
// each in a Release build, twice that under AddressSanitizer.
constexpr const char* kSeconds = "60";

// Holds one host run's exit code and output together with its parsed report. Text values are read
// with values.at, which throws when the key is absent; numbers are read through number().
struct StressRun
{
    hostrun::Result result;
    std::map<std::string, std::string> values; // the "key: value" lines of the report

    long number(const std::string& key) const
    {
        const auto it = values.find(key);
        // A missing key gives -1, so a check such as EXPECT_EQ(number(k), 0) fails on a missing
        // line instead of reading it as zero.
        return it == values.end() ? -1 : juce::String(it->second).getLargeIntValue();
    }
};

StressRun stress(const juce::StringArray& options)
{
    // The subcommand and the bundle path come first, followed by the caller's options in the order
    // given.
    juce::StringArray args{"stress", hostrun::bundle().getFullPathName()};
    args.addArray(options);
    StressRun run;
    run.result = hostrun::runHost(args);
    run.values = hostrun::keyValues(run.result.output);
    return run;
}

struct Seed
{
    const char* seed;
    const char* rate; // the first prepare's rate
};

// Lets gtest print a parameter as its seed and rate in failure messages.
void PrintTo(const Seed& seed, std::ostream* os)
{
    *os << "seed " << seed.seed << " at " << seed.rate << " Hz";
}

class StressSeeds : public testing::TestWithParam<Seed>
{
};

TEST_P(StressSeeds, SurvivesEveryCheck)
{
    // Each seed runs for kSeconds at its own first rate, so three different sample rates are
    // covered.
    const auto run = stress({"--seed", GetParam().seed, "--rate", GetParam().rate, "--seconds", kSeconds});
    const auto& out = run.result.output;
    ASSERT_EQ(run.result.exitCode, 0) << out;
    EXPECT_EQ(run.values.at("result"), "pass") << out;

    EXPECT_EQ(run.number("non-finite samples"), 0) << out;
    EXPECT_EQ(run.number("samples beyond 1"), 0) << out;

    // Every reset was checked and every lane sounded after each: "K of K".
    const juce::String sound(run.values.at("sound after resets"));
    // Takes the count after the last " of " and rebuilds "K of K" from it. For example, "5 of 5"
    // passes. "4 of 5" reads 5, rebuilds "5 of 5" and fails.
    const auto resets = sound.fromLastOccurrenceOf(" of ", false, false).getIntValue();
    EXPECT_EQ(sound, juce::String(resets) + " of " + juce::String(resets));
    // Each prepare and each state load is a reset. With 3 prepares and 2 loads, the report must
    // say "5 of 5".
    EXPECT_EQ(resets, run.number("prepares") + run.number("states loaded")) << out;
    // Requiring at least two prepares and one load makes sure both kinds of reset were actually
    // checked.
    EXPECT_GE(run.number("prepares"), 2) << out;
    EXPECT_GE(run.number("states loaded"), 1) << out;

    // The run did what a demanding host does.
    EXPECT_GT(run.number("notes"), 1000) << out;
    EXPECT_GT(run.number("hostile values"), 100) << out;
    EXPECT_GT(run.number("transport changes"), 10) << out;

    if (kAllocationsCounted)
    {
        // On a counting build, any allocation counted against the plug-in fails the run.
        EXPECT_EQ(run.number("plug-in allocations"), 0) << out;
        // The counter is live: JUCE's hosting allocates on the first block.
        EXPECT_GT(run.number("host allocations"), 0) << out;
    }
    else
        EXPECT_EQ(run.values.at("plug-in allocations"), "not counted (sanitizer build)");
}

// The name generator gives the test names seed1, seed2 and seed3. Each seed is paired with a
// different first rate.
INSTANTIATE_TEST_SUITE_P(Seeds, StressSeeds,
                         testing::Values(Seed{"1", "48000"}, Seed{"2", "44100"}, Seed{"3", "96000"}),
                         [](const testing::TestParamInfo<Seed>& seed)
                         { return std::string("seed") + seed.param.seed; });

TEST(Stress, ASeedMakesTheSameRunEveryTime)
{
    // Two runs of seed 7 must match on every listed count. Seed 8 acts as a control: its action
    // count must differ, which shows the seed is what drives the run.
    const auto a = stress({"--seed", "7", "--seconds", "2"});
    const auto b = stress({"--seed", "7", "--seconds", "2"});
    const auto other = stress({"--seed", "8", "--seconds", "2"});
    ASSERT_EQ(a.result.exitCode, 0) << a.result.output;
    ASSERT_EQ(other.result.exitCode, 0) << other.result.output;

    for (const char* key : {"actions", "blocks", "notes", "automation values", "prepares", "states saved",
                            "states loaded", "sound after resets"})
        EXPECT_EQ(a.values.at(key), b.values.at(key)) << key;
    EXPECT_NE(a.values.at("actions"), other.values.at("actions"));
}

TEST(Stress, ANonFiniteSampleFailsTheRun)
{
    // Injecting a NaN must be caught as exactly one non-finite sample. The run must exit with code
    // 1 and name that count in its failure line.
    const auto run = stress({"--seed", "5", "--seconds", "2", "--debug-inject", "nan"});
    EXPECT_EQ(run.result.exitCode, 1) << run.result.output;
    EXPECT_EQ(run.values.at("result"), "FAIL");
    EXPECT_EQ(run.number("non-finite samples"), 1);
    EXPECT_EQ(run.values.at("failure"), "1 non-finite output samples");
}

TEST(Stress, SilenceAfterAResetFailsTheRun)
{
    // With silence injected, no reset passes its sound check, so the report reads "0 of K". K is
    // the sum of prepares and state loads.
    const auto run = stress({"--seed", "5", "--seconds", "1", "--debug-inject", "silence"});
    EXPECT_EQ(run.result.exitCode, 1) << run.result.output;
    EXPECT_EQ(run.values.at("result"), "FAIL");
    EXPECT_EQ(run.values.at("sound after resets"),
              "0 of " + std::to_string(run.number("prepares") + run.number("states loaded")));
    // Every lane of the first check is named.
    EXPECT_EQ(juce::String(run.values.at("failure")),
              "reset 1 (first prepare): BODY silent, peak -200.0 dBFS");
    // The failure line names only BODY, so the other lanes are looked for in the full output.
    for (const char* lane : {"SNARE", "MACHINE", "METAL", "HIHAT"})
        EXPECT_NE(run.result.output.find(std::string("reset 1 (first prepare): ") + lane + " silent"),
                  std::string::npos)
            << lane;
}

TEST(Stress, AnAllocationByThePlugInFailsTheRunAndOneByTheHostDoesNot)
{
    if (!kAllocationsCounted) GTEST_SKIP() << "allocations are not counted in sanitizer builds";

    // The clean run is the baseline. The host-side injection must add exactly one host allocation
    // to it; for example, 37 becomes 38.
    const auto clean = stress({"--seed", "5", "--seconds", "2"});
    const auto plugin = stress({"--seed", "5", "--seconds", "2", "--debug-inject", "plugin-alloc"});
    const auto host = stress({"--seed", "5", "--seconds", "2", "--debug-inject", "host-alloc"});
    ASSERT_EQ(clean.result.exitCode, 0) << clean.result.output;

    EXPECT_EQ(plugin.result.exitCode, 1) << plugin.result.output;
    EXPECT_GT(plugin.number("plug-in allocations"), 0);
    // The report places the injected plug-in allocation at block 200.
    EXPECT_TRUE(juce::String(plugin.values.at("first plug-in allocation")).startsWith("block 200 "))
        << plugin.result.output;

    EXPECT_EQ(host.result.exitCode, 0) << host.result.output;
    EXPECT_EQ(host.number("plug-in allocations"), 0);
    EXPECT_EQ(host.number("host allocations"), clean.number("host allocations") + 1);
}

TEST(Stress, RefusesBadOptions)
{
    struct Case
    {
        juce::StringArray options;
        const char* message;
    };
    // Every bad option must make the host exit with code 2 and print the listed message.
    const Case cases[] = {
        {{"--seed", "-1"}, "--seed -1: expected a whole number 0..4294967295"},
        {{"--seed", "1.5"}, "--seed 1.5: expected a whole number"},
        {{"--seconds", "0"}, "--seconds 0: expected a length in seconds"},
        {{"--rate", "1000"}, "--rate 1000: expected a sample rate in Hz"},
        {{"--debug-inject", "crash"},
         "--debug-inject crash: expected nan, plugin-alloc, host-alloc or silence"},
        {{"--seed"}, "--seed needs a value"},
        {{"--block", "64"}, "unknown option: --block"},
    };
    for (const auto& c : cases)
    {
        // Labels each failure with the options that caused it.
        SCOPED_TRACE(c.options.joinIntoString(" ").toStdString());
        const auto run = stress(c.options);
        EXPECT_EQ(run.result.exitCode, 2);
        EXPECT_NE(run.result.output.find(c.message), std::string::npos) << run.result.output;
    }
}

} // namespace
