// The send buffers sum every lane's product with its send amount, in lane order. While no amount
// glides, the processor adds them several samples at a time (mono lanes' products shared by both
// sides); while one glides, it runs its plain per-sample loop over every lane. The two must give
// the same bits: a lane that never sounds, its sends kept gliding, adds nothing but zeros to the
// plain loop, so a processor whose sends all rest must render exactly what that one renders.

#include "common/FastPathCheck.h"
#include "common/ProcessorHarness.h"
#include "plugin/LaneIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using testproc::ProcessorHarness;

namespace
{

// The notes of every lane but `silent`: hits with overlapping tails, corners and dot mixed.
std::vector<testproc::Note> notesWithout(int silent)
{
    const int laneNote[5] = {36, 50, 62, 74, 86};
    std::vector<testproc::Note> notes;
    for (int hit = 0; hit < 12; ++hit)
        for (int lane = 0; lane < 5; ++lane)
            if (lane != silent)
                notes.push_back({long(hit * 2400 + lane * 331), laneNote[lane] + hit % 3, 1 + (hit + lane) % 5,
                                 70 + 4 * hit});
    return notes;
}

struct Case
{
    int silent;          // the lane without notes
    float amounts[5][4]; // per lane and effect; 0 leaves the lane out of that send
};

void render(ProcessorHarness& h, const std::vector<testproc::Note>& notes, int glidingLane, long samples,
            std::vector<float>& out)
{
    const int blocks[] = {61, 128, 13, 1000, 8};
    long pos = 0;
    for (int b = 0; pos < samples; ++b)
    {
        const int n = int(std::min<long>(blocks[b % 5], samples - pos));
        if (glidingLane >= 0)
            for (const char* id : aytumbo::kLaneIds[glidingLane].sends) h.set(id, b % 2 == 0 ? 0.3f : 0.6f);
        juce::AudioBuffer<float> buffer(2, n);
        juce::MidiBuffer midi;
        for (const auto& note : notes)
            if (note.sample >= pos && note.sample < pos + n)
                midi.addEvent(juce::MidiMessage::noteOn(note.channel, note.note, juce::uint8(note.velocity)),
                              int(note.sample - pos));
        h.processor().processBlock(buffer, midi);
        for (int ch = 0; ch < 2; ++ch) out.insert(out.end(), buffer.getReadPointer(ch), buffer.getReadPointer(ch) + n);
        pos += n;
    }
}

TEST(SendSums, RestingSendsSumToTheBitsOfThePlainLoop)
{
    const Case cases[] = {
        {0, {{0, 0, 0, 0}, {0.5f, 0.25f, 0.7f, 1.0f}, {1.0f, 0.5f, 0.3f, 0.2f}, {0.4f, 0.9f, 0.6f, 0.1f},
             {0.8f, 0.3f, 0.5f, 0.5f}}},
        {1, {{0.7f, 0.2f, 0.9f, 0.5f}, {0, 0, 0, 0}, {0.5f, 0, 1.0f, 0.3f}, {0, 0.6f, 0.2f, 0.8f},
             {0.3f, 0.3f, 0, 1.0f}}},
        {4, {{0.6f, 0.6f, 0.6f, 0.6f}, {0.1f, 0.9f, 0, 0.4f}, {0, 0.3f, 0.8f, 0.2f}, {0.5f, 0, 0.5f, 0.7f},
             {0, 0, 0, 0}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "silent lane " << c.silent);
        const auto notes = notesWithout(c.silent);
        std::vector<float> resting, gliding;
        for (const bool glide : {false, true})
        {
            ProcessorHarness h;
            for (int lane = 0; lane < 5; ++lane)
                for (int e = 0; e < 4; ++e) h.set(aytumbo::kLaneIds[lane].sends[e], c.amounts[lane][e]);
            h.set("delay_feedback", 0.7f);
            h.processor().prepareToPlay(h.sampleRate, h.blockSize); // the sends start at their amounts
            render(h, notes, glide ? c.silent : -1, 36000, glide ? gliding : resting);
        }
        EXPECT_EQ(fastpath::firstBitDifference(resting, gliding), -1);
        float peak = 0.0f;
        for (const float v : resting) peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.05f) << "the lanes play";
    }
}

} // namespace
