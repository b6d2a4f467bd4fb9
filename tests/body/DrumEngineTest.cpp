#include "BodyTestSupport.h"
#include "common/Signal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <thread>

using namespace aytumbo;
using namespace bodytest;

namespace
{
DrumEngine makeEngine(double u = 0.37)
{
    return DrumEngine(kRate, [u] { return u; });
}

// Index of the active voice playing a hit of frequency freq, or -1.
int voicePlaying(const DrumEngine& e, double freq)
{
    for (int i = 0; i < DrumEngine::kVoiceCount; ++i)
        if (e.voice(i).active && e.voice(i).hit.freq == freq) return i;
    return -1;
}
} // namespace

// A note stamped before the block, or with a time that is not a number, starts on the block's
// first sample: the block equals a note started at 0 of a fresh engine.
TEST(DrumEngine, LateOrNonFiniteTimeStartsAtBlockStart)
{
    const DrumHit hit = cornerDrumHit(1, BodyHit{}, 1.0); // Snare: tone and noise
    auto ref = makeEngine();
    ref.post(noteAt(0.0, hit));
    const auto expected = renderEngine(ref, 2000, 2000);

    const double inf = std::numeric_limits<double>::infinity();
    for (double time : {500.0 / kRate, std::nan(""), inf, -inf})
    {
        auto e = makeEngine();
        std::vector<float> out(2000, 0.0f);
        e.render(out.data(), 1000, 0.0); // the clock is now at 1000 samples
        e.post(noteAt(time, hit));
        std::fill(out.begin(), out.end(), 0.0f);
        e.render(out.data(), 2000, 1000.0 / kRate);
        EXPECT_EQ(out, expected) << "time " << time;
    }
}

TEST(DrumEngine, KillSilencesVoicesAndDropsPendingNotes)
{
    auto e = makeEngine();
    e.post(noteAt(0.0, pureHit(200.0, 5.0)));
    e.post(noteAt(3000.0 / kRate, pureHit(300.0, 5.0)));
    const auto first = renderEngine(e, 1000, 1000);
    ASSERT_GT(testsig::peak(first), 0.1);
    ASSERT_EQ(e.pendingNotes(), 1);

    DrumMessage kill;
    kill.type = DrumMessage::kKill;
    e.post(kill);
    const auto after = renderEngine(e, 5000, 256, 1000.0 / kRate);
    EXPECT_EQ(testsig::peak(after), 0.0);
    EXPECT_EQ(e.pendingNotes(), 0);
}

// A new hit fades every ringing one 60 dB in 4 ms from the new hit's sample; the faded voice then
// stops. The gain is read against the same hit left alone.
TEST(DrumEngine, NewHitChokesRingingHitWithin4Ms)
{
    const long at = 4800;
    auto alone = makeEngine();
    alone.post(noteAt(0.0, pureHit(200.0, 5.0)));
    const auto ref = renderEngine(alone, 9600, 9600);
    auto e = makeEngine();
    e.post(noteAt(0.0, pureHit(200.0, 5.0)));
    e.post(noteAt(double(at) / kRate, pureHit(300.0, 5.0, 0.0))); // silent: only the choke shows
    const auto out = renderEngine(e, 9600, 9600);

    for (long i = 0; i < at; ++i) ASSERT_EQ(out[size_t(i)], ref[size_t(i)]);
    int checked = 0;
    for (long j = 0; j < 192; ++j) // 4 ms at 48 kHz
    {
        const double r = ref[size_t(at + j)];
        if (std::fabs(r) < 0.3) continue;
        EXPECT_NEAR(testsig::toDb(out[size_t(at + j)] / r), -60.0 * double(j) / 192.0, 0.05) << j;
        ++checked;
    }
    EXPECT_GT(checked, 100);
    EXPECT_EQ(testsig::peak(out, at + 260, out.size()), 0.0); // below 1e-4 (-80 dB): stopped
}

// Four voices: a free voice first, else the one with the smallest fade gain (first of equals).
TEST(DrumEngine, VoiceStealing)
{
    struct Case
    {
        const char* name;
        std::vector<long> starts; // sample of each note; note k plays 100 (k + 1) Hz
        int expectedVoice;        // voice of the last note
    };
    const Case cases[] = {
        {"five at once: all fades equal, first voice", {0, 0, 0, 0, 0}, 0},
        {"fifth note takes the longest-fading voice", {0, 24, 48, 72, 96}, 0},
        {"sixth note takes the next-longest", {0, 24, 48, 72, 96, 120}, 1},
        {"seventh note", {0, 24, 48, 72, 96, 120, 144}, 2},
        {"a voice freed by its finished fade is taken first", {0, 24, 2400}, 0},
    };
    for (const Case& c : cases)
    {
        auto e = makeEngine();
        for (size_t k = 0; k < c.starts.size(); ++k)
            e.post(noteAt(double(c.starts[k]) / kRate, pureHit(100.0 * double(k + 1), 5.0)));
        renderEngine(e, int(c.starts.back()) + 1, 64);
        EXPECT_EQ(voicePlaying(e, 100.0 * double(c.starts.size())), c.expectedVoice) << c.name;
        if (c.starts.size() == 5 && c.starts[1] == 0) // the other three keep notes 2..4
        {
            for (int k = 1; k < 4; ++k) EXPECT_EQ(voicePlaying(e, 100.0 * (k + 1)), k) << c.name;
        }
    }
}

// The ring holds 255 messages and the pending list 256 notes; the rest are dropped.
TEST(DrumEngine, FullQueueAndPendingListDropNotes)
{
    auto e = makeEngine();
    for (int i = 0; i < 300; ++i) e.post(noteAt(100.0 + i, pureHit(100.0)));
    float out[16] = {};
    e.render(out, 16, 0.0);
    EXPECT_EQ(e.pendingNotes(), 255);
    for (int i = 0; i < 10; ++i) e.post(noteAt(100.0 + i, pureHit(100.0)));
    e.render(out, 16, 0.0);
    EXPECT_EQ(e.pendingNotes(), 256);
}

// Posting from other threads while the audio thread renders loses no note.
TEST(DrumEngine, ConcurrentPostersLoseNothing)
{
    auto e = makeEngine();
    constexpr int perThread = 120; // two posters stay within the 255 free slots and 256 pending
    std::atomic<bool> go{false};
    auto poster = [&](double base)
    {
        while (!go.load()) std::this_thread::yield();
        for (int i = 0; i < perThread; ++i) e.post(noteAt(base + i, pureHit(100.0)));
    };
    std::thread a(poster, 1000.0), b(poster, 2000.0);
    go = true;
    float out[8] = {};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (e.pendingNotes() < 2 * perThread && std::chrono::steady_clock::now() < deadline)
        e.render(out, 8, 0.0);
    a.join();
    b.join();
    e.render(out, 8, 0.0);
    EXPECT_EQ(e.pendingNotes(), 2 * perThread);
}

// Clap: the noise envelope restarts at 0, 11 and 22 ms and the tail follows at 33 ms, even when
// the hit's own tone and noise decays are far shorter than the bursts.
TEST(DrumEngine, ClapBurstsRestartTheNoise)
{
    DrumHit h = pureHit(0.0, 0.005); // freq 0: no tone at all
    h.noiseMix = 1.0;
    h.noiseDecay = 0.002;
    h.clapCount = 3.0;
    h.clapSpacing = 0.011;
    h.noiseHz = 2000.0;
    auto e = makeEngine();
    e.post(noteAt(0.0, h));
    const auto out = renderEngine(e, 4800, 4800);

    for (long burst : {528L, 1056L, 1584L}) // 11 ms apart at 48 kHz
    {
        const double before = testsig::rms(out, size_t(burst) - 48, size_t(burst));
        const double after = testsig::rms(out, size_t(burst), size_t(burst) + 48);
        EXPECT_GT(testsig::toDb(after / before), 12.0) << "burst at " << burst;
    }
    EXPECT_EQ(testsig::peak(out, 2400, out.size()), 0.0); // the short tail has ended the voice
}

// The pitch sweep falls exponentially with its 1/e time: fitted from zero-crossing gaps it starts
// near 34 semitones (48 Hz x 2^(34/12), about 342 Hz) with a 40 ms time constant, and settles to 48 Hz.
TEST(DrumEngine, PitchSweepTimeConstant)
{
    DrumHit h = pureHit(48.0, 3.0);
    h.pitchDepth = 34.0;
    h.pitchTime = 0.04;
    auto e = makeEngine();
    e.post(noteAt(0.0, h));
    const auto out = renderEngine(e, 48000, 512);

    const auto t = risingCrossings(out, 1, out.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int count = 0;
    for (size_t i = 1; i < t.size(); ++i)
    {
        const double mid = 0.5 * (t[i] + t[i - 1]) / kRate;
        const double semis = 12.0 * std::log2(kRate / (t[i] - t[i - 1]) / 48.0);
        if (semis < 3.0 || semis > 30.0) continue;
        const double ly = std::log(semis);
        sx += mid, sy += ly, sxx += mid * mid, sxy += mid * ly, ++count;
    }
    ASSERT_GE(count, 8);
    const double slope = (count * sxy - sx * sy) / (count * sxx - sx * sx);
    const double start = std::exp((sy - slope * sx) / count);
    EXPECT_NEAR(-1.0 / slope, 0.04, 0.002);
    EXPECT_NEAR(start, 34.0, 1.5);

    EXPECT_NEAR(testsig::zeroCrossingFrequency(out, 24000, 48000, kRate), 48.0, 0.1);
}

// The Wave carrier reads a frame with a floor wrap: under deep modulation the angle goes negative
// and a sine frame must still sound like the sine carrier.
TEST(DrumEngine, WaveCarrierMatchesSineUnderDeepModulation)
{
    const auto frame = sineFrame();
    for (int algorithm : {0, 1})
    {
        DrumHit h = pureHit(110.0, 0.5);
        h.algorithm = algorithm;
        h.fmDepth = 25.0;
        h.fmDecay = 0.3;
        h.feedback = 0.3;
        h.noiseMix = 0.2;

        auto sine = makeEngine();
        sine.post(noteAt(0.0, h));
        const auto a = renderEngine(sine, 12000, 12000);
        h.wave = frame.data();
        auto wave = makeEngine();
        wave.post(noteAt(0.0, h));
        const auto b = renderEngine(wave, 12000, 12000);

        std::vector<float> diff(a.size());
        for (size_t i = 0; i < a.size(); ++i) diff[i] = a[i] - b[i];
        ASSERT_GT(testsig::rms(a, 0, a.size()), 0.05);
        EXPECT_LT(testsig::rms(diff, 0, diff.size()), 0.01 * testsig::rms(a, 0, a.size()))
            << "algorithm " << algorithm;
    }
}

// Numbers that are not finite take the hit's defaults: the voice plays the default hit.
TEST(DrumEngine, NonFiniteHitFieldsPlayTheDefaults)
{
    const double nan = std::nan("");
    DrumHit bad;
    for (double DrumHit::*f :
         {&DrumHit::freq,       &DrumHit::op3Ratio,   &DrumHit::op2Ratio,    &DrumHit::pitchDepth,
          &DrumHit::pitchTime,  &DrumHit::fmDepth,    &DrumHit::fmDecay,     &DrumHit::feedback,
          &DrumHit::fold,       &DrumHit::noiseMix,   &DrumHit::noiseHz,     &DrumHit::noiseQ,
          &DrumHit::noiseDecay, &DrumHit::noiseLevel, &DrumHit::decay,       &DrumHit::drive,
          &DrumHit::hpHz,       &DrumHit::clapCount,  &DrumHit::clapSpacing, &DrumHit::level})
        bad.*f = nan;
    auto a = makeEngine();
    a.post(noteAt(0.0, bad));
    const auto out = renderEngine(a, 4800, 4800);
    auto b = makeEngine();
    b.post(noteAt(0.0, DrumHit{}));
    EXPECT_TRUE(testsig::allFinite(out));
    EXPECT_GT(testsig::peak(out), 0.1);
    EXPECT_EQ(out, renderEngine(b, 4800, 4800));
}

// A voice renders the same samples however the host cuts its blocks, in both operator
// algorithms with feedback, fold, noise and drive, through the attack and up to the sample
// where it stops.
TEST(DrumEngine, RendersTheSameAtEveryBlockSize)
{
    for (int algorithm : {0, 1})
    {
        DrumHit h = pureHit(180.0, 0.03);
        h.algorithm = algorithm;
        h.op2Ratio = 1.7;
        h.fmDepth = 3.0;
        h.fmDecay = 0.02;
        h.feedback = 0.4;
        h.fold = 0.2;
        h.noiseMix = 0.5;
        h.noiseDecay = 0.02;
        h.drive = 0.5;
        h.pitchDepth = 12.0;
        const int total = 9600;
        auto reference = makeEngine();
        reference.post(noteAt(0.0, h));
        const auto whole = renderEngine(reference, total, total);
        EXPECT_FALSE(reference.voice(0).active) << "algorithm " << algorithm;
        EXPECT_GT(testsig::peak(whole, 0, 480), 0.1) << "algorithm " << algorithm;
        EXPECT_TRUE(testsig::allFinite(whole));

        for (int block : {1, 7, 63, 64, 65, 1000})
        {
            auto e = makeEngine();
            e.post(noteAt(0.0, h));
            EXPECT_EQ(renderEngine(e, total, block), whole)
                << "algorithm " << algorithm << " block " << block;
        }
    }
}
