#include "common/AllocCounter.h"
#include "common/Signal.h"
#include "engine/metal/MetalLane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

using namespace aytumbo;

namespace
{
constexpr double kSr = 48000.0;

// A clean struck bar: every corner Bar, no noise, no drive.
MetalHit barHit(float hz)
{
    MetalHit h;
    h.mat[0] = h.mat[1] = h.mat[2] = h.mat[3] = kMaterialBar;
    h.hz = hz;
    h.noise = 0.0f;
    h.drive = 0.0f;
    return h;
}

// Mode 0 alone is loud and slow: higher modes are tilted down and decay much faster.
MetalHit pureHit(float hz)
{
    MetalHit h = barHit(hz);
    h.brightness = 0.0f;
    h.damping = 1.0f;
    return h;
}

std::vector<float> render(const MetalHit& hit, int n, float velocity = 1.0f, double sr = kSr)
{
    MetalLane lane;
    lane.prepare(sr);
    lane.trigger(hit, velocity);
    std::vector<float> out(size_t(n), 0.0f);
    lane.render(out.data(), n);
    return out;
}

// Magnitude (dB) of the strongest bin within [lo, hi] Hz of a Hann-windowed slice.
double bandDb(const std::vector<float>& x, size_t from, size_t fftSize, double lo, double hi)
{
    const std::vector<double> mag = testsig::magnitudeSpectrum(x, from, fftSize);
    const double binHz = kSr / double(fftSize);
    double best = 0.0;
    for (size_t b = size_t(std::ceil(lo / binHz)); b <= size_t(hi / binHz) && b < mag.size(); ++b)
        best = std::max(best, mag[b]);
    return testsig::toDb(best);
}

// Everything a voice can do at once, including a loaded sound fed through.
struct RichHit
{
    std::vector<float> sound;
    MetalHit hit;
    RichHit()
    {
        sound.resize(3000);
        uint32_t s = 5;
        for (float& v : sound) v = float(lcgBipolar(lcgNext(s)));
        hit.mat[0] = kMaterialScrap;
        hit.x = 0.3f;
        hit.y = 0.6f;
        hit.seed = 11;
        hit.drop = 7.0f;
        hit.noise = 0.4f;
        hit.noise_len = 0.02f;
        hit.rattle = 0.6f;
        hit.rattle_time = 0.15f;
        hit.ring = 0.4f;
        hit.ring_hz = 333.0f;
        hit.drive = 0.5f;
        hit.through = sound.data();
        hit.throughLength = int(sound.size());
        hit.throughLevel = 0.5f;
        hit.dry = 0.3f;
    }
};
} // namespace

TEST(MetalVoice, BarModesSoundAtTheirRatiosIncludingTheExtendedOnes)
{
    MetalHit h = barHit(220.0f);
    h.brightness = 1.0f;
    h.damping = 0.0f;
    h.decay = 3.0f;
    h.noise = 0.5f;
    h.noise_len = 0.003f;
    const std::vector<float> x = render(h, 40000);
    const double ratios[] = {1,
                             2.756,
                             5.404,
                             8.933,
                             13.34,
                             18.64,
                             24.81,
                             31.87,
                             31.87 * 1.37,
                             31.87 * 1.37 * 1.37,
                             31.87 * 1.37 * 1.37 * 1.37};
    for (double r : ratios)
    {
        const double f = 220.0 * r;
        EXPECT_NEAR(testsig::spectralPeak(x, 4800, 32768, kSr, f * 0.97, f * 1.03), f, f * 0.002) << r;
    }
}

TEST(MetalVoice, ModesAtOrAboveTheCeilingAreCulled)
{
    const double bar[kMetalModes] = {1,
                                     2.756,
                                     5.404,
                                     8.933,
                                     13.34,
                                     18.64,
                                     24.81,
                                     31.87,
                                     31.87 * 1.37,
                                     31.87 * 1.37 * 1.37,
                                     31.87 * 1.37 * 1.37 * 1.37,
                                     31.87 * std::pow(1.37, 4)};
    struct Case
    {
        float hz;
        int sounding; // modes below 0.45 sr
    };
    // At 900 Hz mode 6 (22.3 kHz) lies between 0.45 sr and Nyquist: culled, not aliased.
    for (const Case c : {Case{220.0f, 11}, Case{900.0f, 6}, Case{1000.0f, 6}})
    {
        SCOPED_TRACE(c.hz);
        MetalHit h = barHit(c.hz);
        h.brightness = 1.0f;
        h.damping = 0.0f;
        h.noise = 0.5f;
        h.noise_len = 0.003f;
        MetalLane lane;
        lane.prepare(kSr);
        lane.trigger(h, 1.0f);
        EXPECT_EQ(lane.voices[0].modeCount, c.sounding);
        std::vector<float> x(20000, 0.0f);
        lane.render(x.data(), int(x.size()));

        // The highest sounding mode is there; nothing shows up above 0.45 sr, where a mode
        // above Nyquist would fold down to.
        const double top = c.hz * bar[c.sounding - 1];
        const double topDb = bandDb(x, 2400, 16384, top * 0.98, top * 1.02);
        const double aliasDb = bandDb(x, 2400, 16384, 0.45 * kSr + 500.0, kSr / 2);
        EXPECT_LT(aliasDb, topDb - 40.0);
    }
}

TEST(MetalVoice, CornerRatiosBlendGeometrically)
{
    struct Case
    {
        float x, y;
        double barShare; // weight of the Bar corners (A and C); Plate sits at B and D
    };
    for (const Case c : {Case{0.5f, 0.0f, 0.5}, Case{0.25f, 0.5f, 0.75}})
    {
        SCOPED_TRACE(c.barShare);
        MetalHit h = barHit(220.0f);
        h.mat[1] = h.mat[3] = kMaterialPlate;
        h.x = c.x;
        h.y = c.y;
        h.brightness = 1.0f;
        h.decay = 2.0f;
        const std::vector<float> x = render(h, 40000);
        for (auto [bar, plate] : {std::pair{2.756, 1.594}, std::pair{8.933, 2.296}})
        {
            const double f = 220.0 * std::pow(bar, c.barShare) * std::pow(plate, 1.0 - c.barShare);
            EXPECT_NEAR(testsig::spectralPeak(x, 4800, 32768, kSr, f * 0.98, f * 1.02), f, f * 0.002);
        }
    }
}

TEST(MetalVoice, StrikePositionAndBrightnessWeightTheModes)
{
    // Level of Bar's mode 1 over mode 0, in dB.
    auto secondOverFirst = [](float position, float brightness)
    {
        MetalHit h = barHit(220.0f);
        h.position = position;
        h.brightness = brightness;
        h.decay = 2.0f;
        const std::vector<float> x = render(h, 24000);
        return bandDb(x, 2400, 16384, 600, 612) - bandDb(x, 2400, 16384, 215, 225);
    };
    // Position 0.5 strikes mode 1 at its node (weight 0.25, mode 0 at 1); position 2/9 strikes
    // it at its antinode (weight 1, mode 0 at 0.75 sin(pi/4) + 0.25).
    const double nodeToAntinode = testsig::toDb((1.0 / (0.75 * std::sqrt(0.5) + 0.25)) / 0.25);
    EXPECT_NEAR(secondOverFirst(2.0f / 9.0f, 1.0f) - secondOverFirst(0.5f, 1.0f), nodeToAntinode, 0.3);
    // Brightness 0 tilts mode 1 down by 2^-2.2.
    EXPECT_NEAR(secondOverFirst(0.3f, 0.0f) - secondOverFirst(0.3f, 1.0f), testsig::toDb(std::pow(2.0, -2.2)),
                0.3);
}

TEST(MetalVoice, BaseModeDecaysSixtyDecibelsInTheDecayTime)
{
    for (float decay : {0.5f, 2.0f})
    {
        SCOPED_TRACE(decay);
        MetalHit h = pureHit(220.0f);
        h.decay = decay;
        const std::vector<float> x = render(h, int(1.2 * decay * kSr));
        const double slope =
            testsig::decaySlopeDbPerSecond(x, size_t(0.1 * kSr), size_t(0.9 * decay * kSr), 2400, kSr);
        EXPECT_NEAR(slope, -60.0 / decay, 0.05 * 60.0 / decay);
    }
}

TEST(MetalVoice, VelocityScalesByThreeQuartersPlusAQuarter)
{
    const MetalHit h = barHit(300.0f);
    const double full = testsig::peak(render(h, 4800, 1.0f));
    ASSERT_GT(full, 0.0);
    struct Case
    {
        float velocity;
        double gain;
    };
    for (const Case c :
         {Case{0.0f, 0.25}, Case{0.5f, 0.625}, Case{0.2f, 0.4}, Case{3.0f, 1.0}, Case{-1.0f, 0.25}})
        EXPECT_NEAR(testsig::peak(render(h, 4800, c.velocity)) / full, c.gain, 1e-5) << c.velocity;
}

TEST(MetalVoice, FoldDriveNeverExceedsItsCeilingAndReachesIt)
{
    // A slow ramp passed straight out sweeps the fold through its whole curve.
    std::vector<float> ramp(9600);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = -1.0f + 2.0f * float(i) / float(ramp.size() - 1);
    for (float d : {0.25f, 0.5f, 1.0f})
    {
        SCOPED_TRACE(d);
        MetalHit h = barHit(220.0f);
        h.level = 1.0f;
        h.drive = d;
        h.through = ramp.data();
        h.throughLength = int(ramp.size());
        h.dry = 1.0f;
        const std::vector<float> x = render(h, int(ramp.size()));
        const double ceiling = 0.15 * (0.2 * (1.0 - d) + 0.55);
        const double p = testsig::peak(x);
        EXPECT_LE(p, ceiling * (1.0 + 1e-6));
        EXPECT_GT(p, ceiling * 0.98);
    }
}

TEST(MetalVoice, RingModulationMovesTheModeToSidebands)
{
    struct Case
    {
        float ring;
        double carrierOverSidebandDb; // carrier level minus each sideband's
    };
    for (const Case c : {Case{1.0f, -40.0}, Case{0.5f, 6.02}})
    {
        SCOPED_TRACE(c.ring);
        MetalHit h = pureHit(1000.0f);
        h.decay = 2.0f;
        h.ring = c.ring;
        h.ring_hz = 300.0f;
        const std::vector<float> x = render(h, 24000);
        EXPECT_NEAR(testsig::spectralPeak(x, 2400, 16384, kSr, 650, 750), 700.0, 2.0);
        EXPECT_NEAR(testsig::spectralPeak(x, 2400, 16384, kSr, 1250, 1350), 1300.0, 2.0);
        const double lower = bandDb(x, 2400, 16384, 690, 710);
        const double upper = bandDb(x, 2400, 16384, 1290, 1310);
        const double carrier = bandDb(x, 2400, 16384, 990, 1010);
        EXPECT_NEAR(lower, upper, 0.5);
        if (c.carrierOverSidebandDb < 0.0)
            EXPECT_LT(carrier - upper, c.carrierOverSidebandDb);
        else
            EXPECT_NEAR(carrier - upper, c.carrierOverSidebandDb, 0.5);
    }
}

TEST(MetalVoice, HitAtOffsetKIsTheHitAtZeroShiftedByK)
{
    const RichHit rich;
    const int n = 12000;
    const std::vector<float> atZero = render(rich.hit, n);
    const long zeroOnset = testsig::onset(atZero);
    ASSERT_GE(zeroOnset, 0);
    for (int k : {1, 31, 33, 100, 517})
    {
        SCOPED_TRACE(k);
        MetalLane lane;
        lane.prepare(kSr);
        std::vector<float> x(size_t(n + k), 0.0f);
        lane.render(x.data(), k);
        lane.trigger(rich.hit, 1.0f);
        lane.render(x.data() + k, n);
        EXPECT_EQ(testsig::onset(x), zeroOnset + k);
        for (int i = 0; i < n; ++i) ASSERT_EQ(x[size_t(i + k)], atZero[size_t(i)]) << i;
    }
}

TEST(MetalVoice, BlockSplitsRenderTheSame)
{
    const RichHit rich;
    const int n = 20000;
    const std::vector<float> whole = render(rich.hit, n);
    ASSERT_TRUE(testsig::allFinite(whole));
    const std::vector<std::vector<int>> splits = {{1}, {7, 64, 1, 300, 13}, {4096, 31, 33}};
    for (const std::vector<int>& pattern : splits)
    {
        MetalLane lane;
        lane.prepare(kSr);
        lane.trigger(rich.hit, 1.0f);
        std::vector<float> x(size_t(n), 0.0f);
        for (int done = 0, p = 0; done < n; ++p)
        {
            const int len = std::min(pattern[size_t(p) % pattern.size()], n - done);
            lane.render(x.data() + done, len);
            done += len;
        }
        EXPECT_EQ(x, whole) << "split of " << pattern.size();
    }
}

// Voices that sound together render the same in one long block as in short ones, where the lane
// runs two voices' modes side by side: hits with and without a drop, with culled modes, with the
// loaded sound, started at different times.
TEST(MetalLane, VoicesTogetherRenderTheSameAtEveryBlockSize)
{
    const RichHit rich;
    MetalHit plain = barHit(300.0f);
    plain.noise = 0.3f;
    plain.drive = 0.2f;
    MetalHit culled = barHit(3000.0f); // its upper modes lie above 0.45 sr
    culled.decay = 2.0f;
    MetalHit dropped = barHit(180.0f);
    dropped.drop = 5.0f;
    const std::vector<std::pair<int, MetalHit>> starts = {
        {0, plain}, {0, culled}, {256, rich.hit}, {384, plain}, {512, dropped}, {640, culled}, {896, plain}};
    const int n = 24000;
    auto play = [&](int block)
    {
        MetalLane lane;
        lane.prepare(kSr);
        std::vector<float> x(size_t(n), 0.0f);
        size_t next = 0;
        for (int done = 0; done < n;)
        {
            while (next < starts.size() && starts[next].first <= done)
                lane.trigger(starts[next++].second, 0.8f);
            int len = std::min(block, n - done);
            if (next < starts.size()) len = std::min(len, starts[next].first - done);
            lane.render(x.data() + done, len);
            done += len;
        }
        return x;
    };
    const std::vector<float> whole = play(n);
    ASSERT_TRUE(testsig::allFinite(whole));
    EXPECT_GT(testsig::peak(whole, 0, size_t(n)), 0.01);
    for (int block : {128, 64, 61, 1}) EXPECT_EQ(play(block), whole) << "block " << block;
}

TEST(MetalVoice, SixVoicesInStrictRoundRobin)
{
    const float pitches[6] = {200, 250, 315, 400, 500, 630};
    auto play = [&](bool seventh)
    {
        MetalLane lane;
        lane.prepare(kSr);
        for (float hz : pitches)
        {
            MetalHit h = pureHit(hz);
            h.decay = 3.0f;
            lane.trigger(h, 1.0f);
        }
        if (seventh) lane.trigger(pureHit(3000.0f), 1.0f);
        EXPECT_EQ(lane.next, seventh ? 1 : 0);
        std::vector<float> x(24000, 0.0f);
        lane.render(x.data(), int(x.size()));
        return x;
    };
    const std::vector<float> six = play(false), seven = play(true);
    // The seventh hit takes the first voice: its pitch goes; the second hit's stays.
    EXPECT_LT(bandDb(seven, 4800, 16384, 195, 205), bandDb(six, 4800, 16384, 195, 205) - 30.0);
    EXPECT_NEAR(bandDb(seven, 4800, 16384, 245, 255), bandDb(six, 4800, 16384, 245, 255), 0.5);
    EXPECT_GT(bandDb(seven, 4800, 16384, 2950, 3050), bandDb(six, 4800, 16384, 2950, 3050) + 30.0);
}

TEST(MetalVoice, SameHitSameSoundAndScrapFollowsTheSeed)
{
    const RichHit rich;
    EXPECT_EQ(render(rich.hit, 20000), render(rich.hit, 20000));

    // Scrap's second mode at 220 x 1.218 (seed 1) or 220 x 1.336 (seed 7).
    for (auto [seed, ratio] : {std::pair{1, 1.21801}, std::pair{7, 1.335896}})
    {
        MetalHit h = barHit(220.0f);
        h.mat[0] = kMaterialScrap;
        h.seed = seed;
        h.brightness = 1.0f;
        h.decay = 2.0f;
        const std::vector<float> x = render(h, 40000);
        EXPECT_NEAR(testsig::spectralPeak(x, 4800, 32768, kSr, 240, 320), 220.0 * ratio, 0.5) << seed;
    }
}

TEST(MetalVoice, YoursCornerPlaysTheGivenMaterialOrScrap)
{
    MetalHit scrap = barHit(220.0f);
    scrap.mat[0] = kMaterialScrap;
    scrap.seed = 5;
    MetalHit yoursNone = scrap;
    yoursNone.mat[0] = kMaterialYours;
    EXPECT_EQ(render(yoursNone, 9600), render(scrap, 9600));

    // The material is copied at the start: the caller's copy may change right after.
    MetalMaterial bell = makeMaterial(kMaterialBell, 1);
    MetalHit yours = yoursNone;
    yours.yours = &bell;
    MetalLane lane;
    lane.prepare(kSr);
    lane.trigger(yours, 1.0f);
    bell = MetalMaterial{};
    bell.ratio[0] = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> x(9600, 0.0f);
    lane.render(x.data(), int(x.size()));
    MetalHit bellHit = scrap;
    bellHit.mat[0] = kMaterialBell;
    EXPECT_EQ(x, render(bellHit, 9600));

    // An amplitude of 0 (a padded slot of a material made from a sound) plays at full level.
    MetalMaterial padded = makeMaterial(kMaterialBar, 1);
    padded.amp[1] = 0.0f;
    MetalHit paddedHit = yoursNone;
    paddedHit.yours = &padded;
    MetalHit barHitAtA = scrap;
    barHitAtA.mat[0] = kMaterialBar;
    EXPECT_EQ(render(paddedHit, 9600), render(barHitAtA, 9600));
}

TEST(MetalVoice, DropGlidesFromAboveDownToThePitch)
{
    MetalHit h = pureHit(500.0f);
    h.decay = 1.0f;
    h.drop = 12.0f;
    MetalLane lane;
    lane.prepare(kSr);
    lane.trigger(h, 1.0f);
    std::vector<float> x(24000, 0.0f);
    lane.render(x.data(), int(x.size()));
    // First 4 ms: the offset is still around 6..11 semitones.
    EXPECT_GT(testsig::zeroCrossingFrequency(x, 16, 192, kSr), 500.0 * std::pow(2.0, 5.0 / 12.0));
    EXPECT_NEAR(testsig::spectralPeak(x, 4800, 16384, kSr, 400, 1100), 500.0, 1.0);
    EXPECT_LE(lane.voices[0].drop, 0.01f);
    EXPECT_GT(lane.voices[0].drop, 0.0f); // gliding stops once the offset is small
}

TEST(MetalVoice, ModesCulledAtTheStartOfADropStaySilent)
{
    // An octave up, Bar's mode 5 at 1000 Hz (18.6 kHz) starts above the ceiling; the noise burst
    // goes on after the glide has brought it below, yet it must not come back.
    MetalHit h = barHit(1000.0f);
    h.brightness = 1.0f;
    h.damping = 0.0f;
    h.decay = 2.0f;
    h.noise = 0.5f;
    h.noise_len = 0.1f;
    MetalHit dropped = h;
    dropped.drop = 12.0f;
    const std::vector<float> plain = render(h, 24000), glide = render(dropped, 24000);
    EXPECT_LT(bandDb(glide, 7200, 16384, 18200, 19000), bandDb(plain, 7200, 16384, 18200, 19000) - 40.0);
}

TEST(MetalVoice, RattleZeroIgnoresRattleTimeAndRattleRestrikes)
{
    MetalHit a = barHit(300.0f);
    a.decay = 0.3f;
    a.rattle_time = 0.03f;
    MetalHit b = a;
    b.rattle_time = 1.5f;
    const std::vector<float> plain = render(a, 24000);
    EXPECT_EQ(plain, render(b, 24000));

    MetalHit rattling = a;
    rattling.rattle = 1.0f;
    rattling.rattle_time = 0.3f;
    const std::vector<float> r = render(rattling, 24000);
    EXPECT_GT(testsig::rms(r, 2400, 9600), 1.5 * testsig::rms(plain, 2400, 9600));
}

TEST(MetalVoice, FallsSilentAndIdleAfterEveryExcitationEnds)
{
    MetalHit h = barHit(400.0f);
    h.decay = 0.05f;
    MetalLane lane;
    lane.prepare(kSr);
    lane.trigger(h, 1.0f);
    std::vector<float> x(48000, 0.0f);
    for (int done = 0; done < 48000; done += 512) lane.render(x.data() + done, std::min(512, 48000 - done));
    EXPECT_FALSE(lane.voices[0].active);
    EXPECT_EQ(testsig::peak(x, 24000), 0.0);

    // A dense rattle fades out within half a second, but the voice stays until its end.
    h.rattle = 1.0f;
    h.rattle_time = 1.0f;
    lane.trigger(h, 1.0f);
    std::vector<float> y(60000, 0.0f);
    for (int done = 0; done < 36000; done += 500) lane.render(y.data() + done, 500);
    EXPECT_LT(testsig::peak(y, 30000, 36000), 1e-5); // below the silence threshold
    EXPECT_TRUE(lane.voices[1].active);
    for (int done = 36000; done < 60000; done += 500) lane.render(y.data() + done, 500);
    EXPECT_FALSE(lane.voices[1].active);
}

TEST(MetalVoice, BadValuesNeverReachTheOutput)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    MetalMaterial broken;
    for (int i = 0; i < kMetalModes; ++i)
    {
        broken.ratio[i] = i % 2 ? nan : -inf;
        broken.decayMul[i] = i % 3 ? inf : -1.0f;
        broken.amp[i] = nan;
    }
    std::vector<MetalHit> hits(12, barHit(220.0f));
    hits[0].hz = nan;
    hits[1].hz = inf;
    hits[2].decay = nan;
    hits[3].decay = -5.0f;
    hits[4].noise_len = 1e30f;
    hits[4].noise = 1.0f;
    hits[5].rattle_time = inf;
    hits[5].rattle = 1.0f;
    hits[6].ring_hz = nan;
    hits[6].ring = 1.0f;
    hits[7].level = inf;
    hits[8].drop = inf;
    hits[9].x = nan;
    hits[9].y = -inf;
    hits[10].mat[0] = kMaterialYours;
    hits[10].yours = &broken;
    hits[11].throughLength = 100; // no buffer
    hits[11].throughLevel = 1.0f;
    for (size_t i = 0; i < hits.size(); ++i)
    {
        SCOPED_TRACE(i);
        for (float velocity : {1.0f, nan})
        {
            const std::vector<float> x = render(hits[i], 9600, velocity);
            EXPECT_TRUE(testsig::allFinite(x));
        }
    }
    const std::vector<float> odd =
        render(barHit(220.0f), 4800, 1.0f, std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(testsig::allFinite(odd));
}

TEST(MetalVoice, PrepareDropsTheLoadedSoundAndResetSilences)
{
    std::vector<float> sound(48000, 0.5f);
    MetalHit h = barHit(220.0f);
    h.through = sound.data();
    h.throughLength = int(sound.size());
    h.dry = 1.0f;
    MetalLane lane;
    lane.prepare(kSr);
    lane.trigger(h, 1.0f);
    std::vector<float> x(1024, 0.0f);
    lane.render(x.data(), 1024);
    lane.prepare(96000.0);
    EXPECT_EQ(lane.voices[0].hit.through, nullptr);
    EXPECT_TRUE(lane.voices[0].active);
    EXPECT_EQ(lane.voices[0].sampleRate, 96000.0);

    lane.reset();
    EXPECT_EQ(lane.next, 1);
    std::fill(x.begin(), x.end(), 0.0f);
    lane.render(x.data(), 1024);
    EXPECT_EQ(testsig::peak(x), 0.0);
    EXPECT_EQ(lane.voices[0].sampleRate, 96000.0);
}

TEST(MetalVoice, NoAllocationWhileTriggeringAndRendering)
{
    const RichHit rich;
    const MetalMaterial yours = makeMaterial(kMaterialPlate, 1);
    MetalHit h = rich.hit;
    h.mat[3] = kMaterialYours;
    h.yours = &yours;
    MetalLane lane;
    lane.prepare(kSr);
    std::vector<float> x(256, 0.0f);
    long allocations = 0;
    {
        testalloc::ScopedAllocationCounter counter;
        for (int block = 0; block < 200; ++block)
        {
            if (block % 20 == 0) lane.trigger(h, 0.8f);
            lane.render(x.data(), int(x.size()));
        }
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_TRUE(testsig::allFinite(x));
}

// The strike is a fixed-duration pulse into two-pole resonators: left alone its level would grow
// with the sample rate. The lane must sound equally loud at every rate, drive or not.
TEST(MetalLane, LevelDoesNotDependOnTheSampleRate)
{
    for (float drive : {0.0f, 0.1f})
    {
        double reference = 0.0;
        for (double rate : {48000.0, 44100.0, 96000.0, 192000.0})
        {
            MetalKnobs p;
            p.drive = drive;
            MetalLane lane;
            lane.prepare(rate);
            lane.trigger(buildMetalHit(p, hitWeights(0, 0.25, 0.25), 72, nullptr, nullptr, 0), 1.0f);
            std::vector<float> out(size_t(rate * 0.2), 0.0f);
            lane.render(out.data(), int(out.size()));
            const double level = testsig::rms(out, 0, out.size());
            if (rate == 48000.0) reference = level;
            EXPECT_NEAR(testsig::toDb(level / reference), 0.0, 0.5) << rate << " drive " << drive;
        }
    }
}

// The noise burst is white noise into the modes, resonators tuned in Hz: it sounds as loud at every
// rate as at 48 kHz, heard below 20 kHz. It is isolated as the difference from the same hit without
// noise (the lane is linear without drive); many seeds' hits together, so no one draw decides it.
// A mode's own level at a few kHz moves a little with the rate (its gain follows 1 / sin w, not
// 1 / w), which the noise, exciting every mode alike, hears more than the strike: 1 dB at 192 kHz.
TEST(MetalLane, NoiseBurstSoundsAsLoudAtEveryRate)
{
    auto noiseEnergy = [](double rate)
    {
        auto run = [rate](float noise, int seed)
        {
            MetalKnobs p;
            p.seed = float(seed);
            p.drive = 0.0f;
            p.noise = noise;
            p.noise_len = 0.1f;
            MetalLane lane;
            lane.prepare(rate);
            lane.trigger(buildMetalHit(p, hitWeights(0, 0.25, 0.25), 72, nullptr, nullptr, 0), 1.0f);
            std::vector<float> out(size_t(rate * 0.4), 0.0f);
            lane.render(out.data(), int(out.size()));
            return out;
        };
        double e = 0.0;
        for (int seed = 1; seed <= 64; ++seed)
        {
            std::vector<float> burst = run(1.0f, seed);
            const std::vector<float> strike = run(0.0f, seed);
            for (size_t i = 0; i < burst.size(); ++i) burst[i] -= strike[i];
            e += testsig::bandEnergy(burst, rate, 0.0, 20000.0);
        }
        return e;
    };
    const double reference = noiseEnergy(48000.0);
    for (double rate : {44100.0, 88200.0, 96000.0, 192000.0})
        EXPECT_NEAR(10.0 * std::log10(noiseEnergy(rate) / reference), 0.0, rate > 100000.0 ? 1.0 : 0.5)
            << rate;
}
