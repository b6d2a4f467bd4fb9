/*
 * Tests prepareSample, which takes a sound, its rate, a target rate and a maximum length. It
 * returns the samples from the onset on, resampled, normalised to a peak of 1 and faded linearly
 * to zero over the last 20 ms. The sounds come from DecayingSines, whose cosine phase puts the
 * onset on the first sample after the lead-in. Bad rates or lengths must give an empty result, and
 * damaged samples a finite, bounded one.
 */
#include "DecayingSines.h"

#include "common/Signal.h"
#include "library/analysis/PrepareSample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace aytumbo;
using analysistest::Sine;
using analysistest::sound;

TEST(PrepareSample, ResamplesFromTheOnsetFadesTheEndAndNormalises)
{
    struct Case
    {
        double from, to;
        double leadIn; // quiet start before the onset, s
        double seconds;
        float maxSeconds;
    };
    const Case cases[] = {
        {44100.0, 48000.0, 0.0, 1.0, 2.0f}, {48000.0, 48000.0, 0.0, 1.0, 2.0f},
        {96000.0, 44100.0, 0.25, 1.0, 2.0f}, {22050.0, 96000.0, 0.1, 0.5, 2.0f},
        {48000.0, 48000.0, 0.0, 3.0, 2.0f}, // longer than maxSeconds
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << " Hz, lead-in " << c.leadIn);
        const double hz = 441.0;
        const std::vector<float> src = sound(c.from, c.seconds, {{hz, 0.4}}, c.leadIn, 0.01);
        const std::vector<float> out = prepareSample(src, c.from, c.to, c.maxSeconds);

        // Counts only the samples after the lead-in. For example, 96 kHz with a 0.25 s lead-in
        // gives 120 000 - 24 000 = 96 000, which becomes 44 100 at 44.1 kHz.
        const double afterOnset = double(src.size()) - std::round(c.leadIn * c.from);
        // The last case is cut by maxSeconds: 3 s at 48 kHz is 144 000 samples, capped at 2 * 48
        // 000 = 96 000.
        const double expected = std::floor(std::min(afterOnset * c.to / c.from, double(c.maxSeconds) * c.to));
        EXPECT_NEAR(double(out.size()), expected, 1.0);

        // The onset (a cosine at full level) is the first sample; the pitch is kept.
        EXPECT_NEAR(out[0], 1.0, 1e-3);
        const size_t fade = size_t(std::floor(0.02 * c.to));
        // Zero crossings are counted only before the 20 ms fade.
        EXPECT_NEAR(testsig::zeroCrossingFrequency(out, 0, out.size() - fade, c.to), hz, 0.5);
        EXPECT_NEAR(testsig::peak(out), 1.0, 1e-6);

        EXPECT_EQ(out.back(), 0.0f);
    }
}

TEST(PrepareSample, LastTwentyMillisecondsFadeLinearlyToZero)
{
    for (double to : {44100.0, 48000.0, 96000.0})
    {
        SCOPED_TRACE(to);
        // A steady level: before the fade every sample is 1 after normalising.
        const std::vector<float> out = prepareSample(std::vector<float>(30000, 0.5f), 48000.0, to, 2.0f);
        const size_t m = size_t(std::floor(0.02 * to)), n = out.size();
        ASSERT_GT(n, 2 * m);
        // Sample n-1-j must equal j/m, so the last sample is 0. At 48 kHz, where m = 960, the
        // sample 480 before the last is 0.5.
        for (size_t j = 0; j < m; ++j) ASSERT_NEAR(out[n - 1 - j], double(j) / double(m), 1e-6) << j;
        // A constant 0.5 normalises to exactly 1, and resampling must leave it exactly flat up to
        // the fade.
        for (size_t i = 0; i < n - m; ++i) ASSERT_EQ(out[i], 1.0f) << i;
    }
}

TEST(PrepareSample, RefusedInputGivesNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<float> src = sound(48000.0, 0.5, {{300.0, 0.5}});
    struct Case
    {
        const char* name;
        std::vector<float> source;
        double from, to;
        float maxSeconds;
    };
    // Each case breaks one input: an empty source, a rate that is zero, negative, NaN or infinite,
    // or a length that is zero or NaN.
    const Case cases[] = {
        {"empty", {}, 48000.0, 48000.0, 2.0f},
        {"source rate 0", src, 0.0, 48000.0, 2.0f},
        {"target rate negative", src, 48000.0, -48000.0, 2.0f},
        {"source rate not a number", src, double(nan), 48000.0, 2.0f},
        {"target rate infinite", src, 48000.0, inf, 2.0f},
        {"no time", src, 48000.0, 48000.0, 0.0f},
        {"time not a number", src, 48000.0, 48000.0, nan},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(prepareSample(c.source, c.from, c.to, c.maxSeconds).empty()) << c.name;
}

TEST(PrepareSample, DamagedOrExtremeSoundsStayFiniteAndBounded)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> damaged = sound(48000.0, 0.5, {{300.0, 0.5}});
    // Every 1000th sample from index 100 on is spoilt, alternating between NaN and negative
    // infinity.
    for (size_t i = 100; i < damaged.size(); i += 1000) damaged[i] = i % 2000 == 100 ? nan : -std::numeric_limits<float>::infinity();
    std::vector<float> extreme(4800);
    for (size_t i = 0; i < extreme.size(); ++i) extreme[i] = i % 2 == 0 ? 3e38f : -3e38f;

    struct Case
    {
        const char* name;
        std::vector<float> source;
        double from, to;
        float maxSeconds;
        size_t size;
    };
    // 4800 samples at 48 kHz give 4410 at 44.1 kHz. 100 samples stretched from 1 Hz to 1 MHz would
    // make 1e8, so the size must stop at kMaxPreparedSamples.
    const Case cases[] = {
        {"NaN and infinite samples", damaged, 48000.0, 48000.0, 2.0f, damaged.size()},
        {"all NaN", std::vector<float>(1000, nan), 48000.0, 48000.0, 2.0f, 1000},
        {"largest floats", extreme, 48000.0, 44100.0, 2.0f, 4410},
        {"huge stretch", std::vector<float>(100, 0.5f), 1.0, 1e6, 1e9f, kMaxPreparedSamples},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<float> out = prepareSample(c.source, c.from, c.to, c.maxSeconds);
        EXPECT_NEAR(double(out.size()), double(c.size), 1.0);
        EXPECT_TRUE(testsig::allFinite(out));
        EXPECT_LE(testsig::peak(out), 1.0);
    }
}
