#include "engine/waves/FramesFromSound.h"
#include "FrameSounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace aytumbo;
using namespace wavetest;

namespace
{
constexpr int kFrame = 128;

double framePeak(const std::vector<float>& frames, int k)
{
    double p = 0.0;
    for (int s = 0; s < kFrame; ++s) p = std::max(p, double(std::abs(frames[size_t(k * kFrame + s)])));
    return p;
}

// Mean squared difference of two frames.
double frameDistance(const std::vector<float>& a, int ka, const std::vector<float>& b, int kb)
{
    double d = 0.0;
    for (int s = 0; s < kFrame; ++s)
    {
        const double e = a[size_t(ka * kFrame + s)] - b[size_t(kb * kFrame + s)];
        d += e * e;
    }
    return d / kFrame;
}
} // namespace

TEST(DetectPeriod, FindsThePeriodOfPitchedSoundsAndNoneInNoise)
{
    struct Case
    {
        const char* what;
        std::vector<float> sound;
        double rate;
        double period; // 0: none
        double tolerance;
    };
    const Case cases[] = {
        {"saw 220 Hz at 48 kHz", saw(220.0, 0.5), 48000.0, 48000.0 / 220.0, 0.05},
        {"sine 100 Hz at 44.1 kHz", sine(100.0, 0.5, 44100.0), 44100.0, 441.0, 0.05},
        {"saw 1000 Hz at 96 kHz", saw(1000.0, 0.5, 96000.0), 96000.0, 96.0, 0.05},
        {"saw 45 Hz near the lowest", saw(45.0, 0.5), 48000.0, 48000.0 / 45.0, 1.0},
        {"white noise", noise(0.5), 48000.0, 0.0, 0.0},
        // Without a change in the window every lag would be a dip; silence has no period.
        {"silence", std::vector<float>(24000, 0.0f), 48000.0, 0.0, 0.0},
        {"a constant", std::vector<float>(24000, 0.5f), 48000.0, 0.0, 0.0},
        // maxLag 1200 + window 1920 + 2 samples are needed after the start.
        {"one sample too short", saw(220.0, 3121.0 / 48000.0), 48000.0, 0.0, 0.0},
        {"rate zero", saw(220.0, 0.5), 0.0, 0.0, 0.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(detectPeriod(c.sound, 0, c.rate), c.period, c.tolerance);
    }
    // Just long enough reads a period.
    EXPECT_NEAR(detectPeriod(saw(220.0, 3122.0 / 48000.0), 0, 48000.0), 48000.0 / 220.0, 0.05);
    // From a start past the end: none.
    const auto s = saw(220.0, 0.1);
    EXPECT_EQ(detectPeriod(s, s.size() + 10, 48000.0), 0.0);
}

TEST(FramesFromSound, ASawGivesFramesThatStartAtRisingZeroCrossingsWithPeakOne)
{
    std::vector<float> frames;
    double hz = -1.0;
    const int count = framesFromSound(saw(220.0, 1.0), 48000.0, frames, 32, &hz);
    ASSERT_EQ(count, 32);
    ASSERT_EQ(frames.size(), size_t(32 * kFrame));
    EXPECT_NEAR(hz, 220.0, 0.05);
    for (int k = 0; k < count; ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_NEAR(framePeak(frames, k), 1.0, 1e-5);
        const float* f = frames.data() + k * kFrame;
        // One cycle of the rising ramp that starts at its zero crossing: near 0 and rising at the
        // start, the drop half-way, and the seam bends the end back toward the start.
        EXPECT_NEAR(f[0], 0.0, 0.05);
        EXPECT_GT(f[1], f[0]);
        EXPECT_GT(f[60], 0.8);
        EXPECT_LT(f[68], -0.8);
        EXPECT_LT(std::abs(f[127] - f[0]), 0.15);
        EXPECT_LT(frameDistance(frames, k, frames, 0), 1e-4);
    }
}

TEST(FramesFromSound, NoiseGivesFramesOf110HzPeriodsWithoutPitch)
{
    std::vector<float> frames;
    double hz = -1.0;
    EXPECT_EQ(framesFromSound(noise(1.0), 48000.0, frames, 32, &hz), 32);
    EXPECT_EQ(hz, 0.0);
    // A frame holds one 110 Hz period: a noise with a 110 Hz period repeats in every frame.
    auto looped = noise(1.0 / 110.0);
    std::vector<float> repeated;
    for (int i = 0; i < 110; ++i) repeated.insert(repeated.end(), looped.begin(), looped.end());
    double looping = -1.0;
    EXPECT_EQ(framesFromSound(repeated, 48000.0, frames, 8, &looping), 8);
    EXPECT_NEAR(looping, 48000.0 / double(looped.size()), 0.5);
}

TEST(FramesFromSound, FrameCountFollowsTheRequestClampedTo1To64)
{
    const auto s = saw(220.0, 1.0);
    std::vector<float> frames;
    const std::pair<int, int> cases[] = {{1, 1}, {32, 32}, {64, 64}, {0, 1}, {-5, 1}, {200, 64}};
    for (const auto& [asked, expected] : cases)
    {
        EXPECT_EQ(framesFromSound(s, 48000.0, frames, asked, nullptr), expected) << asked;
        EXPECT_EQ(frames.size(), size_t(expected * kFrame)) << asked;
    }
}

TEST(FramesFromSound, SoundsThatGiveNoFramesAreRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A burst of 9 ms within silence (trimmed to under 10 ms), and one of 15 ms of noise: over
    // 10 ms but under two 110 Hz periods plus four samples (2 x 437 + 4 = 878 samples).
    const auto shortBurst =
        joined(joined(std::vector<float>(4800, 0.0f), saw(220.0, 0.009)), std::vector<float>(4800, 0.0f));
    struct Case
    {
        const char* what;
        std::vector<float> sound;
        double rate;
    };
    const Case cases[] = {
        {"empty", {}, 48000.0},
        {"silence", std::vector<float>(48000, 0.0f), 48000.0},
        {"below 1e-5", saw(220.0, 1.0, 48000.0, 0.9e-5), 48000.0},
        {"a burst under 10 ms", shortBurst, 48000.0},
        {"under two periods", noise(0.015), 48000.0},
        {"rate 0", saw(220.0, 1.0), 0.0},
        {"rate NaN", saw(220.0, 1.0), nan},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<float> frames(5, 1.0f);
        double hz = 5.0;
        EXPECT_EQ(framesFromSound(c.sound, c.rate, frames, 32, &hz), 0);
        EXPECT_TRUE(frames.empty());
    }
    // Just above the floor still gives frames.
    std::vector<float> frames;
    EXPECT_EQ(framesFromSound(saw(220.0, 1.0, 48000.0, 2e-5), 48000.0, frames, 4, nullptr), 4);
}

TEST(FramesFromSound, ASilentGapRepeatsTheFrameBeforeIt)
{
    // 0.4 s of saw, 0.4 s of silence, 0.4 s of sine: the frames that start in the gap are copies
    // of the last saw frame, never silent frames.
    const auto sound = joined(joined(saw(220.0, 0.4), std::vector<float>(19200, 0.0f)), sine(220.0, 0.4));
    std::vector<float> frames;
    ASSERT_EQ(framesFromSound(sound, 48000.0, frames, 32, nullptr), 32);
    int sawLike = 0, sineLike = 0;
    for (int k = 0; k < 32; ++k)
    {
        EXPECT_NEAR(framePeak(frames, k), 1.0, 1e-5) << k;
        const bool nearSaw = frameDistance(frames, k, frames, 0) < 1e-3;
        const bool nearSine = frameDistance(frames, k, frames, 31) < 1e-3;
        sawLike += nearSaw;
        sineLike += nearSine;
        if (k > 0 && nearSaw)
        {
            EXPECT_LT(frameDistance(frames, k - 1, frames, 0), 1e-3) << k; // the saw frames come first
        }
    }
    // Starts spread over 1.2 s minus two periods: those below 0.8 s (the saw and the gap) are
    // frames 0..20.
    EXPECT_EQ(sawLike, 21);
    EXPECT_EQ(sineLike, 11);
}

TEST(FramesFromSound, NonFiniteSamplesCountAsZero)
{
    auto sound = saw(220.0, 1.0);
    for (size_t i = 1000; i < sound.size(); i += 997)
        sound[i] =
            (i / 997) % 2 ? std::numeric_limits<float>::infinity() : std::numeric_limits<float>::quiet_NaN();
    std::vector<float> frames;
    double hz = 0.0;
    ASSERT_EQ(framesFromSound(sound, 48000.0, frames, 32, &hz), 32);
    EXPECT_NEAR(hz, 220.0, 1.0);
    for (float v : frames) ASSERT_TRUE(std::isfinite(v));
}
