#include "engine/hihat/HatVoice.h"

#include "engine/dsp/Finite.h"
#include "engine/dsp/SampleRate.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace aytumbo
{

namespace
{
// Band-pass centre 3000 Hz at tone 0, 14000 Hz at tone 1.
constexpr double kToneLowHz = 3000.0;
constexpr double kToneSpan = 14000.0 / 3000.0;
constexpr double kBandDamping = 0.625;
constexpr double kHighDamping = 1.4;
constexpr double kHighShare = 0.55; // high-pass corner against the band-pass centre
constexpr double kBandGain = 2.2;   // band-pass output into the high-pass
constexpr double kAttackSeconds = 0.0003;
constexpr double kFlutterHz = 45.0;
constexpr double kEndLevel = 0.0001; // -80 dB: the voice ends itself
constexpr double kReferenceRate = 48000.0;

// The band-pass and high-pass chain's power gain for white noise (its squared magnitude averaged
// over 0..topHz, by the midpoint rule) at `sr`, centre in Hz. The band-pass keeps s2 = lp, not
// lp + g bp, so its response depends on g beyond the usual warping: at a high rate the chain
// passes up to 2 dB more than at 48 kHz.
double chainPower(double centre, double sr, double topHz) noexcept
{
    Svf band, high;
    band.setUp(centre, 1.0 / kBandDamping, sr, 0.0);
    high.setUp(kHighShare * centre, 1.0 / kHighDamping, sr, 0.0);
    // One state-variable step as a transfer function at z: bp over its input, from
    // v = (x - (g + k) s1 - s2) g a, s1 += 2 v, s2 += g bp.
    const auto bandPass = [](const Svf& f, std::complex<double> z)
    {
        const double ga = f.g * f.a;
        const std::complex<double> d = z - 1.0, zp = z + 1.0;
        return ga * zp * d / (d * d + 2.0 * ga * (f.g + f.k) * d + ga * f.g * zp);
    };
    constexpr int kPoints = 32;
    double sum = 0.0;
    for (int i = 0; i < kPoints; ++i)
    {
        const double hz = (double(i) + 0.5) * topHz / double(kPoints);
        const std::complex<double> z = std::polar(1.0, kTwoPi * hz / sr);
        sum += std::norm(bandPass(band, z) * (1.0 - (high.k + high.g * z / (z - 1.0)) * bandPass(high, z)));
    }
    return sum / double(kPoints);
}
} // namespace

void HatVoice::prepare(double rate) noexcept
{
    sampleRate = validRate(rate);
}

void HatVoice::reset() noexcept
{
    const double rate = sampleRate;
    *this = HatVoice{};
    sampleRate = rate;
}

void HatVoice::start(const HatHit& h, float velocityGain) noexcept
{
    const HatHit defaults;
    hit = h;
    // Oscillators wrap any increment, so the ratio only needs to stay finite and positive.
    hit.ratio = clampedOr(h.ratio, 0.01f, 100.0f, defaults.ratio);
    hit.decay = clampedOr(h.decay, 0.008f, 4.0f, defaults.decay);
    hit.tone = clampedOr(h.tone, 0.0f, 1.0f, defaults.tone);
    hit.metal = clampedOr(h.metal, 0.0f, 1.0f, defaults.metal);
    hit.sizzle = clampedOr(h.sizzle, 0.0f, 1.0f, 0.0f);
    hit.drive = clampedOr(h.drive, 0.0f, 1.0f, 0.0f);
    hit.level = clampedOr(h.level, 0.0f, 1.0f, 0.0f);

    active = true;
    velocity = clampedOr(velocityGain, 0.0f, 1.0f, 0.0f);
    env = 1.0;
    attack = 0.0;
    chokeCoeff = 1.0;
    chokeEnv = 1.0;
    sizzleLevel = 0.0;
    bandState[0] = bandState[1] = 0.0;
    highState[0] = highState[1] = 0.0;
    // Sizzle lengthens the decay by up to 60 %.
    decayCoeff = t60Coeff((0.6 * double(hit.sizzle) + 1.0) * std::max(double(hit.decay), 0.01), sampleRate);

    uint32_t s = hatMachineNoiseState(hit.seed);
    for (double& p : phase)
    {
        xorshift32(s);
        p = noiseUnit(s);
    }
    noiseState = s;
    computeConstants();
}

void HatVoice::computeConstants() noexcept
{
    const double sr = sampleRate;
    const double tone = std::clamp(double(hit.tone), 0.0, 1.0);
    // The filters share the Svf set-up (g, k, a); their step keeps s2 = lp, not lp + g bp.
    const double centre = kToneLowHz * std::pow(kToneSpan, tone);
    Svf band, high;
    band.setUp(centre, 1.0 / kBandDamping, sr, 0.0);
    high.setUp(kHighShare * centre, 1.0 / kHighDamping, sr, 0.0);
    bandG = band.g;
    bandK = band.k;
    bandGA = band.g * band.a;
    highG = high.g;
    highK = high.k;
    highGA = high.g * high.a;
    for (int k = 0; k < 6; ++k) increment[k] = kHatBaseFrequencies[k] * double(hit.ratio) / sr;
    driveFactor = 9.0 * double(hit.drive) + 1.0;
    driveNorm = 1.0 / std::sqrt(driveFactor);
    // The noise is heard through the band-pass, set in Hz: it follows the rate so that it sounds as
    // loud at every rate. The flutter's noise is a smoothed magnitude, not a band: its mean would
    // move, so it is left as it is.
    noiseGain = noiseRateGain(sr);
    // The chain's level below 20 kHz (for squares and noise alike) held at its 48 kHz value.
    if (!(sr == gainRate && centre == gainCentre))
    {
        const double top = std::min(20000.0, 0.45 * sr);
        bandOutGain = sr == kReferenceRate ? kBandGain
                                           : kBandGain * std::sqrt(chainPower(centre, kReferenceRate, top) /
                                                                   chainPower(centre, sr, top));
        gainRate = sr;
        gainCentre = centre;
    }
    constantsRate = sr;
}

void HatVoice::render(float* buffer, int n) noexcept
{
    if (!active || n <= 0) return;

    if (constantsRate != sampleRate) computeConstants();
    const double sr = sampleRate;
    const double metal = std::clamp(double(hit.metal), 0.0, 1.0);
    const double sizzle = std::clamp(double(hit.sizzle), 0.0, 1.0);
    const double drive = double(hit.drive);

    // The filters share the Svf set-up (g, k, a); their step below keeps s2 = lp, not lp + g bp.
    const double g1 = bandG, k1 = bandK, ga1 = bandGA;
    const double g2 = highG, k2 = highK, ga2 = highGA;
    const double bandGain = bandOutGain;
    const double* const inc = increment;
    const double attackInc = 1.0 / (kAttackSeconds * sr);
    const double flutterCoeff = kTwoPi * kFlutterHz / sr;
    const float gain = float(double(hit.level) * 0.9 * double(velocity));
    const double factor = driveFactor, norm = driveNorm;
    const double oscShare = metal / 6.0, noiseShare = (1.0 - metal) * noiseGain;
    const double flutterDepth = 0.8 * sizzle;
    const float* const wave = hit.wave;

    double ph[6];
    for (int k = 0; k < 6; ++k) ph[k] = phase[k];
    double e = env, ce = chokeEnv, att = attack, sz = sizzleLevel;
    const double dc = decayCoeff, cc = chokeCoeff;
    double s1 = bandState[0], s2 = bandState[1], t1 = highState[0], t2 = highState[1];
    uint32_t ns = noiseState;
    bool stillActive = true;

    // The samples run in chunks: the loop keeps the filters' chains and everything before them,
    // the drive and the sum into the buffer follow in a pass of their own, two samples at a time.
    constexpr int kChunk = 64;
    for (int c0 = 0; c0 < n && stillActive; c0 += kChunk)
    {
        int len = std::min(kChunk, n - c0);
        double yAt[kChunk];
        for (int i = 0; i < len; ++i)
        {
            double sum = 0.0;
            for (int k = 0; k < 6; ++k)
            {
                double p = ph[k] + inc[k];
                if (p >= 1.0) p = wrapPhase(p); // also right when a high tune passes a cycle per sample
                ph[k] = p;
                if (wave != nullptr)
                    sum += double(frameRead(wave, p));
                else
                    sum += p < 0.5 ? 1.0 : -1.0;
            }

            xorshift32(ns);
            const double x = noiseBipolar(ns) * noiseShare + sum * oscShare;

            const double v1 = (x - (g1 + k1) * s1 - s2) * ga1;
            const double bp = s1 + v1;
            s1 = bp + v1;
            s2 = s2 + g1 * bp;

            const double u = bandGain * bp;
            const double v2 = (u - (g2 + k2) * t1 - t2) * ga2;
            const double bp2 = t1 + v2;
            t1 = bp2 + v2;
            const double lp2 = t2 + g2 * bp2;
            t2 = lp2;
            const double hp = u - k2 * bp2 - lp2;

            if (att < 1.0) att = std::min(att + attackInc, 1.0);

            xorshift32(ns);
            sz += (std::fabs(noiseBipolar(ns)) - sz) * flutterCoeff;

            e *= dc;
            ce *= cc;
            yAt[i] = (1.0 - flutterDepth * sz) * att * e * ce * hp;

            if (ce * e < kEndLevel)
            {
                stillActive = false;
                len = i + 1;
                break;
            }
        }
        if (drive > 0.0)
        {
            int i = 0;
            for (; i + 2 <= len; i += 2)
            {
                store2(yAt + i, tanhPade2(load2(yAt + i) * factor) * norm);
            }
            if (i < len) yAt[i] = tanhPade(yAt[i] * factor) * norm;
        }
        float* const dst = buffer + c0;
        for (int i = 0; i < len; ++i) dst[i] += float(yAt[i]) * gain;
    }

    for (int k = 0; k < 6; ++k) phase[k] = ph[k];
    env = e;
    chokeEnv = ce;
    attack = att;
    sizzleLevel = sz;
    bandState[0] = s1;
    bandState[1] = s2;
    highState[0] = t1;
    highState[1] = t2;
    noiseState = ns;
    active = stillActive;
}

} // namespace aytumbo
