/*
 * Tests SamplePlayer through its public calls: prepare at 48 kHz, trigger a hit with a velocity
 * and a choke time (−1 for none), then render into a zeroed buffer. Small helpers build constant,
 * sine or hand-written LaneSamples and hits at full level. The tests cover linear interpolation
 * and where playback ends, the 60 dB decay, the one-pole tone filters, drive, pitch across source
 * rates, eight-voice round robin, choke, exact equality under any block split, output that stays
 * finite on bad settings, and the cap on a voice's life.
 */
#include "engine/sample/SamplePlayer.h"

#include "common/Signal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace aytumbo;

namespace
{
// The player's rate in every test; samples default to it, so pitch 1 reads one source sample per
// output sample.
constexpr double kRate = 48000.0;

LaneSample makeSample(std::vector<float> samples, double rate = kRate)
{
    LaneSample s;
    s.samples = std::move(samples);
    s.sampleRate = rate;
    return s;
}

LaneSample constant(float value, size_t n)
{
    return makeSample(std::vector<float>(n, value));
}

LaneSample sine(double hz, double rate, double seconds)
{
    std::vector<float> x(size_t(rate * seconds));
    for (size_t i = 0; i < x.size(); ++i) x[i] = float(0.5 * std::sin(2.0 * M_PI * hz * double(i) / rate));
    return makeSample(x, rate);
}

// Other fields keep SampleHit's defaults, which the tests below rely on as no decay, neutral tone
// and no drive: the interpolation and drive cases expect exact values with them.
SampleHit hitOf(const LaneSample& s, float pitch = 1.0f)
{
    SampleHit h;
    h.sample = &s;
    h.pitch = pitch;
    h.level = 1.0f;
    return h;
}

std::vector<float> render(SamplePlayer& p, size_t n)
{
    std::vector<float> out(n, 0.0f);
    p.render(out.data(), int(n));
    return out;
}

// A fresh player with a single hit and no choke, so each call is independent of the others.
std::vector<float> play(const SampleHit& hit, size_t n, float velocity = 1.0f)
{
    SamplePlayer p;
    p.prepare(kRate);
    p.trigger(hit, velocity, -1.0);
    return render(p, n);
}
} // namespace

// Pitch 1 on the ramp gives 0 at index 3, not −1: playback ends when the read position reaches the
// last sample. Pitch 0.75 reads positions 0, 0.75, 1.5 and 2.25, giving 0, 0.75, 0.5 and −0.25,
// and stops at 3.0.
TEST(SamplePlayer, InterpolatesLinearlyAndStopsOneSampleBeforeTheEnd)
{
    const LaneSample ramp = makeSample({0.0f, 1.0f, 0.0f, -1.0f});
    // Read at 48 kHz, the 24 kHz copy advances half a source sample per output sample, so it
    // matches the ramp at pitch 0.5.
    const LaneSample slow = makeSample({0.0f, 1.0f, 0.0f, -1.0f}, 24000.0);
    // At pitch 2 the reads fall on 0.1 and 0.3, and position 4 is the last sample, so the third
    // output is already 0.
    const LaneSample five = makeSample({0.1f, 0.2f, 0.3f, 0.4f, 0.5f});
    struct Case
    {
        const char* what;
        const LaneSample* sample;
        float pitch;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {"pitch 1 plays the first three samples", &ramp, 1.0f, {0.0f, 1.0f, 0.0f, 0.0f, 0.0f}},
        {"pitch 0.5 adds the midpoints", &ramp, 0.5f, {0.0f, 0.5f, 1.0f, 0.5f, 0.0f, -0.5f, 0.0f, 0.0f}},
        {"a 24 kHz sample at 48 kHz keeps its speed", &slow, 1.0f, {0.0f, 0.5f, 1.0f, 0.5f, 0.0f, -0.5f, 0.0f}},
        {"pitch 2 skips every other sample", &five, 2.0f, {0.1f, 0.3f, 0.0f}},
        {"pitch 0.75", &ramp, 0.75f, {0.0f, 0.75f, 0.5f, -0.25f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Velocity 0.5 halves every expected value.
        const auto out = play(hitOf(*c.sample, c.pitch), c.expected.size(), 0.5f);
        for (size_t i = 0; i < out.size(); ++i) EXPECT_FLOAT_EQ(out[i], 0.5f * c.expected[i]) << i;
    }
}

// −6.907755 is ln(0.001), so the per-sample coefficient brings the level to 0.001 (−60 dB) after
// length × rate = 24000 samples.
TEST(SamplePlayer, DecaysBy60DbInItsLengthAndStopsBelowTheThreshold)
{
    const LaneSample one = constant(1.0f, 48000);
    SampleHit hit = hitOf(one);
    hit.length = 0.5f;
    const auto out = play(hit, 48000);
    const double coeff = std::exp(-6.907755 / (0.5 * kRate));
    for (size_t i : {size_t(0), size_t(1), size_t(1000), size_t(24000)})
        EXPECT_NEAR(out[i], std::pow(coeff, double(i)), 1e-5) << i;
    // The voice stops at the first sample whose envelope is below 0.0001.
    const auto stop = size_t(std::ceil(std::log(0.0001) / std::log(coeff)));
    // The stop index is about 32000, since 10⁻⁴ is 4/3 of the 60 dB span in log terms.
    EXPECT_GT(out[stop - 1], 0.0f);
    EXPECT_EQ(out[stop], 0.0f);

    // Length 100 s far outlasts this one-second sample; the last sample is still silent, by the
    // same end rule as the interpolation test.
    hit.length = 100.0f; // no decay: full level to the end
    const auto flat = play(hit, 48000);
    EXPECT_FLOAT_EQ(flat[47998], 1.0f);
    EXPECT_EQ(flat[47999], 0.0f);
}

// Tone 0 must give a 300 Hz one-pole low-pass step response, tone 0.5 must pass the input
// unchanged, and tone 1 must give a 2 kHz one-pole high-pass step response. Settings between these
// are not checked here.
TEST(SamplePlayer, ToneIsAOnePoleLowPassOrHighPass)
{
    // The step response of each filter on a constant sample of 1.
    const LaneSample one = constant(1.0f, 2000);
    // 1 − e^(−2π·300/48000) ≈ 0.0385: the share of the gap to the input that the low-pass closes
    // per sample.
    const double low = 1.0 - std::exp(-2.0 * M_PI * 300.0 / kRate);
    // e^(−2π·2000/48000) ≈ 0.770: how much of the step the high-pass keeps after each sample.
    const double high = std::exp(-2.0 * M_PI * 2000.0 / kRate);
    struct Case
    {
        float tone;
        double (*expected)(double c, size_t i);
        double c;
    };
    const Case cases[] = {
        {0.0f, [](double c, size_t i) { return 1.0 - std::pow(1.0 - c, double(i + 1)); }, low},
        {0.5f, [](double, size_t) { return 1.0; }, 0.0},
        {1.0f, [](double c, size_t i) { return std::pow(c, double(i + 1)); }, high},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tone);
        SampleHit hit = hitOf(one);
        hit.tone = c.tone;
        const auto out = play(hit, 500);
        for (size_t i : {size_t(0), size_t(1), size_t(10), size_t(100), size_t(499)})
            EXPECT_NEAR(out[i], c.expected(c.c, i), 1e-6) << i;
    }
}

TEST(SamplePlayer, ToneMovesTheSpectrum)
{
    // White-ish noise through tone 0 keeps its lows, through tone 1 its highs.
    std::vector<float> noise(48000);
    uint32_t s = 1;
    for (float& x : noise)
    {
        // A linear congruential step; unsigned arithmetic wraps modulo 2^32.
        s = 1664525u * s + 1013904223u;
        // Read as signed and scaled to [−0.5, 0.5).
        x = float(int32_t(s)) / 2147483648.0f * 0.5f;
    }
    const LaneSample sample = makeSample(noise);
    auto bandRatio = [&](float tone)
    {
        SampleHit hit = hitOf(sample);
        hit.tone = tone;
        const auto out = play(hit, 16384);
        const auto mag = testsig::magnitudeSpectrum(out, 0, 16384);
        double lowBand = 0.0, highBand = 0.0;
        // Starts at bin 1 to leave out DC.
        for (size_t k = 1; k < mag.size(); ++k)
        {
            // Each bin is 48000/16384 ≈ 2.93 Hz wide, so the low band holds bins 1 to 51.
            const double hz = double(k) * kRate / 16384.0;
            if (hz < 150.0) lowBand += mag[k] * mag[k];
            if (hz > 8000.0) highBand += mag[k] * mag[k];
        }
        // The square root turns the energy ratio into an amplitude ratio, in dB.
        return testsig::toDb(std::sqrt(highBand / lowBand));
    };
    const double neutral = bandRatio(0.5f);
    EXPECT_LT(bandRatio(0.0f), neutral - 20.0);
    EXPECT_GT(bandRatio(1.0f), neutral + 20.0);
}

TEST(SamplePlayer, DriveSaturatesAndScalesByOneOverRootGain)
{
    const struct
    {
        float drive, input;
    } cases[] = {{1.0f, 0.1f}, {1.0f, 0.9f}, {0.5f, 0.4f}, {0.0f, 0.9f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.drive);
        const LaneSample s = constant(c.input, 100);
        SampleHit hit = hitOf(s);
        hit.drive = c.drive;
        // d runs from 1 at drive 0 to 10 at drive 1. For drive 0.5 and input 0.4: d = 5.5,
        // tanh(2.2)/√5.5 ≈ 0.416. Drive 0 must pass the input through, not apply tanh.
        const double d = 9.0 * c.drive + 1.0;
        const double expected = c.drive > 0.0f ? std::tanh(double(c.input) * d) / std::sqrt(d) : c.input;
        // Sample 5 of a constant input, with default tone and length leaving it otherwise
        // unchanged.
        EXPECT_NEAR(play(hit, 10)[5], expected, 1e-5);
    }
}

TEST(SamplePlayer, PlaysAtThePitchItIsGiven)
{
    // A 1000 Hz sine recorded at 48 kHz or 44.1 kHz, played at pitches 1, 2 and 2^-1.
    for (double sourceRate : {48000.0, 44100.0})
        for (float pitch : {1.0f, 2.0f, 0.5f})
        {
            SCOPED_TRACE(testing::Message() << sourceRate << " Hz source, pitch " << pitch);
            const LaneSample s = sine(1000.0, sourceRate, 1.0);
            const auto out = play(hitOf(s, pitch), 8192);
            // The 44.1 kHz source checks that the player's rate conversion keeps 1000 Hz at pitch
            // 1; the tolerance grows with pitch.
            EXPECT_NEAR(testsig::spectralPeak(out, 0, 8192, kRate), 1000.0 * pitch, 5.0 * pitch);
        }
}

TEST(SamplePlayer, RoundRobinTakesTheOldestVoiceEvenWhenOthersAreFree)
{
    // Voice k plays a constant at level k + 1, so the sum tells which voices sound.
    const LaneSample one = constant(1.0f, 48000);
    SamplePlayer p;
    p.prepare(kRate);
    for (int k = 0; k < 8; ++k)
    {
        SampleHit hit = hitOf(one);
        hit.level = float(k + 1);
        p.trigger(hit, 1.0f, -1.0);
    }
    // Levels 1 to 8 sum to 36. Each render also advances every voice by one sample, which the
    // constant sample makes harmless.
    EXPECT_FLOAT_EQ(render(p, 1)[0], 36.0f);
    SampleHit ninth = hitOf(one);
    ninth.level = 100.0f;
    p.trigger(ninth, 1.0f, -1.0); // replaces the first (level 1)
    // 36 − 1 + 100: voice 0 was taken even though the player had sounded only eight hits.
    EXPECT_FLOAT_EQ(render(p, 1)[0], 135.0f);
    // next is the index of the voice the following trigger will take.
    EXPECT_EQ(p.next, 1);

    // A hit without a sample still takes its turn: it silences the voice it lands on (level 2).
    p.trigger(SampleHit{}, 1.0f, -1.0);
    // 135 − 2 = 133.
    EXPECT_FLOAT_EQ(render(p, 1)[0], 133.0f);
    EXPECT_EQ(p.next, 2);
}

TEST(SamplePlayer, ChokeFadesTheRingingVoicesButNotTheNewOne)
{
    const LaneSample one = constant(1.0f, 48000);
    SamplePlayer p;
    p.prepare(kRate);
    p.trigger(hitOf(one), 1.0f, -1.0);
    render(p, 100);

    SampleHit second = hitOf(one);
    second.level = 0.25f;
    p.trigger(second, 1.0f, 0.01); // 60 dB in 10 ms
    const auto out = render(p, 2000);
    // With a 10 ms choke the earlier voice falls 60 dB over 480 samples, while the new voice stays
    // at 0.25 throughout.
    const double c = std::exp(-6.907755 / (0.01 * kRate));
    for (size_t i : {size_t(0), size_t(10), size_t(200), size_t(479)})
        EXPECT_NEAR(out[i], 0.25 + std::pow(c, double(i)), 1e-5) << i;
    // An exact 0.25 means the choked voice has stopped, not merely gone quiet.
    EXPECT_FLOAT_EQ(out[1999], 0.25f); // the first voice is gone, the new one plays on
}

TEST(SamplePlayer, AHitAtOffsetKIsTheHitAtZeroShiftedAndBlockSplitsDoNotMatter)
{
    const LaneSample s = sine(700.0, 44100.0, 0.3);
    SampleHit hit = hitOf(s, 1.3f);
    hit.length = 0.2f;
    hit.tone = 0.2f;
    hit.drive = 0.6f;
    const auto whole = play(hit, 20000, 0.7f);

    for (int k : {1, 37, 511})
    {
        SamplePlayer p;
        p.prepare(kRate);
        std::vector<float> out(size_t(20000 + k), 0.0f);
        // Renders k silent samples first, so the hit starts at output k.
        p.render(out.data(), k);
        p.trigger(hit, 0.7f, -1.0);
        // The rest in uneven blocks.
        size_t at = size_t(k);
        for (int block : {1, 7, 64, 333, 4096})
        {
            // Clipped to what remains so the last blocks never overrun the buffer.
            const int m = int(std::min<size_t>(size_t(block), out.size() - at));
            p.render(out.data() + at, m);
            at += size_t(m);
        }
        p.render(out.data() + at, int(out.size() - at));
        for (size_t i = 0; i < size_t(k); ++i) ASSERT_EQ(out[i], 0.0f);
        // Exact equality: neither the start offset nor where the blocks split may change a single
        // output value.
        for (size_t i = 0; i < whole.size(); ++i) ASSERT_EQ(out[i + size_t(k)], whole[i]) << k << " " << i;
    }
}

TEST(SamplePlayer, NonFiniteSettingsNeverReachTheOutput)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const LaneSample s = sine(500.0, kRate, 0.2);
    LaneSample badRate = s;
    badRate.sampleRate = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* what;
        SampleHit hit;
        float velocity;
        double choke;
    };
    auto with = [&](auto change)
    {
        SampleHit h = hitOf(s);
        change(h);
        return h;
    };
    const Case cases[] = {
        {"pitch NaN", with([&](SampleHit& h) { h.pitch = nan; }), 1.0f, -1.0},
        {"pitch inf", with([&](SampleHit& h) { h.pitch = inf; }), 1.0f, -1.0},
        {"pitch -1", with([&](SampleHit& h) { h.pitch = -1.0f; }), 1.0f, -1.0},
        {"pitch 1e30", with([&](SampleHit& h) { h.pitch = 1e30f; }), 1.0f, -1.0},
        {"length NaN", with([&](SampleHit& h) { h.length = nan; }), 1.0f, -1.0},
        {"length -inf", with([&](SampleHit& h) { h.length = -inf; }), 1.0f, -1.0},
        {"tone NaN", with([&](SampleHit& h) { h.tone = nan; }), 1.0f, -1.0},
        {"drive inf", with([&](SampleHit& h) { h.drive = inf; }), 1.0f, -1.0},
        {"drive NaN", with([&](SampleHit& h) { h.drive = nan; }), 1.0f, -1.0},
        {"level inf", with([&](SampleHit& h) { h.level = inf; }), 1.0f, -1.0},
        {"velocity NaN", hitOf(s), nan, -1.0},
        {"choke NaN", hitOf(s), 1.0f, std::numeric_limits<double>::quiet_NaN()},
        {"choke inf", hitOf(s), 1.0f, std::numeric_limits<double>::infinity()},
        {"sample rate NaN", hitOf(badRate), 1.0f, -1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SamplePlayer p;
        p.prepare(kRate);
        // Each player already has a normal voice ringing, so the choke cases have something to
        // fade.
        p.trigger(hitOf(s), 1.0f, -1.0); // a ringing voice for the choke cases
        p.trigger(c.hit, c.velocity, c.choke);
        const auto out = render(p, 12000);
        EXPECT_TRUE(testsig::allFinite(out));
        // Two voices at level 1 bound a finite output, so the peak must stay within 2.
        EXPECT_LE(testsig::peak(out), 2.0);
    }
}

TEST(SamplePlayer, AVoiceEndsWithAShortFadeAtItsLongestLife)
{
    // Four seconds played 32 times slower would last 128 s; the voice fades out at its cap.
    const LaneSample s = constant(0.5f, size_t(4 * kRate));
    const auto life = size_t(SampleVoice::kMaxLifeSeconds * kRate);
    // 4 s played at 1/32 speed would outlast the cap; the 4800 extra samples (0.1 s) after the cap
    // must be silent.
    const auto out = play(hitOf(s, 1.0f / 32.0f), life + 4800);
    const auto fade = size_t(SampleVoice::kLifeFadeSeconds * kRate);
    EXPECT_FLOAT_EQ(out[life - fade - 1], 0.5f);
    // A fade, not a cut: no step between neighbours larger than a few per cent of the level.
    double largestStep = 0.0;
    // Compares each sample in the fade window with the one before it.
    for (size_t i = life - fade; i < life; ++i) largestStep = std::max(largestStep, double(std::abs(out[i] - out[i - 1])));
    EXPECT_LT(largestStep, 0.02);
    EXPECT_EQ(testsig::peak(out, life, out.size()), 0.0);
}
