#include "BodyTestSupport.h"
#include "common/AllocCounter.h"
#include "common/Signal.h"

#include <gtest/gtest.h>

using namespace aytumbo;
using namespace bodytest;

namespace
{
BodyHit snareAtDot()
{
    BodyHit h; // Kick, Snare, Low Tom, Rim
    h.x = 0.7f;
    h.y = 0.2f;
    return h;
}

GrowlKnobs growlOn(float amount, bool fat, float hold = 0.5f)
{
    GrowlKnobs g;
    g.growl = amount;
    g.growl_type = fat ? 1.0f : 0.0f;
    g.growl_cut = 2000.0f;
    g.growl_reso = 0.35f;
    g.growl_hold = hold;
    return g;
}

std::vector<float> noiseSignal(size_t n, float level)
{
    std::vector<float> x(n);
    uint32_t s = 12345u;
    for (float& v : x) v = level * float(noiseBipolar(xorshift32(s)));
    return x;
}
} // namespace

// A note at sample k sounds exactly like the note at 0 shifted by k, whatever the block size
// and wherever the note falls in the lane's 128-sample chunks (offset 300 of a 512-sample block
// starts at sample 44 of the third chunk).
TEST(BodyLane, OnsetOnTheExactSampleForEveryBlockSize)
{
    const long total = 9000;
    BodyLane refLane;
    const auto ref = renderLane(refLane, {{0, snareAtDot()}}, total, 4096);
    ASSERT_GT(testsig::peak(ref), 0.1);

    for (int block : {1, 37, 128, 512, 4096})
        for (long k : {0L, 1L, 127L, 128L, 300L, 1001L})
        {
            BodyLane lane;
            const auto out = renderLane(lane, {{k, snareAtDot()}}, total, block);
            bool same = true;
            for (long t = 0; t < total && same; ++t)
                same = out[size_t(t)] == (t < k ? 0.0f : ref[size_t(t - k)]);
            EXPECT_TRUE(same) << "block " << block << " note at " << k;
        }
}

// The Kick's sweep ends on the type's 48 Hz.
TEST(BodyLane, KickSettlesTo48Hz)
{
    BodyLane lane;
    const auto out = renderLane(lane, {{0, typeHit(0)}}, 36000, 512);
    EXPECT_NEAR(testsig::zeroCrossingFrequency(out, 14400, 36000, kRate), 48.0, 0.25);
}

// With growl 0 the lane passes the engine plus the sample player's output exactly, whatever the
// other growl knobs say.
TEST(BodyLane, GrowlOffIsTransparentToEveryGrowlKnob)
{
    const long total = 12000;
    const auto samples = noiseSignal(size_t(total), 0.3f);
    BodyLane dryLane;
    const auto dry = renderLane(dryLane, {{100, snareAtDot()}}, total, 512);

    GrowlKnobs variants[4];
    variants[1].growl_type = 1.0f;
    variants[2].growl_cut = 80.0f;
    variants[2].growl_reso = 1.0f;
    variants[3].growl_hold = 1.0f;
    variants[3].growl_type = 1.0f;
    for (const GrowlKnobs& g : variants)
    {
        BodyLane lane;
        const auto out = renderLane(lane, {{100, snareAtDot()}}, total, 512, g, &samples);
        bool same = true;
        for (size_t i = 0; i < out.size() && same; ++i) same = out[i] == dry[i] + samples[i];
        EXPECT_TRUE(same);
    }
}

// Moving growl away from 0 fades the growl in over 10 ms (480 samples) rather than at once.
TEST(BodyLane, GrowlFadesInOver10Ms)
{
    const auto samples = noiseSignal(4800, 0.3f);
    BodyLane lane;
    std::vector<float> off(1200, 0.0f), on(3600, 0.0f);
    lane.setGrowl(GrowlKnobs{});
    lane.render(off.data(), 1200, samples.data());
    lane.setGrowl(growlOn(1.0f, false));
    lane.render(on.data(), 3600, samples.data() + 1200);

    std::vector<float> change(on.size());
    for (size_t i = 0; i < on.size(); ++i) change[i] = on[i] - samples[1200 + i];
    // First millisecond: at most a tenth of the wet share is in.
    EXPECT_LT(testsig::rms(change, 0, 48), 0.2 * testsig::rms(samples, 1200, 1248));
    // Just before 10 ms some dry signal is still there; from 10 ms on only the wet path sounds,
    // and at growl 1 with no note holding the feedback open that path is silent.
    EXPECT_GT(testsig::rms(on, 400, 470), 0.001);
    EXPECT_EQ(testsig::peak(on, 480, on.size()), 0.0);
}

// Level: a faint growl leaves the level alone (the input scaling is undone at the output); a
// full growl clips in the Shaper, whose ceiling (0.1513 / 0.236) bounds the peak: Fat at that
// ceiling, Raw lowered by 1 / (0.6 + 1).
TEST(BodyLane, GrowlLevelRawAndFat)
{
    const long total = 24000;
    BodyLane dryLane;
    const auto dry = renderLane(dryLane, {{0, typeHit(0)}}, total, 512);
    const double ceiling = 0.15133795227097765 / 0.236;
    struct Case
    {
        bool fat;
        float amount;
        double low, high; // peak bounds
    };
    for (const Case c : {Case{false, 0.02f, 0.9 * testsig::peak(dry), 1.05 * testsig::peak(dry)},
                         Case{true, 0.02f, 0.9 * testsig::peak(dry), 1.05 * testsig::peak(dry)},
                         Case{false, 1.0f, 0.85 * ceiling / 1.6, 1.15 * ceiling / 1.6},
                         Case{true, 1.0f, 0.85 * ceiling, 1.15 * ceiling}})
    {
        BodyLane lane;
        const auto out = renderLane(lane, {{0, typeHit(0)}}, total, 512, growlOn(c.amount, c.fat));
        ASSERT_TRUE(testsig::allFinite(out));
        EXPECT_GE(testsig::peak(out), c.low) << (c.fat ? "Fat " : "Raw ") << c.amount;
        EXPECT_LE(testsig::peak(out), c.high) << (c.fat ? "Fat " : "Raw ") << c.amount;
    }
}

// At full growl the feedback sustains the sound for as long as the hold keeps it open: the tail
// falls 60 dB in (5 hold + 1) x the note's decay (the Kick's 0.5 s), for Raw and Fat alike, and
// then the lane is silent.
TEST(BodyLane, GrowlTailFollowsTheHold)
{
    for (bool fat : {false, true})
        for (float hold : {0.0f, 0.5f, 1.0f})
        {
            const double t60 = (5.0 * hold + 1.0) * 0.5;
            BodyLane lane;
            const long total = long((t60 + 1.0) * kRate);
            const auto out = renderLane(lane, {{0, typeHit(0)}}, total, 512, growlOn(1.0f, fat, hold));
            const double slope = testsig::decaySlopeDbPerSecond(out, size_t(0.25 * t60 * kRate),
                                                                size_t(0.75 * t60 * kRate), 2400, kRate);
            EXPECT_NEAR(slope, -60.0 / t60, 0.06 * 60.0 / t60) << (fat ? "Fat" : "Raw") << " hold " << hold;
            EXPECT_EQ(testsig::peak(out, size_t((t60 + 0.5) * kRate), out.size()), 0.0);
        }
}

// Each BODY note re-opens the hold at its own sample with its own time, so the growl does not
// depend on how the notes fall into host blocks.
TEST(BodyLane, GrowlDoesNotDependOnBlockSize)
{
    const std::vector<LaneNote> notes = {
        {1000, typeHit(0)}, {1300, typeHit(5)}, {1310, snareAtDot()}, {30000, typeHit(2)}};
    const std::vector<SampleNote> sampleNotes = {{20000, 0.05}, {20100, 0.4}};
    const auto samples = noiseSignal(60000, 0.05f);
    for (bool fat : {false, true})
    {
        BodyLane big;
        const auto ref = renderLane(big, notes, 60000, 4096, growlOn(0.8f, fat, 0.3f), &samples, sampleNotes);
        for (int block : {1, 100, 128, 333})
        {
            BodyLane lane;
            EXPECT_EQ(renderLane(lane, notes, 60000, block, growlOn(0.8f, fat, 0.3f), &samples, sampleNotes),
                      ref)
                << (fat ? "Fat" : "Raw") << " block " << block;
        }
    }
}

// A note of the sample player opens the hold at its offset for its own length: at full growl the
// growl is silent until then, and the second of two notes in one block opens it again.
TEST(BodyLane, SampleNotesOpenTheHoldAtTheirOffsets)
{
    const auto samples = noiseSignal(9600, 0.5f);
    BodyLane lane;
    std::vector<float> warm(4800, 0.0f); // let the growl reach full amount and full wet mix
    lane.setGrowl(growlOn(1.0f, false, 0.0f));
    lane.render(warm.data(), 4800, samples.data());
    ASSERT_EQ(testsig::peak(warm, 480, warm.size()), 0.0);

    std::vector<float> out(4800, 0.0f);
    lane.noteSampleHit(300, 0.02); // closes 60 dB after 20 ms (960 samples)
    lane.noteSampleHit(3000, 0.02);
    lane.render(out.data(), 4800, samples.data() + 4800);
    EXPECT_EQ(testsig::peak(out, 0, 300), 0.0);
    EXPECT_GT(testsig::peak(out, 300, 400), 0.05);
    EXPECT_EQ(testsig::peak(out, 1700, 3000), 0.0); // below 1e-4 after 80 dB: closed
    EXPECT_GT(testsig::peak(out, 3000, 3100), 0.05);
}

TEST(BodyLane, TwoFreshLanesRenderIdentically)
{
    const std::vector<LaneNote> notes = {{0, snareAtDot()}, {5000, typeHit(6)}, {9000, typeHit(1), 0.5f}};
    BodyLane a, b;
    const auto outA = renderLane(a, notes, 30000, 256, growlOn(0.7f, true));
    EXPECT_GT(testsig::peak(outA), 0.1);
    EXPECT_EQ(outA, renderLane(b, notes, 30000, 256, growlOn(0.7f, true)));
}

// prepare rebuilds the engine and restarts the clock, the random source and the growl: a lane
// used at another rate and prepared again renders exactly like a new one.
TEST(BodyLane, PreparedLaneRendersAsAFreshOne)
{
    const std::vector<LaneNote> notes = {{0, snareAtDot()}, {7000, typeHit(6)}};
    for (bool fat : {false, true})
    {
        BodyLane fresh;
        const auto expected = renderLane(fresh, notes, 24000, 512, growlOn(0.6f, fat));

        BodyLane used;
        used.prepare(96000.0);
        renderLane(used, {{100, typeHit(1)}, {3000, snareAtDot()}}, 20000, 512, growlOn(1.0f, !fat));
        used.prepare(48000.0);
        EXPECT_EQ(used.getClock(), 0.0);
        EXPECT_EQ(renderLane(used, notes, 24000, 512, growlOn(0.6f, fat)), expected) << (fat ? "Fat" : "Raw");
    }
}

// A lane whose growl blew up (here: a non-finite sample fed in) is healthy again after reset:
// every growl state is cleared, so it renders like a new lane instead of blowing up each block.
// The hits carry no noise so the random source, which reset keeps running, does not matter.
TEST(BodyLane, ResetClearsEveryGrowlState)
{
    BodyHit quiet = typeHit(0);
    quiet.noise = 0.0f;
    for (bool fat : {false, true})
    {
        BodyLane fresh;
        const auto expected = renderLane(fresh, {{0, quiet}}, 12000, 512, growlOn(0.9f, fat));

        // A huge sample fills the growl's filter and feedback states; the shaper keeps the
        // output bounded, so the damage shows only as a render that differs from a clean one.
        auto samples = noiseSignal(4800, 0.2f);
        BodyLane clean;
        const auto cleanRender = renderLane(clean, {{0, quiet}}, 4800, 512, growlOn(0.9f, fat), &samples);
        samples[1000] = 1e30f;
        BodyLane lane;
        const auto blown = renderLane(lane, {{0, quiet}}, 4800, 512, growlOn(0.9f, fat), &samples);
        ASSERT_NE(blown, cleanRender);
        lane.reset();
        EXPECT_EQ(renderLane(lane, {{0, quiet}}, 12000, 512, growlOn(0.9f, fat)), expected)
            << (fat ? "Fat" : "Raw");
    }
}

TEST(BodyLane, RenderDoesNotAllocateAfterPrepare)
{
    const auto frame = sineFrame();
    BodyHit waveHit = snareAtDot();
    waveHit.wave = frame.data();
    const auto samples = noiseSignal(512, 0.1f);
    std::vector<float> out(512, 0.0f);
    BodyLane lane;
    lane.prepare(44100.0);

    testalloc::ScopedAllocationCounter counter;
    for (int block = 0; block < 200; ++block)
    {
        lane.setGrowl(growlOn(block < 100 ? 0.0f : 0.8f, block % 2 == 0));
        if (block % 7 == 0) lane.trigger(block % 14 == 0 ? waveHit : typeHit(block % 7), 0.8f, block % 512);
        if (block % 11 == 0) lane.noteSampleHit(17, 0.3);
        if (block == 150) lane.reset();
        lane.render(out.data(), 512, block % 3 == 0 ? samples.data() : nullptr);
    }
    EXPECT_EQ(counter.count(), 0);
}

namespace
{
// Hits of drum type `type` at `rate`, each from an engine of its own whose noise is seeded by the
// next of a fixed row of draws, each `seconds` long.
std::vector<std::vector<float>> typeHitsAtRate(int type, float drive, double rate, double seconds, int hits)
{
    BodyHit record = typeHit(type);
    record.drive = drive;
    const DrumHit hit = blendBodyHit(record, 1.0);
    std::vector<std::vector<float>> out;
    uint32_t rng = 0x2545F491u;
    for (int k = 0; k < hits; ++k)
    {
        const double u = noiseUnit(xorshift32(rng));
        DrumEngine engine(rate, [u] { return u; });
        engine.post(noteAt(0.0, hit));
        out.push_back(renderEngine(engine, int(seconds * rate), 512));
    }
    return out;
}

double bandEnergy(const std::vector<std::vector<float>>& hits, double rate, double loHz, double hiHz)
{
    double e = 0.0;
    for (const auto& x : hits) e += testsig::bandEnergy(x, rate, loHz, hiHz);
    return e;
}

// Seconds until the energy still to come (the hits' squares summed) falls 20 dB below the whole.
double twentyDbDecay(const std::vector<std::vector<float>>& hits, double rate)
{
    std::vector<double> tail(hits[0].size() + 1, 0.0);
    for (const auto& x : hits)
        for (size_t i = 0; i < x.size(); ++i) tail[i] += double(x[i]) * double(x[i]);
    for (size_t i = tail.size() - 1; i-- > 0;) tail[i] += tail[i + 1];
    size_t i = 0;
    while (i < tail.size() && tail[i] > 0.01 * tail[0]) ++i;
    return double(i) / rate;
}
} // namespace

// The noise part is white noise through a filter set in Hz: heard below 20 kHz, the clap (that
// noise's bursts) sounds as loud and as long at every rate as at 48 kHz, and the snare type (its
// noise high-passed, so most of a high rate's noise would lie above 20 kHz and press the drive's
// tanh) keeps its level and its noise's balance against the tone. With more drive the tanh's
// products fold back below 20 kHz at 48 kHz and not at high rates: the balance within 1 dB there.
TEST(BodyLane, NoiseSoundsTheSameAtEveryRate)
{
    constexpr int kClap = 6, kSnare = 1;
    const auto clap48 = typeHitsAtRate(kClap, 0.0f, kRate, 0.5, 16);
    const double clapLevel = bandEnergy(clap48, kRate, 0.0, 20000.0),
                 clapDecay = twentyDbDecay(clap48, kRate);
    struct Snare
    {
        double level, balance; // energy below 20 kHz; above 1 kHz against below
    };
    auto snare = [](float drive, double rate)
    {
        const auto hits = typeHitsAtRate(kSnare, drive, rate, 0.5, 16);
        const double low = bandEnergy(hits, rate, 0.0, 1000.0),
                     high = bandEnergy(hits, rate, 1000.0, 20000.0);
        return Snare{low + high, high / low};
    };
    const float drives[] = {0.0f, 0.5f, 1.0f};
    Snare snare48[3];
    for (int d = 0; d < 3; ++d) snare48[d] = snare(drives[d], kRate);
    for (double rate : {44100.0, 88200.0, 96000.0, 192000.0})
    {
        SCOPED_TRACE(rate);
        const auto clap = typeHitsAtRate(kClap, 0.0f, rate, 0.5, 16);
        EXPECT_NEAR(10.0 * std::log10(bandEnergy(clap, rate, 0.0, 20000.0) / clapLevel), 0.0, 0.5)
            << "clap level";
        EXPECT_NEAR(twentyDbDecay(clap, rate) / clapDecay, 1.0, 0.03) << "clap decay";
        for (int d = 0; d < 3; ++d)
        {
            const Snare s = snare(drives[d], rate);
            EXPECT_NEAR(10.0 * std::log10(s.level / snare48[d].level), 0.0, 0.5)
                << "snare level, drive " << drives[d];
            EXPECT_NEAR(10.0 * std::log10(s.balance / snare48[d].balance), 0.0, d == 0 ? 0.5 : 1.0)
                << "snare noise above 1 kHz against the tone below, drive " << drives[d];
        }
    }
}
