#include "SeqEvents.h"

#include "seq/StepScheduler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

using namespace aytumbo::seq;
using namespace seqtest;

namespace
{
constexpr double kRate = 48000.0;
constexpr double kBpm = 120.0; // 24000 samples per beat, 6000 per sixteenth

// A pattern with every lane silent, to which a test adds the steps it needs.
Pattern silentPattern()
{
    Pattern p;
    p.swing = 0.0f;
    p.gate = 0.5f;
    return p;
}

Step on(int velocity = 100, int corner = 0, int ratchet = 1, int chance = 100, int pitch = 0)
{
    Step s;
    s.on = 1;
    s.velocity = uint8_t(velocity);
    s.corner = uint8_t(corner);
    s.ratchet = uint8_t(ratchet);
    s.chance = uint8_t(chance);
    s.pitch = int8_t(pitch);
    return s;
}

// The default pattern's first bar at 120 BPM and 48 kHz: every note-on with the length of its
// hit (the note-off follows half a hit later at gate 0.5). Chance-tested steps that are absent
// here were skipped by their hash: METAL's step 11 and both hits of HIHAT's step 15.
struct NoteRow
{
    long sample;
    int channel, note, velocity;
    long hitSamples;
};
const NoteRow kFirstBar[] = {
    // BODY: corner A (channel 2)
    {0, 2, 36, 120, 6000},
    {18000, 2, 36, 100, 6000},
    {36000, 2, 36, 100, 6000},
    {48000, 2, 36, 100, 6000},
    {60000, 2, 36, 100, 6000},
    {84000, 2, 36, 100, 6000},
    // SNARE: step 15 passes its 60 % chance in the first bar
    {24000, 1, 48, 100, 6000},
    {72000, 1, 48, 100, 6000},
    {90000, 1, 48, 55, 6000},
    // MACHINE: 7-step loop, step 5 (corner C, channel 4) ratchets twice
    {0, 3, 60, 90, 6000},
    {18000, 3, 60, 90, 6000},
    {30000, 4, 60, 90, 3000},
    {33000, 4, 60, 90, 3000},
    {42000, 3, 60, 90, 6000},
    {60000, 3, 60, 90, 6000},
    {72000, 4, 60, 90, 3000},
    {75000, 4, 60, 90, 3000},
    {84000, 3, 60, 90, 6000},
    // METAL: 12-step loop, step 8 is 5 semitones up
    {12000, 1, 72, 85, 6000},
    {30000, 1, 72, 85, 6000},
    {48000, 1, 77, 85, 6000},
    {84000, 1, 72, 85, 6000},
    // HIHAT: step 7 passes its 50 % chance, step 10 plays corner C
    {0, 1, 84, 105, 6000},
    {12000, 1, 84, 80, 6000},
    {24000, 1, 84, 105, 6000},
    {36000, 1, 84, 80, 6000},
    {42000, 1, 84, 50, 6000},
    {48000, 1, 84, 105, 6000},
    {60000, 4, 84, 95, 6000},
    {72000, 1, 84, 105, 6000},
    {84000, 1, 84, 80, 6000},
};
// Note-offs of hits whose note-on the chance test skipped.
const NoteRow kFirstBarSkipped[] = {
    {66000, 1, 72, 0, 6000}, {90000, 1, 84, 0, 3000}, {93000, 1, 84, 0, 3000}};

// Expected stream, ordered by sample and then by lane (the order the scheduler writes).
std::vector<Event> firstBarEvents()
{
    std::vector<Event> events;
    for (const auto& r : kFirstBar)
    {
        events.push_back({r.sample, Kind::On, r.channel, r.note, r.velocity});
        events.push_back({r.sample + r.hitSamples / 2, Kind::Off, r.channel, r.note, 0});
    }
    for (const auto& r : kFirstBarSkipped)
        events.push_back({r.sample + r.hitSamples / 2, Kind::Off, r.channel, r.note, 0});
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) {
                         return a.sample != b.sample ? a.sample < b.sample
                                                     : laneOfNote(a.note) < laneOfNote(b.note);
                     });
    return events;
}
} // namespace

TEST(StepScheduler, FirstBarOfTheDefaultPatternOnExactSamplesForAnyBlockSplit)
{
    const auto expected = firstBarEvents();
    const std::vector<std::vector<int>> splits = {
        {96000}, {512}, {500}, {6000}, {1}, {441, 7, 1999, 64, 3000, 1},
    };
    for (const auto& split : splits)
    {
        const auto got = renderBlocks(defaultPattern(), kBpm, kRate, 96000, split);
        EXPECT_EQ(got, expected) << "first block size " << split[0];
    }
}

TEST(StepScheduler, NoteOffCarriedIntoALaterBlockIsWrittenOnceThere)
{
    // BODY's first note at 512-sample blocks: on at offset 0 of block 0, off at sample 3000,
    // which is offset 440 of block 5.
    Pattern p = silentPattern();
    p.lanes[0].steps[0] = on(120, 1);
    juce::MidiBuffer buffer;
    const double spb = samplesPerBeat(kRate, kBpm);
    std::vector<std::pair<int, Event>> seen; // block, event with its offset
    for (int b = 0; b < 12; ++b)
    {
        buffer.clear();
        renderPatternMidi(p, b * 512 / spb, spb, 512, buffer);
        std::vector<Event> events;
        appendEvents(buffer, 0, events);
        for (const auto& e : events) seen.push_back({b, e});
    }
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, 0);
    EXPECT_EQ(seen[0].second, (Event{0, Kind::On, 2, 36, 120}));
    EXPECT_EQ(seen[1].first, 5);
    EXPECT_EQ(seen[1].second, (Event{440, Kind::Off, 2, 36, 0}));

    // At gate 1 the note-off lies on the next step's first sample, which here starts a block
    // that begins in that next step: it is still written, once, at offset 0.
    p.gate = 1.0f;
    std::vector<std::vector<Event>> blocks;
    for (int b = 0; b < 3; ++b)
    {
        buffer.clear();
        renderPatternMidi(p, b * 6000 / spb, spb, 6000, buffer);
        blocks.emplace_back();
        appendEvents(buffer, 0, blocks.back());
    }
    EXPECT_EQ(blocks[0], (std::vector<Event>{{0, Kind::On, 2, 36, 120}}));
    EXPECT_EQ(blocks[1], (std::vector<Event>{{0, Kind::Off, 2, 36, 0}}));
    EXPECT_TRUE(blocks[2].empty());
}

TEST(StepScheduler, RatesSwingOnlyOddAbsoluteStepsAndNeverTheEighthTriplet)
{
    struct Case
    {
        int rate;
        long stepSamples;  // at 120 BPM, 48 kHz
        long swingSamples; // swing 0.5 delays odd steps by a quarter step, except at "1/8T"
    };
    const Case cases[] = {{0, 12000, 3000}, {1, 8000, 0}, {2, 6000, 1500}, {3, 4000, 1000}, {4, 3000, 750}};
    for (const auto& c : cases)
    {
        // An odd length, so that pattern step 0 falls on odd absolute steps too.
        Pattern p = silentPattern();
        p.swing = 0.5f;
        p.lanes[1].length = 3;
        p.lanes[1].rate = c.rate;
        for (int i = 0; i < 3; ++i) p.lanes[1].steps[i] = on();

        const long total = 9 * c.stepSamples;
        const auto events = renderBlocks(p, kBpm, kRate, total, {512});
        std::vector<long> ons, offs;
        for (long i = 0; i < 9; ++i)
        {
            const long start = i * c.stepSamples + (i % 2 == 1 ? c.swingSamples : 0);
            ons.push_back(start);
            if (start + c.stepSamples / 2 < total) offs.push_back(start + c.stepSamples / 2);
        }
        EXPECT_EQ(samplesOf(only(events, 1, Kind::On)), ons) << "rate " << c.rate;
        EXPECT_EQ(samplesOf(only(events, 1, Kind::Off)), offs) << "rate " << c.rate;
    }
}

TEST(StepScheduler, NoteOffFollowsTheGateClampedToItsRange)
{
    struct Case
    {
        float gate;
        long offSample; // of a sixteenth starting at 0
    };
    const Case cases[] = {{0.05f, 300}, {0.25f, 1500}, {1.0f, 6000}, {0.0f, 300}, {2.0f, 6000}, {NAN, 300}};
    for (const auto& c : cases)
    {
        Pattern p = silentPattern();
        p.gate = c.gate;
        p.lanes[0].steps[0] = on();
        const auto events = renderBlocks(p, kBpm, kRate, 24000, {256});
        EXPECT_EQ(samplesOf(only(events, 0, Kind::Off)), std::vector<long>{c.offSample}) << "gate " << c.gate;
        EXPECT_EQ(samplesOf(only(events, 0, Kind::On)), std::vector<long>{0});
    }
}

TEST(StepScheduler, RatchetSplitsTheStepIntoEqualHits)
{
    struct Case
    {
        int ratchet;
        std::vector<long> ons; // of a sixteenth (6000 samples) starting at 0
    };
    const Case cases[] = {{0, {0}},
                          {1, {0}},
                          {2, {0, 3000}},
                          {3, {0, 2000, 4000}},
                          {4, {0, 1500, 3000, 4500}},
                          {9, {0, 1500, 3000, 4500}}};
    for (const auto& c : cases)
    {
        Pattern p = silentPattern();
        p.lanes[2].steps[0] = on(100, 0, c.ratchet);
        const auto events = renderBlocks(p, kBpm, kRate, 6000, {700});
        EXPECT_EQ(samplesOf(only(events, 2, Kind::On)), c.ons) << "ratchet " << c.ratchet;
        std::vector<long> offs;
        for (long s : c.ons) offs.push_back(s + (6000 / long(c.ons.size())) / 2);
        EXPECT_EQ(samplesOf(only(events, 2, Kind::Off)), offs) << "ratchet " << c.ratchet;
    }
}

TEST(StepScheduler, AtOneSampleANoteOffComesBeforeTheNextNoteOnAndAfterHostEvents)
{
    // Ratchet 2 at gate 1: the first hit's note-off coincides with the second hit's note-on, and
    // the step's last note-off with the next step's note-on.
    Pattern p = silentPattern();
    p.gate = 1.0f;
    p.lanes[2].steps[0] = on(90, 2, 2);
    p.lanes[2].steps[1] = on(80, 2);
    p.lanes[0].steps[1] = on(70);

    juce::MidiBuffer buffer;
    buffer.addEvent(juce::MidiMessage::noteOn(1, 50, juce::uint8(64)), 6000); // from the host
    renderPatternMidi(p, 0.0, samplesPerBeat(kRate, kBpm), 12000, buffer);
    std::vector<Event> events;
    appendEvents(buffer, 0, events);

    const std::vector<Event> expected = {
        {0, Kind::On, 3, 60, 90},    {3000, Kind::Off, 3, 60, 0}, {3000, Kind::On, 3, 60, 90},
        {6000, Kind::On, 1, 50, 64}, {6000, Kind::On, 1, 36, 70}, {6000, Kind::Off, 3, 60, 0},
        {6000, Kind::On, 3, 60, 80},
    };
    EXPECT_EQ(events, expected);
}

TEST(StepScheduler, PitchIsClampedToTheLaneAndCornerAndVelocityToTheirRanges)
{
    struct Case
    {
        int lane, pitch, note;
    };
    const Case cases[] = {{0, -12, 24}, {0, 12, 47}, {1, -12, 48}, {1, 11, 59}, {1, 12, 59},
                          {2, -1, 60},  {2, 12, 71}, {3, 5, 77},   {3, 12, 83}, {3, -12, 72},
                          {4, -12, 84}, {4, 12, 96}, {4, 100, 108}};
    for (const auto& c : cases)
    {
        Pattern p = silentPattern();
        p.lanes[c.lane].steps[0] = on(100, 0, 1, 100, c.pitch);
        const auto events = renderBlocks(p, kBpm, kRate, 6000, {6000});
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].note, c.note) << "lane " << c.lane << " pitch " << c.pitch;
        EXPECT_EQ(events[1].note, c.note) << "the note-off names the same note";
    }

    struct Field
    {
        int corner, velocity, channel, playedVelocity;
    };
    const Field fields[] = {
        {0, 100, 1, 100}, {1, 1, 2, 1}, {4, 127, 5, 127}, {5, 0, 5, 1}, {255, 200, 5, 127}};
    for (const auto& f : fields)
    {
        Pattern p = silentPattern();
        p.lanes[0].steps[0] = on(f.velocity, f.corner);
        const auto events = renderBlocks(p, kBpm, kRate, 6000, {6000});
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0], (Event{0, Kind::On, f.channel, 36, f.playedVelocity})) << "corner " << f.corner;
        EXPECT_EQ(events[1], (Event{3000, Kind::Off, f.channel, 36, 0}));
    }
}

TEST(StepScheduler, LengthAndRateAreClampedWhenRead)
{
    // Length 0 loops step 0 alone; length 40 loops 32 steps and never reads past them.
    Pattern p = silentPattern();
    p.lanes[0].length = 0;
    p.lanes[0].steps[0] = on();
    p.lanes[1].length = 40;
    p.lanes[1].steps[0] = on();
    p.lanes[2].rate = 9; // plays as "1/32"
    p.lanes[2].length = 1;
    p.lanes[2].steps[0] = on();
    p.lanes[3].rate = -3; // plays as "1/8"
    p.lanes[3].length = 1;
    p.lanes[3].steps[0] = on();

    const auto events = renderBlocks(p, kBpm, kRate, 48 * 6000, {1024});
    EXPECT_EQ(only(events, 0, Kind::On).size(), 48u);
    EXPECT_EQ(samplesOf(only(events, 1, Kind::On)), (std::vector<long>{0, 32 * 6000}));
    EXPECT_EQ(only(events, 2, Kind::On).size(), 96u);
    EXPECT_EQ(only(events, 3, Kind::On).size(), 24u);
}

TEST(StepScheduler, ChanceMakesTheSameChoiceForAnAbsoluteStepFromAnyStart)
{
    Pattern p = silentPattern();
    p.lanes[1].length = 3; // a short lane: its loops must not all choose alike
    for (int i = 0; i < 3; ++i) p.lanes[1].steps[i] = on(100, 0, 2, 50);

    // Which hits sounded, by (absolute step, hit); the step is 6000 samples, a hit 3000.
    auto choices = [&](double startBeat, long total, int block)
    {
        std::map<long, bool> sounded;
        const long firstStep = long(std::ceil(startBeat * 4.0));
        const auto events = renderBlocks(p, kBpm, kRate, total, {block}, startBeat);
        const long offset = long(std::lround(startBeat * 24000.0));
        std::set<long> ons;
        for (const auto& e : only(events, 1, Kind::On)) ons.insert(e.sample + offset);
        for (long step = firstStep; (step + 1) * 6000 <= total + offset; ++step)
            for (long hit = 0; hit < 2; ++hit)
                sounded[step * 2 + hit] = ons.count(step * 6000 + hit * 3000) > 0;
        // Every hit has its note-off, whether or not it sounded.
        EXPECT_EQ(only(events, 1, Kind::Off).size(), size_t(2 * (total / 6000)));
        return sounded;
    };

    const auto fromZero = choices(0.0, 64 * 6000, 512);
    const auto fromLater = choices(5.25, 40 * 6000, 333); // starts at absolute step 21

    for (const auto& [hit, sounded] : fromZero)
    {
        const long step = hit / 2;
        EXPECT_EQ(sounded, 50.0 > 100.0 * chanceHash(1, step, int(hit % 2))) << "step " << step;
        if (fromLater.count(hit) != 0)
        {
            EXPECT_EQ(sounded, fromLater.at(hit)) << "step " << step;
        }
    }
    EXPECT_GE(fromLater.size(), 2u * 39u);

    std::set<std::vector<bool>> loops; // what each 3-step loop chose
    for (long loop = 0; loop < 21; ++loop)
    {
        std::vector<bool> chose;
        for (long h = loop * 6; h < loop * 6 + 6; ++h) chose.push_back(fromZero.at(h));
        loops.insert(chose);
    }
    EXPECT_GT(loops.size(), 4u);
}

TEST(StepScheduler, ChanceAtTheEndsNeverOrAlwaysPlaysButAlwaysReleases)
{
    struct Case
    {
        int chance;
        size_t ons;
    };
    for (const auto& c : {Case{0, 0}, Case{100, 32}, Case{255, 32}})
    {
        Pattern p = silentPattern();
        for (auto& s : p.lanes[4].steps) s = on(100, 0, 1, c.chance);
        const auto events = renderBlocks(p, kBpm, kRate, 32 * 6000, {480});
        EXPECT_EQ(only(events, 4, Kind::On).size(), c.ons) << "chance " << c.chance;
        EXPECT_EQ(only(events, 4, Kind::Off).size(), 32u) << "chance " << c.chance;
    }
}

TEST(StepScheduler, ChanceHashValues)
{
    struct Case
    {
        int lane;
        int64_t step;
        int hit;
        double value;
    };
    const Case cases[] = {
        {0, 0, 0, 0.062300121085870686},
        {0, 1, 0, 0.5529183804080238},
        {1, 0, 0, 0.5989019619845889},
        {4, 15, 1, 0.6360035590497547},
        {2, -3, 0, 0.5138486688803832},
        {0, -1, 0, 0.7852192835804844},
        {3, 123456789012, 3, 0.42705957375313286},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(chanceHash(c.lane, c.step, c.hit), c.value)
            << c.lane << " " << c.step << " " << c.hit;

    double sum = 0.0;
    const int count = 5 * 4 * 2000;
    for (int lane = 0; lane < 5; ++lane)
        for (int hit = 0; hit < 4; ++hit)
            for (int64_t step = -1000; step < 1000; ++step)
            {
                const double u = chanceHash(lane, step, hit);
                ASSERT_GE(u, 0.0);
                ASSERT_LT(u, 1.0);
                sum += u;
            }
    EXPECT_NEAR(sum / count, 0.5, 0.01);
}

TEST(StepScheduler, RefusesPositionsItCannotPlace)
{
    juce::MidiBuffer buffer;
    const Pattern p = defaultPattern();
    for (double from : {double(NAN), double(INFINITY), 1e13, -1e13})
    {
        renderPatternMidi(p, from, 24000.0, 512, buffer);
        EXPECT_TRUE(buffer.isEmpty()) << from;
    }
    renderPatternMidi(p, 0.0, 0.0, 512, buffer);
    renderPatternMidi(p, 0.0, 24000.0, 0, buffer);
    EXPECT_TRUE(buffer.isEmpty());
}

TEST(StepScheduler, CurrentStepWrapsIntoTheLaneForAnyBeat)
{
    const Pattern p = defaultPattern(); // MACHINE loops 7 steps, METAL 12
    struct Case
    {
        double beat;
        int body, machine, metal;
    };
    const Case cases[] = {
        {0.0, 0, 0, 0}, {1.3, 5, 5, 5}, {4.0, 0, 2, 4}, {-0.3, 14, 5, 10}, {1000.1, 0, 3, 4}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(laneStepAt(p.lanes[0], c.beat), c.body) << c.beat;
        EXPECT_EQ(laneStepAt(p.lanes[2], c.beat), c.machine) << c.beat;
        EXPECT_EQ(laneStepAt(p.lanes[3], c.beat), c.metal) << c.beat;
    }
}
