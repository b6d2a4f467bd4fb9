#include "plugin/WaveFileFrames.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using aytumbo::WaveFileFrames;

namespace
{
// n frames of 128 samples, every sample of frame f equal to value + f / 8.
std::vector<float> framesOf(int n, float value)
{
    std::vector<float> f(size_t(n) * 128);
    for (size_t i = 0; i < f.size(); ++i) f[i] = value + float(i / 128) / 8.0f;
    return f;
}

bool install(WaveFileFrames& w, int n, float value, const char* name = "x")
{
    const auto f = framesOf(n, value);
    return w.install(f.data(), f.size(), n, name, "/p/x.wav", 110.0);
}
} // namespace

TEST(WaveFileFrames, FreshHoldsNothing)
{
    WaveFileFrames w;
    EXPECT_EQ(w.active(), 0);
    EXPECT_EQ(w.count(), 0);
    EXPECT_EQ(w.shownCount(), 0);
    EXPECT_TRUE(w.name().isEmpty());
    const auto frames = w.beginBlock();
    EXPECT_EQ(frames.data, nullptr);
    EXPECT_EQ(frames.count, 0);
}

TEST(WaveFileFrames, InstallCountIsTheSmallestOfAskedHeldAnd64)
{
    struct Case
    {
        int held, asked, expected;
    };
    const Case cases[] = {{5, 5, 5}, {5, 9, 5}, {9, 5, 5}, {70, 70, 64}, {0, 5, 0}, {5, 0, 0}, {5, -3, 0}};
    for (const auto& c : cases)
    {
        WaveFileFrames w;
        const auto f = framesOf(c.held, 0.5f);
        EXPECT_EQ(w.install(f.data(), f.size(), c.asked, "n", "p", 0.0), c.expected > 0)
            << c.held << " " << c.asked;
        EXPECT_EQ(w.count(), c.expected);
        EXPECT_EQ(w.active(), c.expected > 0 ? 1 : 0);
    }
}

// The audio thread sees the frames of the buffer it was handed, and a buffer it used is rewritten
// only after 5 s of audio without use; meanwhile the new frames wait and are shown at once.
TEST(WaveFileFrames, AUsedBufferIsRewrittenOnlyAfterFiveQuietSeconds)
{
    WaveFileFrames w;
    ASSERT_TRUE(install(w, 4, 1.0f, "first")); // into buffer 1, never used
    const auto playing = w.beginBlock();       // a note takes buffer 1
    ASSERT_EQ(playing.count, 4);
    EXPECT_EQ(playing.data[3 * 128], 1.375f);

    ASSERT_TRUE(install(w, 3, -1.0f, "second")); // into buffer 0: no voice has used it
    EXPECT_EQ(w.active(), 0);
    EXPECT_EQ(w.count(), 3);

    // Buffer 1 was used at 0 s and a voice still reads it at 3 s.
    EXPECT_FALSE(install(w, 2, 2.0f, "third"));
    EXPECT_TRUE(w.hasPending());
    EXPECT_EQ(w.active(), 0);
    EXPECT_EQ(w.count(), 3);
    EXPECT_EQ(w.shownCount(), 2);
    EXPECT_EQ(w.shownFrames()[128], 2.125f);
    EXPECT_EQ(w.name(), "third");
    EXPECT_EQ(playing.data[3 * 128], 1.375f); // the sounding voice's frames are untouched

    w.endBlock(0.01);
    w.endBlock(3.0);
    w.noteReading(playing.data); // still read during the block that ends at 3.01 + 1 s
    w.endBlock(1.0);
    w.endBlock(4.99);
    EXPECT_FALSE(w.publishPending());
    EXPECT_EQ(playing.data[0], 1.0f);
    w.endBlock(0.02);
    EXPECT_TRUE(w.publishPending());
    EXPECT_FALSE(w.hasPending());
    EXPECT_EQ(w.active(), 1);
    EXPECT_EQ(w.count(), 2);
    const auto now = w.beginBlock();
    EXPECT_EQ(now.data, playing.data);
    EXPECT_EQ(now.data[128], 2.125f);
    EXPECT_FALSE(w.publishPending()); // nothing left to publish
}

TEST(WaveFileFrames, AStopAndReprepareFreesBothBuffers)
{
    WaveFileFrames w;
    install(w, 4, 1.0f);
    w.beginBlock();
    install(w, 4, 2.0f);
    EXPECT_FALSE(install(w, 4, 3.0f));
    w.forgetUse(); // the voices were reset
    EXPECT_TRUE(w.publishPending());
    EXPECT_EQ(w.count(), 4);
}

TEST(WaveFileFrames, ForgetDropsCountNamePitchAndPendingFrames)
{
    WaveFileFrames w;
    install(w, 4, 1.0f);
    w.beginBlock();
    install(w, 4, 2.0f);
    install(w, 5, 3.0f); // pending
    ASSERT_TRUE(w.hasPending());
    w.forget();
    EXPECT_EQ(w.count(), 0);
    EXPECT_EQ(w.shownCount(), 0);
    EXPECT_FALSE(w.hasPending());
    EXPECT_TRUE(w.name().isEmpty());
    EXPECT_TRUE(w.path().isEmpty());
    EXPECT_EQ(w.hz(), 0.0);
    EXPECT_EQ(w.beginBlock().count, 0);
    w.endBlock(10.0);
    EXPECT_FALSE(w.publishPending());
    EXPECT_EQ(w.count(), 0);
}

TEST(WaveFileFrames, SamplesAndPitchAreMadeSafe)
{
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> frames(128, 0.5f);
    frames[1] = std::numeric_limits<float>::quiet_NaN();
    frames[2] = inf;
    frames[3] = -1e30f;
    frames[4] = 7.5f;
    WaveFileFrames w;
    w.install(frames.data(), frames.size(), 1, "n", "p", double(inf));
    const auto got = w.beginBlock();
    const float expected[] = {0.5f, 0.0f, 0.0f, -8.0f, 7.5f, 0.5f};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(got.data[i], expected[i]) << i;
    EXPECT_EQ(w.hz(), 0.0);
    w.install(frames.data(), frames.size(), 1, "n", "p", -3.0);
    EXPECT_EQ(w.hz(), 0.0);
}
