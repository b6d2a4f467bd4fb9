#include "SnareTestSupport.h"
#include "common/Signal.h"
#include "engine/dsp/Dsp.h"
#include "engine/snare/SnareHit.h"
#include "engine/snare/SnareLane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace aytumbo;
using namespace snaretest;

namespace
{
// One hit at sample 0 on a fresh lane without room; the lane's left channel.
std::vector<float> renderHit(const SnareHit& hit, size_t n, float velocity = 1.0f)
{
    SnareLane lane = preparedLane();
    return play(lane, n, {{0, hit, velocity}}).left;
}

using testsig::sineFrame;

// Level of the spectrum within +-2 % of hz (root of the summed squares, so independent of where
// the peak falls between bins).
double levelNear(const std::vector<double>& mag, double hz, size_t fft)
{
    const double bin = hz * double(fft) / kRate;
    double sum = 0.0;
    for (size_t b = size_t(bin * 0.98); b <= size_t(bin * 1.02) + 1; ++b) sum += mag[b] * mag[b];
    return std::sqrt(sum);
}
} // namespace

// Three partials at 1, 1.59 and 2.14 times the frequency with levels 1, 0.55 and 0.3, from sines or
// from a single-cycle frame (here a sine) read at the same phases. The upper partials decay in 0.7
// and 0.45 of the body decay; over the measured 340 ms that takes them a little further down.
TEST(SnareVoice, PartialsSitAtTheirRatiosWithTheirLevels)
{
    const auto frame = sineFrame();
    const size_t fft = 16384, n = fft;
    const double bodyDecay = 20.0, centre = 0.5 * double(fft) / kRate;
    auto decayedBy = [&](double share)
    { return std::pow(10.0, -3.0 * centre / bodyDecay * (1.0 / share - 1.0)); };
    for (float hz : {150.0f, 400.0f, 1000.0f})
        for (const float* wave : {static_cast<const float*>(nullptr), frame.data()})
        {
            SnareHit hit = toneHit(hz);
            hit.bodyDecay = float(bodyDecay);
            hit.wave = wave;
            const auto out = renderHit(hit, n);
            SCOPED_TRACE(testing::Message() << hz << " Hz, " << (wave ? "wave" : "sines"));
            for (double r : {1.0, 1.59, 2.14})
                EXPECT_NEAR(testsig::spectralPeak(out, 0, fft, kRate, hz * r * 0.97, hz * r * 1.03), hz * r,
                            hz * r * 0.0005);
            const auto mag = testsig::magnitudeSpectrum(out, 0, fft);
            const double p0 = levelNear(mag, hz, fft);
            EXPECT_NEAR(levelNear(mag, hz * 1.59, fft) / p0, 0.55 * decayedBy(0.7), 0.005);
            EXPECT_NEAR(levelNear(mag, hz * 2.14, fft) / p0, 0.3 * decayedBy(0.45), 0.005);
        }
}

// A hit built halfway between Classic (185 Hz) and Piccolo (290 Hz) sounds at their geometric
// mean, 231.6 Hz, not at the arithmetic 237.5 Hz.
TEST(SnareVoice, BlendedHitSoundsAtTheGeometricMean)
{
    SnareKnobs knobs;
    knobs.s_mat_b = 2.0f; // Piccolo
    knobs.s_punch = 0.0f; // blend 0.325 - 0.4: no pitch drop
    knobs.s_wires = 0.0f;
    knobs.s_snap = 0.0f;
    knobs.s_body_decay = 1.5f;
    const SnareHit hit = buildSnareHit(knobs, cornerWeights(0.5, 0.0), 48, 1u, nullptr);
    const auto out = renderHit(hit, 48000);
    EXPECT_NEAR(testsig::spectralPeak(out, 4800, 32768, kRate, 200.0, 260.0), std::sqrt(185.0 * 290.0), 0.5);
}

// The pitch starts 2^punch higher and falls back with a 25 ms time constant: the first 512 samples
// sound at the window-weighted mean of 2^(punch e^(-t / 25 ms)); later the pitch is the note's.
TEST(SnareVoice, PunchStartsHigherByTwoToThePunchAndFallsBack)
{
    const float hz = 1000.0f;
    const size_t early = 512;
    for (float punch : {0.0f, 0.4f, 0.7f}) // Brush, Classic, Industrial
    {
        SnareHit hit = toneHit(hz);
        hit.punch = punch;
        const auto out = renderHit(hit, 24000);
        double weighted = 0.0, weights = 0.0;
        for (size_t i = 0; i < early; ++i)
        {
            const double w = 0.5 - 0.5 * std::cos(kTwoPi * double(i) / double(early));
            weighted += w * std::exp2(punch * std::exp(-double(i) / kRate / 0.025));
            weights += w;
        }
        const double expectEarly = hz * weighted / weights;
        SCOPED_TRACE(testing::Message() << "punch " << punch);
        EXPECT_NEAR(testsig::spectralPeak(out, 0, early, kRate, 0.9 * hz, 1.75 * hz), expectEarly,
                    0.01 * expectEarly);
        EXPECT_NEAR(testsig::spectralPeak(out, 14000, 8192, kRate, 0.9 * hz, 1.1 * hz), hz, 1.0);
    }
}

TEST(SnareVoice, WiresFallSixtyDecibelsOverTheirLength)
{
    for (float length : {0.3f, 1.0f, 3.0f})
    {
        // The short envelope (min(length / 4, 0.12) s) has died away after three of its lengths;
        // the voice stops when the wires are 80 dB down.
        const double from = 3.0 * std::min(0.25 * length, 0.12);
        const double to = from + 0.45 * length;
        const auto out = renderHit(wiresHit(length), size_t(to * kRate) + 1);
        const double slope =
            testsig::decaySlopeDbPerSecond(out, size_t(from * kRate), size_t(to * kRate), 960, kRate);
        EXPECT_NEAR(slope, -60.0 / length, 0.05 * 60.0 / length) << "length " << length;
    }
}

TEST(SnareVoice, VelocityIsALinearGainAfterTheDrive)
{
    for (float drive : {0.0f, 0.8f})
    {
        SnareHit hit; // every part sounding
        hit.drive = drive;
        const size_t n = 9600;
        const auto full = renderHit(hit, n, 1.0f);
        ASSERT_GT(testsig::peak(full), 0.05);
        for (float v : {0.25f, 0.5f, 0.8f})
        {
            const auto part = renderHit(hit, n, v);
            double worst = 0.0;
            for (size_t i = 0; i < n; ++i)
                worst = std::max(worst, std::fabs(double(part[i]) - v * double(full[i])));
            EXPECT_LT(worst, 1e-6) << "drive " << drive << " velocity " << v;
        }
        EXPECT_EQ(renderHit(hit, n, 1.7f), full); // clamped to 1
        EXPECT_EQ(testsig::peak(renderHit(hit, n, -0.5f)), 0.0);
        EXPECT_EQ(testsig::peak(renderHit(hit, n, std::numeric_limits<float>::quiet_NaN())), 0.0);
    }
}

// The drive saturates and is scaled back so that its ceiling is the hit's level.
TEST(SnareVoice, FullDriveStaysAtTheLevel)
{
    SnareHit hit;
    hit.drive = 1.0f;
    hit.level = 0.5f;
    hit.body = 1.0f;
    const auto out = renderHit(hit, 9600);
    EXPECT_LE(testsig::peak(out), 0.5 / std::tanh(5.0) + 1e-6);
    EXPECT_GT(testsig::peak(out), 0.45);
}

// Each hit's noise comes from its seed: different seeds give different noise of the same level;
// two fresh lanes fed the same seeds agree to the sample.
TEST(SnareVoice, NoiseFollowsTheHitSeed)
{
    uint32_t rng = 0x2545F491u;
    SnareHit first = wiresHit(0.5f), second = wiresHit(0.5f);
    first.seed = nextHitSeed(rng);
    second.seed = nextHitSeed(rng);
    ASSERT_NE(first.seed, second.seed);

    const size_t n = 12000;
    const auto a = renderHit(first, n), b = renderHit(second, n);
    size_t same = 0;
    for (size_t i = 0; i < n; ++i) same += a[i] == b[i] ? 1 : 0;
    EXPECT_LT(same, n / 100);
    EXPECT_NEAR(testsig::toDb(testsig::rms(a, 0, n) / testsig::rms(b, 0, n)), 0.0, 1.0);

    uint32_t fresh = 0x2545F491u;
    SnareHit again = wiresHit(0.5f);
    again.seed = nextHitSeed(fresh);
    EXPECT_EQ(renderHit(again, n), a);
}

// A voice stops once its wires and first partial are 80 dB down, but never within 50 ms; after
// that it adds exact silence.
TEST(SnareVoice, StopsAfterEightyDecibelsAndFiftyMilliseconds)
{
    SnareHit hit;
    hit.bodyDecay = 0.02f;
    hit.length = 0.04f; // wires 80 dB down after 53.3 ms
    SnareLane lane = preparedLane();
    const size_t at50 = size_t(0.0495 * kRate), at55 = size_t(0.055 * kRate);
    const Stereo head = play(lane, at50, {{0, hit, 1.0f}}, blocksOf(64));
    EXPECT_TRUE(lane.voices[0].active);
    std::vector<float> tail(4800, 0.0f), right(4800, 0.0f);
    lane.render(tail.data(), right.data(), int(at55 - at50));
    EXPECT_FALSE(lane.voices[0].active);
    std::fill(tail.begin(), tail.end(), 0.0f);
    lane.render(tail.data(), right.data(), 4800);
    EXPECT_EQ(testsig::peak(tail), 0.0);
    EXPECT_GT(testsig::peak(head.left), 0.0);
}

TEST(SnareVoice, BadHitValuesNeverReachTheOutput)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    SnareHit hit;
    hit.hz = nan;
    hit.body = inf;
    hit.bodyDecay = nan;
    hit.punch = -inf;
    hit.length = inf;
    hit.tone = nan;
    hit.drive = nan;
    hit.level = inf;
    const auto out = renderHit(hit, 9600);
    EXPECT_TRUE(testsig::allFinite(out));
    EXPECT_GT(testsig::peak(out), 0.0);
}

// The wires and the snap filter white noise in bands set in Hz: a hit must sound as loud at every
// sample rate as at 48 kHz. The level is the energy of hits of many seeds together, so that no
// one noise draw decides it.
TEST(SnareVoice, NoiseSoundsAsLoudAtEverySampleRate)
{
    SnareHit snap;
    snap.body = 0.0f;
    snap.wires = 0.0f;
    snap.snap = 1.0f;
    snap.level = 1.0f;
    SnareHit buzzing;
    buzzing.length = 0.3f;
    buzzing.buzz = 1.0f;
    const struct
    {
        const char* name;
        SnareHit hit;
        double seconds; // rendered per hit
        int hits;       // the snap's 12 ms bursts take many to even out
    } cases[] = {{"wires", wiresHit(0.3f), 0.3, 128},
                 {"snap", snap, 0.06, 1024},
                 {"whole hit, full buzz", buzzing, 0.3, 128}};
    auto level = [](SnareHit hit, double seconds, int hits, double rate)
    {
        double energy = 0.0;
        uint32_t rng = 0x2545F491u;
        for (int k = 0; k < hits; ++k)
        {
            hit.seed = nextHitSeed(rng);
            SnareLane lane = preparedLane({}, rate);
            const auto out = play(lane, size_t(seconds * rate), {{0, hit, 1.0f}}).left;
            for (float x : out) energy += double(x) * double(x) / rate;
        }
        return std::sqrt(energy);
    };
    for (const auto& c : cases)
    {
        const double reference = level(c.hit, c.seconds, c.hits, 48000.0);
        for (double rate : {44100.0, 96000.0, 192000.0})
            EXPECT_NEAR(testsig::toDb(level(c.hit, c.seconds, c.hits, rate) / reference), 0.0, 0.5)
                << c.name << ", " << rate << " Hz";
    }
}
