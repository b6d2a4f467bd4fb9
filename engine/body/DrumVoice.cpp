#include "engine/body/DrumVoice.h"
#include "engine/dsp/Finite.h"

#include <algorithm>
#include <cmath>

namespace aytumbo
{

namespace
{
constexpr double kLn2Over12 = 0.057762265046662105; // ln 2 / 12: semitones to a natural exponent
constexpr double kChokeSeconds = 0.004;             // a newer hit fades this one 60 dB in 4 ms
constexpr double kAttackSeconds = 0.0004;
constexpr double kFilterFloorHz = 10.0;
constexpr double kNoiseBandRate = 48000.0; // above this rate the noise is band-limited
constexpr double kNoiseBandHz = 26000.0;   // to about this: flat to 15 kHz, -0.5 dB at 20 kHz

// Every number of a hit comes from knobs and tables; a non-finite one takes its default, and the
// few that feed an exponential or a gain are clamped so nothing downstream can overflow.
DrumHit sanitized(const DrumHit& h) noexcept
{
    const DrumHit d;
    DrumHit s = h;
    s.freq = std::clamp(finiteOr(h.freq, d.freq), 0.0, 100000.0);
    s.op3Ratio = std::clamp(finiteOr(h.op3Ratio, d.op3Ratio), -1000.0, 1000.0);
    s.op2Ratio = std::clamp(finiteOr(h.op2Ratio, d.op2Ratio), -1000.0, 1000.0);
    s.pitchDepth = std::clamp(finiteOr(h.pitchDepth, d.pitchDepth), -120.0, 120.0);
    s.pitchTime = finiteOr(h.pitchTime, d.pitchTime);
    s.fmDepth = std::clamp(finiteOr(h.fmDepth, d.fmDepth), -1000.0, 1000.0);
    s.fmDecay = finiteOr(h.fmDecay, d.fmDecay);
    s.feedback = std::clamp(finiteOr(h.feedback, d.feedback), -10.0, 10.0);
    s.fold = std::clamp(finiteOr(h.fold, d.fold), 0.0, 1.0);
    s.noiseMix = std::clamp(finiteOr(h.noiseMix, d.noiseMix), 0.0, 1.0);
    s.noiseHz = finiteOr(h.noiseHz, d.noiseHz);
    s.noiseQ = finiteOr(h.noiseQ, d.noiseQ);
    s.noiseDecay = finiteOr(h.noiseDecay, d.noiseDecay);
    s.noiseLevel = std::clamp(finiteOr(h.noiseLevel, d.noiseLevel), -100.0, 100.0);
    s.decay = finiteOr(h.decay, d.decay);
    s.drive = std::clamp(finiteOr(h.drive, d.drive), 0.0, 1.0);
    s.hpHz = finiteOr(h.hpHz, d.hpHz);
    s.clapCount = finiteOr(h.clapCount, d.clapCount);
    s.clapSpacing = finiteOr(h.clapSpacing, d.clapSpacing);
    s.level = std::clamp(finiteOr(h.level, d.level), -100.0, 100.0);
    return s;
}
} // namespace

uint32_t toUint32(double x) noexcept
{
    if (!std::isfinite(x) || x <= 0.0) return 0u;
    if (x >= 4294967295.0) return 4294967295u;
    return uint32_t(x);
}

void DrumVoice::setRate(double rate) noexcept
{
    sampleRate = rate;
    // The noise part is heard through noiseFilter, set in Hz: it follows the rate so that it (and
    // the clap, its envelope) sounds as loud at every rate.
    rateNoiseGain = noiseRateGain(rate);
    limitNoiseBand = rate > kNoiseBandRate;
    noiseBandLimit[0].setUp(kNoiseBandHz, 0.5411961001461970, rate, kFilterFloorHz); // Butterworth pair
    noiseBandLimit[1].setUp(kNoiseBandHz, 1.3065629648763766, rate, kFilterFloorHz);
}

void DrumVoice::start(const DrumHit& newHit, double u) noexcept
{
    const double sr = sampleRate;
    hit = sanitized(newHit);
    active = true;
    releasing = false;
    fade = 1.0;
    fadeCoeff = 1.0;
    phase[0] = phase[1] = phase[2] = 0.0;
    fbPrev[0] = fbPrev[1] = 0.0;

    ampEnv = 1.0;
    ampCoeff = t60Coeff(std::max(hit.decay, 0.005), sr);
    fmEnv = 1.0;
    fmCoeff = t60Coeff(std::max(hit.fmDecay, 0.001), sr);
    pitchEnv = 1.0;
    pitchCoeff = std::exp(-1.0 / (std::max(hit.pitchTime, 0.0005) * sr)); // 1/e, not 60 dB
    noiseEnv = 1.0;
    noiseCoeff = t60Coeff(std::max(hit.noiseDecay, 0.002), sr);
    attack = 0.0;
    attackStep = 1.0 / (kAttackSeconds * sr);

    noiseFilter.setUp(hit.noiseHz, std::max(hit.noiseQ, 0.1), sr, kFilterFloorHz);
    noiseFilter.reset();
    noiseBandLimit[0].reset();
    noiseBandLimit[1].reset();
    outFilter.setUp(hit.hpHz, 0.707, sr, kFilterFloorHz);
    outFilter.reset();

    driveGain = hit.drive * hit.drive * 24.0 + 1.0;
    driveNorm = 1.0 / std::tanh(driveGain);
    stopLevel = 0.0001 / driveGain;
    feedbackGain = hit.feedback * hit.feedback * 2.6;

    sampleCount = 0.0;
    clapPeriod = std::max(std::floor(hit.clapSpacing * sr + 0.5), 1.0);
    clapLength = double(toUint32(hit.clapCount)) * clapPeriod;
    clapEnv = 0.0;
    clapCoeff = t60Coeff(0.009, sr);

    noiseState = toUint32(u * 4294967295.0);
    if (noiseState == 0) noiseState = 1;
}

void DrumVoice::beginRelease() noexcept
{
    releasing = true;
    fadeCoeff = t60Coeff(kChokeSeconds, sampleRate);
}

namespace
{
// Samples per chunk of the render passes: long enough for the library calls of one pass to
// overlap, short enough for the chunk's arrays to stay in the first-level cache.
constexpr int kChunk = 32;
} // namespace

// A voice's running values during one render call, held outside the voice so the hot loops keep
// them in registers; written back to the voice at the end.
struct DrumVoice::Run
{
    double p0, p1, p2; // operator phases, cycles
    double fb0, fb1;   // the last two feedback samples
    double amp, fmE, pitch, noiseE, att, fadeGain, count, clap;
    uint32_t state;       // noise generator
    Svf nf, of, nl0, nl1; // noise filter, output high-pass, noise band limit
    bool stillActive;
};

// The per-sample values of one chunk, passed from pass to pass.
struct DrumVoice::Chunk
{
    int len = 0;
    double expArg[kChunk], index[kChunk], fmNoiseTerm[kChunk], noise[kChunk], env[kChunk];
    double ampAt[kChunk], attAt[kChunk], fadeAt[kChunk];
    double f[kChunk], P1[kChunk], P2[kChunk], P3[kChunk];
    double noiseTerm[kChunk], x[kChunk];
};

// The output high-pass of a chunk that has more chunks after it runs in the next chunk's serial
// loop (beside the feedback sin), from its drive outputs, fades and samples.
struct DrumVoice::PendingOutput
{
    double y[kChunk], fade[kChunk];
    float* dst = nullptr;
    int len = 0;

    void step(int k, Run& r, double level) noexcept
    {
        const Svf::Out o = r.of.tick(y[k]);
        dst[k] = float(double(dst[k]) + o.hp * level * fade[k]);
    }
};

// Per-hit constants of the render passes.
struct DrumVoice::Shape
{
    double invSr, mixTone, noiseGain, fmNoise, foldGain;
    bool sum, highPassNoise, folding;
};

inline DrumVoice::Run DrumVoice::loadRun() const noexcept
{
    return Run{phase[0], phase[1], phase[2], fbPrev[0], fbPrev[1], ampEnv, fmEnv, pitchEnv,
                   noiseEnv, attack, fade, sampleCount, clapEnv, noiseState, noiseFilter, outFilter,
                   noiseBandLimit[0], noiseBandLimit[1], true};
}

inline void DrumVoice::storeRun(const Run& r) noexcept
{
    phase[0] = r.p0;
    phase[1] = r.p1;
    phase[2] = r.p2;
    fbPrev[0] = r.fb0;
    fbPrev[1] = r.fb1;
    ampEnv = r.amp;
    fmEnv = r.fmE;
    pitchEnv = r.pitch;
    noiseEnv = r.noiseE;
    attack = r.att;
    fade = r.fadeGain;
    sampleCount = r.count;
    clapEnv = r.clap;
    noiseState = r.state;
    noiseFilter = r.nf;
    outFilter = r.of;
    noiseBandLimit[0] = r.nl0;
    noiseBandLimit[1] = r.nl1;
    active = r.stillActive;
}

// Pass 1: envelopes, noise and the stop point (the chunk ends after the sample where the voice
// ends). The noise filter runs later, beside the feedback chain: nothing here waits for it.
inline void DrumVoice::envelopePass(Run& r, Chunk& c, double fmNoise) const noexcept
{
    const DrumHit& h = hit;
    for (int k = 0; k < c.len; ++k)
    {
        c.expArg[k] = h.pitchDepth * kLn2Over12 * r.pitch;
        r.pitch *= pitchCoeff;

        const double n = noiseWide(xorshift32(r.state));
        c.noise[k] = n;
        c.index[k] = r.fmE * h.fmDepth;
        c.fmNoiseTerm[k] = fmNoise * n * r.fmE;

        double E;
        if (r.count < clapLength)
        {
            if (std::fmod(r.count, clapPeriod) == 0.0) r.clap = 1.0;
            E = r.clap;
            r.clap *= clapCoeff;
        }
        else
        {
            E = r.noiseE;
            r.noiseE *= noiseCoeff;
        }
        r.count += 1.0;

        c.env[k] = E;
        c.ampAt[k] = r.amp;
        r.amp *= ampCoeff;
        r.fmE *= fmCoeff;

        // Multiplying by 1 leaves a value as it is, so the finished attack multiplies by 1.
        if (r.att < 1.0)
        {
            c.attAt[k] = r.att;
            r.att += attackStep;
        }
        else
            c.attAt[k] = 1.0;

        c.fadeAt[k] = r.fadeGain;
        if (releasing) r.fadeGain *= fadeCoeff;

        if ((r.amp < stopLevel && r.noiseE < stopLevel) || r.fadeGain < 0.0001)
        {
            r.stillActive = false;
            c.len = k + 1;
            break;
        }
    }
}

// Passes 2 and 3: the pitch sweep's frequencies, then the phases as angles. The floor only when
// a phase leaves 0..1 (wrapPhaseLazy): the same values, off the chain.
inline void DrumVoice::phasePass(Run& r, Chunk& c, double invSr) const noexcept
{
    const DrumHit& h = hit;
    for (int k = 0; k < c.len; ++k) c.f[k] = h.freq * std::exp(c.expArg[k]);
    for (int k = 0; k < c.len; ++k)
    {
        r.p0 = wrapPhaseLazy(r.p0 + c.f[k] * invSr);
        r.p1 = wrapPhaseLazy(r.p1 + c.f[k] * h.op2Ratio * invSr);
        r.p2 = wrapPhaseLazy(r.p2 + c.f[k] * h.op2Ratio * h.op3Ratio * invSr);
        c.P1[k] = kTwoPi * r.p0;
        c.P2[k] = kTwoPi * r.p1;
        c.P3[k] = kTwoPi * r.p2;
    }
}

// Pass 4: the operators, with the noise filter and the previous chunk's output high-pass in the
// serial loop (their own chains run while the feedback waits for its sin). The frame reader
// wraps with floor, so a negative angle (deep modulation) stays inside.
inline void DrumVoice::operatorPass(Run& r, Chunk& c, PendingOutput& pending,
                             const Shape& shape) const noexcept
{
    const DrumHit& h = hit;
    const auto noiseStep = [&](int k)
    {
        const Svf::Out nOut = r.nf.tick(c.noise[k]);
        const double noisePart = shape.highPassNoise ? nOut.hp : nOut.bp;
        c.noiseTerm[k] = c.env[k] * noisePart * shape.noiseGain;
    };
    const auto carrier = [&](double theta)
    { return h.wave != nullptr ? double(frameRead(h.wave, theta / kTwoPi)) : std::sin(theta); };

    if (shape.sum)
    {
        double mod[kChunk];
        for (int k = 0; k < c.len; ++k) mod[k] = 0.75 * std::sin(c.P3[k]) + std::sin(c.P2[k]);
        for (int k = 0; k < c.len; ++k)
        {
            const double fb = (r.fb0 + r.fb1) * feedbackGain * 0.5;
            const double xk = carrier(c.P1[k] + c.index[k] * mod[k] + fb + c.fmNoiseTerm[k]);
            r.fb1 = r.fb0;
            r.fb0 = xk;
            c.x[k] = xk;
            noiseStep(k);
            if (k < pending.len) pending.step(k, r, h.level);
        }
    }
    else
    {
        double m3[kChunk];
        for (int k = 0; k < c.len; ++k)
        {
            const double fb = (r.fb0 + r.fb1) * feedbackGain * 0.5;
            m3[k] = std::sin(fb + c.P3[k]);
            r.fb1 = r.fb0;
            r.fb0 = m3[k];
            noiseStep(k);
            if (k < pending.len) pending.step(k, r, h.level);
        }
        for (int k = 0; k < c.len; ++k)
        {
            const double m2 = std::sin(0.5 * c.index[k] * m3[k] + c.P2[k]);
            c.x[k] = carrier(c.P1[k] + c.index[k] * m2);
        }
    }

    // The rest of the previous chunk's high-pass when this one stopped sooner.
    for (int k = c.len; k < pending.len; ++k) pending.step(k, r, h.level);
    pending.len = 0;

    if (shape.folding)
        for (int k = 0; k < c.len; ++k)
            c.x[k] = std::sin(shape.foldGain * c.x[k]) * h.fold + (1.0 - h.fold) * c.x[k];
}

// Pass 5: the mix, the drive and the output high-pass into the buffer (the filter's chain runs
// while the next tanh computes), or, when another chunk follows, only the drive, the high-pass
// left for that chunk's serial loop.
inline void DrumVoice::outputPass(Run& r, const Chunk& c, PendingOutput& pending, float* dst,
                           bool moreFollow, double mixTone) const noexcept
{
    if (moreFollow)
    {
        for (int k = 0; k < c.len; ++k)
        {
            const double v = (c.noiseTerm[k] + c.ampAt[k] * c.x[k] * mixTone) * c.attAt[k];
            pending.y[k] = std::tanh(v * driveGain) * driveNorm;
            pending.fade[k] = c.fadeAt[k];
        }
        pending.dst = dst;
        pending.len = c.len;
    }
    else
        for (int k = 0; k < c.len; ++k)
        {
            const double v = (c.noiseTerm[k] + c.ampAt[k] * c.x[k] * mixTone) * c.attAt[k];
            const double y = std::tanh(v * driveGain) * driveNorm;
            const Svf::Out o = r.of.tick(y);
            dst[k] = float(double(dst[k]) + o.hp * hit.level * c.fadeAt[k]);
        }
}

// The samples run in chunks, each in passes: first everything without a library call, then each
// set of calls in a loop of its own, so calls that do not wait for each other overlap. Only the
// feedback chain (one sin per sample) is serial. Every value is computed as in a sample-by-sample
// loop, in the same order of operations.
void DrumVoice::render(float* out, int from, int to) noexcept
{
    if (!active) return;

    const DrumHit& h = hit;
    // The noise as phase modulation (fmNoise) is not scaled for the rate: it is an angle per
    // sample, not a level in a band, and scaled it would deepen the modulation and take level from
    // the tone (the snare type's noise against its tone holds within 0.2 dB either way).
    const Shape shape{1.0 / sampleRate,
                          1.0 - 0.55 * h.noiseMix,
                          h.noiseMix * h.noiseLevel * rateNoiseGain,
                          2.0 * h.noiseMix,
                          (7.0 * h.fold + 1.0) * 1.5707963,
                          h.algorithm == 1,
                          h.noiseMode == 1,
                          h.fold > 0.0005};

    Run r = loadRun();
    PendingOutput pending;
    for (int c0 = from; c0 < to && r.stillActive; c0 += kChunk)
    {
        Chunk c;
        c.len = std::min(kChunk, to - c0);
        envelopePass(r, c, shape.fmNoise);
        if (limitNoiseBand)
            for (int k = 0; k < c.len; ++k) c.noise[k] = r.nl1.tick(r.nl0.tick(c.noise[k]).lp).lp;
        phasePass(r, c, shape.invSr);
        operatorPass(r, c, pending, shape);
        outputPass(r, c, pending, out + c0, r.stillActive && c0 + c.len < to, shape.mixTone);
    }
    storeRun(r);
}

} // namespace aytumbo
