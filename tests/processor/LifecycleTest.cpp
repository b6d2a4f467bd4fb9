// What the processor keeps across its life: the editor's call-back, prepares at new rates.

#include "common/ProcessorHarness.h"
#include "common/Signal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// Passes by finishing: a second thread calls notifyEditor in a tight loop while this thread
// installs and clears the call-back 2000 times, so the swap and the call must be able to overlap
// without a crash.
TEST(Lifecycle, TheEditorCallBackCanBeClearedWhileAnotherThreadCallsIt)
{
    AyTumboProcessor proc;
    // The call-back only runs when a call falls between a set and the next clear, so the count
    // depends on scheduling and is never checked.
    std::atomic<int> calls{0};
    std::atomic<bool> stop{false};
    std::thread caller(
        [&]
        {
            while (!stop.load()) proc.notifyEditor();
        });
    for (int i = 0; i < 2000; ++i)
    {
        proc.setEditorNotify([&calls] { ++calls; });
        proc.setEditorNotify(nullptr);
    }
    // The caller loops until it sees stop, so it must be set before the join or the join never
    // returns.
    stop = true;
    caller.join();
    proc.notifyEditor(); // empty: nothing happens
    SUCCEED();
}

TEST(Lifecycle, APrepareAtANewRateKeepsThePatternAndPathsAndFollowsTheRate)
{
    testproc::ProcessorHarness h(44100.0, 512);
    auto& proc = h.processor();
    proc.setMotionPath(2, {{0.1f, 0.1f}, {0.9f, 0.9f}});
    proc.editPattern([](aytumbo::seq::Pattern& p) { p.lanes[1].length = 9; });
    const auto path = proc.motionPath(2);

    // Re-preparing at 96000 must leave the motion path set at 44100 and the pattern edit as they
    // were; the path is compared with the copy taken before.
    proc.prepareToPlay(96000.0, 512);
    EXPECT_EQ(proc.motionPath(2), path);
    EXPECT_EQ(proc.copyPattern().lanes[1].length, 9);

    // A tone lane renders at the right pitch at the new rate: METAL's single sine partial.
    h.sampleRate = 96000.0;
    h.set("wave", 0.0f);
    h.set("noise", 0.0f);
    h.set("ring", 0.0f);
    h.set("drive", 0.0f);
    // Applies the wave, noise, ring and drive changes to the played material before rendering, so
    // the render does not depend on a timer tick.
    proc.runMaintenance();
    const auto r = h.render(96000, {{0, 72, 5}});
    // A processor still timing itself at 44100 while running at 96000 would put this peak near 220
    // × 96000 / 44100 ≈ 479 Hz, far outside the 2 Hz allowed.
    EXPECT_NEAR(testsig::spectralPeak(r.left, 4096, 32768, 96000.0), 220.0, 2.0);
}

TEST(Lifecycle, ABlockLongerThanThePreparedSizeRendersCorrectly)
{
    // Both render in 10000-sample blocks, which exceed the 512 prepared for small but fit the
    // 16384 prepared for reference.
    testproc::ProcessorHarness small(48000.0, 512), reference(48000.0, 16384);
    const std::vector<testproc::Note> notes = {{100, 36}, {5000, 90}, {9000, 50}};
    const auto a = small.render(20000, notes, {10000, 10000});
    const auto b = reference.render(20000, notes, {10000, 10000});
    // The oversized blocks must give exactly the same samples as blocks that fit the prepared
    // size.
    EXPECT_EQ(a.left, b.left);
    // Rules out both renders being silent, which would pass the equality trivially.
    EXPECT_GT(testsig::peak(a.left), 0.1);
}
