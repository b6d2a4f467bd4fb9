// Turning a recording into a lane sample: onset trim, 4 s, peak 0.9, the fade, 16-bit values, the
// limits, and the peak overview.

#include "SoundFiles.h"
#include "library/samples/LaneSampleFile.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace aytumbo;
using namespace soundfiles;

namespace
{
float quantised(double x)
{
    return float(std::nearbyint(x * 32767.0) / 32767.0);
}

// Every value is the float nearest to a whole multiple of 1/32767.
bool on16BitGrid(const std::vector<float>& x)
{
    for (float v : x)
        if (quantised(double(v)) != v) return false;
    return true;
}
} // namespace

TEST(LaneSampleLoad, KeepsFourSecondsFromTheHitNormalisedFadedAndQuantised)
{
    // One second of silence, then five seconds of a decaying tone that peaks at its first sample.
    for (Kind kind : {Kind::wav, Kind::aiff, Kind::flac})
    {
        SCOPED_TRACE(extensionOf(kind));
        const double rate = 22050.0;
        const auto file = writeMono("Clap 1", kind, rate, hitAfterSilence(rate, size_t(rate), 5.0, 0.5f));
        const LaneSampleLoad load = loadLaneSampleFile(file);
        ASSERT_NE(load.sample, nullptr) << load.error;
        const auto& s = load.sample->samples;
        EXPECT_EQ(load.name, "Clap 1");
        EXPECT_EQ(load.sample->sampleRate, rate);
        ASSERT_EQ(s.size(), size_t(4 * rate));
        EXPECT_FLOAT_EQ(s[0], quantised(0.9)); // the hit is the first sample, at the peak
        float peak = 0.0f;
        for (float v : s) peak = std::max(peak, std::abs(v));
        EXPECT_FLOAT_EQ(peak, quantised(0.9));
        EXPECT_EQ(s.back(), 0.0f);
        EXPECT_TRUE(on16BitGrid(s));
    }
}

TEST(LaneSampleLoad, TrimsBelowTwoPerCentAndFadesTheLastThreeMilliseconds)
{
    // 8000 Hz: the fade is 24 samples. Peak 1; the lead-in stays below 2 % of it.
    std::vector<float> x(60, 0.0199f);
    x.push_back(0.02f); // the first sample at 2 % of the peak
    x.push_back(1.0f);
    x.resize(x.size() + 100, 0.5f);
    const auto sample = makeLaneSample(x, 8000.0);
    ASSERT_NE(sample, nullptr);
    const auto& s = sample->samples;
    ASSERT_EQ(s.size(), 102u);
    EXPECT_FLOAT_EQ(s[0], quantised(0.02 * 0.9));
    EXPECT_FLOAT_EQ(s[1], quantised(0.9));
    EXPECT_FLOAT_EQ(s[50], quantised(0.45));
    for (int j = 0; j < 24; ++j) EXPECT_FLOAT_EQ(s[size_t(101 - j)], quantised(0.45 * j / 24.0)) << j;
    EXPECT_FLOAT_EQ(s[101 - 24], quantised(0.45));
}

TEST(LaneSampleLoad, RefusesSilenceSlowRatesAndTooFewSamples)
{
    struct Case
    {
        const char* what;
        std::vector<float> mono;
        double rate;
        bool accepted;
    };
    const Case cases[] = {
        {"7999 Hz", std::vector<float>(100, 0.5f), 7999.0, false},
        {"8000 Hz", std::vector<float>(100, 0.5f), 8000.0, true},
        {"768000 Hz", std::vector<float>(100, 0.5f), 768000.0, true},
        {"768001 Hz", std::vector<float>(100, 0.5f), 768001.0, false},
        {"silence", std::vector<float>(100, 0.0f), 8000.0, false},
        {"a peak below 0.00001", std::vector<float>(100, 0.000009f), 8000.0, false},
        {"15 samples from the onset", std::vector<float>(15, 0.5f), 8000.0, false},
        {"16 samples from the onset", std::vector<float>(16, 0.5f), 8000.0, true},
        {"NaN samples only", std::vector<float>(100, std::numeric_limits<float>::quiet_NaN()), 8000.0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto sample = makeLaneSample(c.mono, c.rate);
        EXPECT_EQ(sample != nullptr, c.accepted);
        if (sample != nullptr)
        {
            EXPECT_TRUE(on16BitGrid(sample->samples));
        }
    }

    // The same limits reached through files.
    EXPECT_EQ(loadLaneSampleFile(writeMono("slow", Kind::wav, 7999.0, std::vector<float>(100, 0.5f))).sample, nullptr);
    EXPECT_NE(loadLaneSampleFile(writeMono("slowest", Kind::wav, 8000.0, std::vector<float>(100, 0.5f))).sample,
              nullptr);
    EXPECT_EQ(loadLaneSampleFile(writeMono("quiet", Kind::flac, 44100.0, std::vector<float>(1000, 0.0f))).sample,
              nullptr);
}

TEST(LaneSampleLoad, OverviewKeepsEachBucketsPeakInSixtyFourBitArithmetic)
{
    LaneSample s;
    s.samples = {0.1f, -0.5f, 0.2f, 0.3f};
    struct Case
    {
        int n;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {2, {0.5f, 0.3f}},
        {1, {0.5f}},
        {8, {0.1f, 0.0f, 0.5f, 0.0f, 0.2f, 0.0f, 0.3f, 0.0f}}, // buckets that receive no sample stay 0
        {0, {}},
        {-3, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(sampleOverview(s, c.n), c.expected) << c.n;

    // 4 s at 768 kHz into the widest overview: n * i passes 2^32 long before the end.
    LaneSample longest;
    longest.samples.assign(3072000, 0.0f);
    longest.samples.back() = 0.75f;
    longest.samples[2000000] = 0.5f;
    const auto peaks = sampleOverview(longest, kMaxOverviewBuckets);
    ASSERT_EQ(peaks.size(), size_t(kMaxOverviewBuckets));
    EXPECT_EQ(peaks.back(), 0.75f);
    EXPECT_EQ(peaks[size_t(int64_t(kMaxOverviewBuckets) * 2000000 / 3072000)], 0.5f);
    EXPECT_TRUE(sampleOverview(longest, kMaxOverviewBuckets + 1).empty());
}

TEST(LaneSampleLoad, OnlyBodySnareAndHihatHaveSlots)
{
    const int expected[] = {0, 1, -1, -1, 2};
    for (int lane = 0; lane < 5; ++lane) EXPECT_EQ(sampleSlotOfLane(lane), expected[lane]) << lane;
    EXPECT_EQ(sampleSlotOfLane(-1), -1);
    EXPECT_EQ(sampleSlotOfLane(5), -1);
}
