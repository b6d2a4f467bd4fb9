/*
 * Tests runTransport, which for each block decides whether the sequencer plays, from which beat
 * and at what tempo, and writes the pattern's MIDI for that block. A Rig holds the TransportState
 * that carries over between blocks, the inputs, the audio thread's copy of the pattern and the
 * MIDI buffer. It calls runTransport once per block and collects the events on an absolute sample
 * clock. Between blocks the tests change host fields or the internal clock switch. They then check
 * the returned TransportBlock, the state fields and the sample each note lands on.
 */
#include "SeqEvents.h"

#include "seq/Transport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace aytumbo::seq;
using namespace seqtest;

namespace
{
// Drives runTransport block by block the way the processor does and keeps the MIDI it wrote on
// an absolute sample clock.
struct Rig
{
    TransportState state;
    TransportInputs in;
    Pattern audio = defaultPattern();
    juce::MidiBuffer midi;
    // Absolute sample of the next block's first sample; advanced by n after every block so events
    // from different blocks share one clock.
    long sample = 0;
    std::vector<Event> events;

    // 48 kHz at 120 BPM gives 24000 samples per beat, which the later tests use to turn sample
    // counts into host ppq (512 samples = 512 / 24000 beats).
    Rig()
    {
        in.sampleRate = 48000.0;
        in.bpm = 120.0f;
    }

    // One block; returns what it decided and the events it wrote (offsets within the block).
    TransportBlock block(int n, std::vector<Event>* blockEvents = nullptr)
    {
        const auto b = runTransport(state, in, audio, midi, n);
        // Every event runTransport writes must lie inside the block it rendered.
        for (const auto meta : midi)
            EXPECT_TRUE(meta.samplePosition >= 0 && meta.samplePosition < n) << meta.samplePosition;
        appendEvents(midi, sample, events);
        if (blockEvents != nullptr)
        {
            // Cleared first so the caller sees only this block's events, with offsets from the
            // block start rather than the absolute clock.
            blockEvents->clear();
            appendEvents(midi, 0, *blockEvents);
        }
        sample += n;
        return b;
    }

    // Sets every host flag a usable host position needs; tests that want an unusable host override
    // single fields afterwards.
    void hostPlaysAt(double ppq, double bpm = 120.0)
    {
        in.host.playing = true;
        in.host.hasPosition = true;
        in.host.ppq = ppq;
        in.host.hasBpm = true;
        in.host.bpm = bpm;
    }
    void hostStops() { in.host.playing = false; }
};

// What a stop writes: one all-notes-off on channel 1 at the block's first sample.
const std::vector<Event> kAllNotesOff = {{0, Kind::AllNotesOff, 1, 0, 0}};
} // namespace

TEST(Transport, EveryStepOnceOnItsSampleWithHostPositionsFromSampleCounts)
{
    // 44.1 kHz, 140 BPM: 18900 samples per beat; 441-sample blocks divide no step. Every lane has
    // all its 32 steps on, each lane another rate; some ratchet.
    constexpr long kSpb = 18900;
    const int ratchets[kNumLanes] = {1, 2, 3, 1, 1};
    Rig rig;
    rig.in.sampleRate = 44100.0;
    rig.in.gate = 0.5f;
    rig.audio = Pattern();
    for (int l = 0; l < kNumLanes; ++l)
    {
        rig.audio.lanes[l].length = 32;
        rig.audio.lanes[l].rate = l;
        for (auto& s : rig.audio.lanes[l].steps)
        {
            s.on = 1;
            s.ratchet = uint8_t(ratchets[l]);
        }
    }

    // 3000 × 441 = 1323000 samples, and 1323000 / 18900 = 70 beats.
    const long blocks = 3000, total = blocks * 441; // 70 beats
    for (long b = 0; b < blocks; ++b)
    {
        // The host position comes from the block's first sample, 441 × b × 140 / 60 / 44100 beats,
        // so it carries the same rounding as a host's report.
        rig.hostPlaysAt(double(b * 441) * 140.0 / 60.0 / 44100.0, 140.0);
        rig.block(441);
    }

    // Steps per beat of rates 0..4, so lane l's hits come den = steps per beat × ratchet times per
    // beat.
    const int stepsPerBeatOf[kNumLanes] = {2, 3, 4, 6, 8};
    for (int l = 0; l < kNumLanes; ++l)
    {
        // Hit k starts at k * kSpb / (s * r) samples and ends half a hit later, both floored;
        // exact integer arithmetic, independent of the scheduler's doubles.
        const long den = stepsPerBeatOf[l] * ratchets[l];
        std::vector<long> ons, offs;
        // Example, lane 2: den = 4 × 3 = 12. Hits are at 1575k. Offs are at floor((2k+1) × 18900 /
        // 24), that is 787, 2362, 3937 and so on. Gate 0.5 ends each note half a hit after its
        // start.
        for (long k = 0; k * kSpb / den < total; ++k)
        {
            ons.push_back(k * kSpb / den);
            if ((2 * k + 1) * kSpb / (2 * den) < total) offs.push_back((2 * k + 1) * kSpb / (2 * den));
        }
        std::vector<long> gotOns, gotOffs;
        for (const auto& e : rig.events)
        {
            if (laneOfNote(e.note) != l) continue;
            (e.kind == Kind::On ? gotOns : gotOffs).push_back(e.sample);
        }
        EXPECT_EQ(gotOns, ons) << "lane " << l;
        EXPECT_EQ(gotOffs, offs) << "lane " << l;
    }
}

TEST(Transport, TempoComesFromAUsableHostTempoElseFromTheParameter)
{
    struct Case
    {
        bool hostPlays, hasBpm;
        double hostBpm;
        double tempo;
    };
    // Host tempo is used only while the host plays, reports a tempo and that tempo is finite. In
    // these cases 0.5 and 1.0 fall back to the 90 BPM parameter, while 10 and 2000 are clamped to
    // 20 and 999.
    const Case cases[] = {
        {true, true, 140.0, 140.0},  {true, true, 0.5, 90.0},  {true, true, 1.0, 90.0},
        {true, false, 140.0, 90.0},  {true, true, NAN, 90.0},  {true, true, INFINITY, 90.0},
        {true, true, 2000.0, 999.0}, {true, true, 10.0, 20.0}, {false, true, 140.0, 90.0},
    };
    for (const auto& c : cases)
    {
        Rig rig;
        rig.in.bpm = 90.0f;
        rig.in.clockRunning = true; // so the stopped-host case still plays, on the clock
        rig.hostPlaysAt(0.0, c.hostBpm);
        rig.in.host.playing = c.hostPlays;
        rig.in.host.hasBpm = c.hasBpm;
        std::vector<Event> events;
        // 20000 samples hold BODY's first note-off even at the slowest tempo: at 20 BPM an eighth
        // of a beat is 144000 / 8 = 18000 samples.
        rig.block(20000, &events);
        EXPECT_EQ(rig.state.tempo, c.tempo) << "host " << c.hostBpm;

        // BODY's first note-off, an eighth of a beat in, shows the samples per beat in use.
        const auto bodyOffs = only(events, 0, Kind::Off);
        ASSERT_FALSE(bodyOffs.empty());
        // Example at 140 BPM: 48000 × 60 / 140 = 20571.43 samples per beat, an eighth is 2571.43,
        // so the off is at 2571. The small offset keeps a whole-number product from flooring one
        // below it.
        EXPECT_EQ(bodyOffs[0].sample, long(std::floor(48000.0 * 60.0 / c.tempo * 0.125 + 0.001)));
    }
}

TEST(Transport, StoppingSendsOneAllNotesOffAndClearsTheCurrentSteps)
{
    Rig rig;
    for (int b = 0; b < 3; ++b)
    {
        // The host position follows the sample count at 24000 samples per beat. Three 512-sample
        // blocks stay inside every lane's step 0.
        rig.hostPlaysAt(b * 512 / 24000.0);
        const auto blk = rig.block(512);
        EXPECT_TRUE(blk.playing);
        for (int s : blk.currentSteps) EXPECT_EQ(s, 0);
    }

    rig.hostStops();
    std::vector<Event> events;
    for (int b = 0; b < 3; ++b)
    {
        // Only the first stopped block writes the all-notes-off. Later stopped blocks write
        // nothing and report no current step (-1).
        const auto blk = rig.block(512, &events);
        EXPECT_FALSE(blk.playing);
        for (int s : blk.currentSteps) EXPECT_EQ(s, -1);
        if (b == 0)
            EXPECT_EQ(events, kAllNotesOff);
        else
            EXPECT_TRUE(events.empty()) << "block " << b;
    }
    EXPECT_FALSE(rig.state.wasPlaying);
}

TEST(Transport, InternalClockStartsAtBeatZeroEachTimeItIsSwitchedOn)
{
    Rig rig;
    std::vector<Event> events;
    // While stopped, the free position still advances, yet switching the clock on below must
    // ignore it and start at beat 0.
    for (int b = 0; b < 5; ++b) rig.block(480); // stopped; the free position runs on
    EXPECT_GT(rig.state.freeBeats, 0.0);

    for (int round = 0; round < 2; ++round)
    {
        rig.in.clockRunning = true;
        const long start = rig.sample;
        auto blk = rig.block(480, &events);
        EXPECT_TRUE(blk.playing);
        EXPECT_EQ(blk.beat, 0.0);
        EXPECT_EQ(blk.currentSteps[0], 0);
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events[0], (Event{0, Kind::On, 2, 36, 120})) << "BODY's step 0 on the block's first sample";

        // 41 blocks of 480 follow the first sample of the round, 19680 samples. BODY's steps are
        // 6000 samples apart here, so step 3 starts at 18000.
        for (int b = 0; b < 40; ++b) rig.block(480); // 19680 samples: past BODY's step 3 at 18000
        blk = rig.block(480);
        // The block's beat is its first sample on the clock: 41 × 480 / 24000 = 0.82.
        EXPECT_NEAR(blk.beat, 41 * 480 / 24000.0, 1e-12);
        EXPECT_EQ(blk.currentSteps[0], 3);
        std::vector<long> bodyOns;
        for (const auto& e : only(rig.events, 0, Kind::On))
            if (e.sample >= start) bodyOns.push_back(e.sample - start);
        EXPECT_EQ(bodyOns, (std::vector<long>{0, 18000}));

        // Switching the clock off stops play with one all-notes-off. The second round then checks
        // that the clock starts again from beat 0, not from where it stopped.
        rig.in.clockRunning = false;
        blk = rig.block(480, &events);
        EXPECT_FALSE(blk.playing);
        EXPECT_EQ(events, kAllNotesOff);
        for (int b = 0; b < 3; ++b) rig.block(480);
    }
}

TEST(Transport, HostPlayTakesOverFromTheClockWhichRestartsAfterwards)
{
    Rig rig;
    rig.in.clockRunning = true;
    rig.block(512);
    rig.block(512);
    EXPECT_GT(rig.state.clockBeats, 0.0);

    // The host's position replaces the clock's at once: beat 8.0 falls on BODY's step 0, and no
    // all-notes-off is sent on the handover.
    rig.hostPlaysAt(8.0);
    std::vector<Event> events;
    auto blk = rig.block(512, &events);
    EXPECT_TRUE(blk.playing);
    EXPECT_EQ(blk.beat, 8.0);
    EXPECT_EQ(blk.currentSteps[0], 0);
    for (const auto& e : events) EXPECT_NE(e.kind, Kind::AllNotesOff);

    // With the clock still on, stopping the host hands play back to the clock. It restarts at beat
    // 0, again without all-notes-off.
    rig.hostStops();
    blk = rig.block(512, &events);
    EXPECT_TRUE(blk.playing);
    EXPECT_EQ(blk.beat, 0.0);
    for (const auto& e : events) EXPECT_NE(e.kind, Kind::AllNotesOff);
}

TEST(Transport, AnUnusableHostPositionCountsAsNotPlaying)
{
    struct Case
    {
        bool playing, hasPosition;
        double ppq;
    };
    // Non-finite, huge or missing positions count as a stopped host. The clock alone then decides
    // whether the block plays, from beat 0, and the reported beat stays finite.
    const Case cases[] = {{true, true, NAN},  {true, true, INFINITY}, {true, true, -INFINITY},
                          {true, true, 1e13}, {true, false, 4.0},     {false, true, 4.0}};
    for (bool clock : {false, true})
        for (const auto& c : cases)
        {
            Rig rig;
            rig.in.clockRunning = clock;
            rig.hostPlaysAt(c.ppq);
            rig.in.host.playing = c.playing;
            rig.in.host.hasPosition = c.hasPosition;
            std::vector<Event> events;
            const auto blk = rig.block(512, &events);
            EXPECT_EQ(blk.playing, clock) << "ppq " << c.ppq;
            EXPECT_TRUE(std::isfinite(blk.beat));
            if (clock)
                EXPECT_EQ(blk.beat, 0.0);
            else
                EXPECT_TRUE(events.empty());
        }
}

TEST(Transport, TheDotsPositionFollowsPlayAndRunsOnWhileStopped)
{
    Rig rig;
    rig.in.bpm = 60.0f; // 48000 samples per beat
    // At 60 BPM a 4800-sample block is 0.1 beat. While stopped, each block moves the reported beat
    // on by that much.
    auto blk = rig.block(4800);
    EXPECT_NEAR(blk.beat, 0.1, 1e-12);
    blk = rig.block(4800);
    EXPECT_NEAR(blk.beat, 0.2, 1e-12);

    rig.hostPlaysAt(3.5, 60.0);
    blk = rig.block(4800);
    EXPECT_EQ(blk.beat, 3.5);
    // Host play also moves the free position to the host's beat, so after the stop it runs on from
    // 3.5.
    EXPECT_EQ(rig.state.freeBeats, 3.5);

    rig.hostStops();
    blk = rig.block(4800);
    EXPECT_NEAR(blk.beat, 3.6, 1e-12);
}

TEST(Transport, SwingAndGateOfTheBlockComeFromTheInputs)
{
    Rig rig;
    rig.in.swing = 0.5f;
    rig.in.gate = 1.0f;
    rig.hostPlaysAt(0.0);
    // The block copies swing and gate from the inputs into the audio thread's pattern before
    // rendering.
    rig.block(24000);
    EXPECT_EQ(rig.audio.swing, 0.5f);
    EXPECT_EQ(rig.audio.gate, 1.0f);
    // Continues exactly where the first block ended: 24000 samples = 1 beat.
    rig.hostPlaysAt(1.0);
    rig.block(24000);

    // BODY's step 3 is odd: a quarter step late, and it lasts the whole step.
    EXPECT_EQ(samplesOf(only(rig.events, 0, Kind::On)), (std::vector<long>{0, 19500, 36000}));
    // A step is 6000 samples here. Step 3 at 18000 moves a quarter step, 1500 samples, to 19500
    // and ends 6000 later at 25500. Step 6 at 36000 is even and stays put.
    EXPECT_EQ(samplesOf(only(rig.events, 0, Kind::Off)), (std::vector<long>{6000, 25500, 42000}));
}

TEST(Transport, APlayingBlockTakesTheSharedPatternOnlyWhenItsLockIsFree)
{
    Rig rig;
    rig.audio = Pattern(); // silent, as the audio thread's copy starts
    const Pattern shared = defaultPattern();
    juce::SpinLock lock;
    rig.hostPlaysAt(0.0);

    lock.enter(); // an edit in progress: this block plays the previous copy
    // With the lock held, this overload leaves the audio copy as it is and plays it, so the silent
    // pattern writes no MIDI.
    runTransport(rig.state, rig.in, shared, lock, rig.audio, rig.midi, 512);
    EXPECT_TRUE(rig.midi.isEmpty());
    lock.exit();

    runTransport(rig.state, rig.in, shared, lock, rig.audio, rig.midi, 512);
    std::vector<Event> events;
    appendEvents(rig.midi, 0, events);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0], (Event{0, Kind::On, 2, 36, 120}));
    // Once the lock is free, the block copies the shared pattern into the audio copy before
    // rendering.
    EXPECT_EQ(rig.audio.lanes[2], shared.lanes[2]);
}
