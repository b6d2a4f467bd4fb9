// Which lane a note plays and where on the pad: note ranges and MIDI channels.

#include "common/ProcessorHarness.h"
#include "common/Signal.h"

#include <gtest/gtest.h>

using testproc::ProcessorHarness;

namespace
{
// Peak output of one note with only `lane` audible (solo), or with every lane but `lane` (mute).
double peakWith(int note, int lane, const char* how)
{
    ProcessorHarness h;
    const juce::String id = juce::String(aytumbo::kLaneIds[lane].mute).dropLastCharacters(4) + how;
    h.set(id.toRawUTF8(), 1.0f);
    h.processor().prepareToPlay(h.sampleRate, h.blockSize); // no 5 ms ramp at the start
    return testsig::peak(h.render(9600, {{0, note}}).left);
}
} // namespace

TEST(NoteMapping, BoundaryNotesReachTheirLanes)
{
    const std::pair<int, int> cases[] = {{47, 0}, {48, 1}, {59, 1}, {60, 2}, {71, 2},
                                         {72, 3}, {83, 3}, {84, 4}, {0, 0},  {127, 4}};
    for (const auto& [note, lane] : cases)
    {
        SCOPED_TRACE(testing::Message() << "note " << note << " lane " << lane);
        EXPECT_GT(peakWith(note, lane, "solo"), 1e-3);
        EXPECT_EQ(peakWith(note, lane, "mute"), 0.0);
    }
}

TEST(NoteMapping, ChannelsTwoToFivePlayTheCornersAndTheOthersTheDot)
{
    auto render = [](int channel, float dotX, float dotY)
    {
        ProcessorHarness h;
        h.set("h_x", dotX);
        h.set("h_y", dotY);
        return h.render(4800, {{0, 90, channel}}).left;
    };
    // Corner k sounds as the dot placed on that corner; channel 1 and 6..16 follow the dot.
    const std::tuple<int, float, float> corners[] = {
        {2, 0.0f, 0.0f}, {3, 1.0f, 0.0f}, {4, 0.0f, 1.0f}, {5, 1.0f, 1.0f}};
    for (const auto& [channel, x, y] : corners)
    {
        SCOPED_TRACE(channel);
        const auto atCorner = render(channel, 0.5f, 0.5f);
        EXPECT_EQ(atCorner, render(1, x, y));
        EXPECT_EQ(atCorner, render(7, x, y));
        EXPECT_EQ(atCorner, render(16, x, y));
        EXPECT_NE(atCorner, render(1, 0.5f, 0.5f));
    }
}
