#include "engine/body/DrumVoice.h"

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

double finiteOr(double v, double fallback) noexcept
{
    return std::isfinite(v) ? v : fallback;
}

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

void DrumVoice::render(float* out, int from, int to) noexcept
{
    if (!active) return;

    const double invSr = 1.0 / sampleRate;
    const DrumHit& h = hit;
    const bool sum = h.algorithm == 1;
    const bool highPassNoise = h.noiseMode == 1;
    const double mixTone = 1.0 - 0.55 * h.noiseMix;
    const double noiseGain = h.noiseMix * h.noiseLevel;
    const double fmNoise = 2.0 * h.noiseMix;
    const double foldGain = (7.0 * h.fold + 1.0) * 1.5707963;
    const bool folding = h.fold > 0.0005;

    // Hot loop: state in locals, written back at the end.
    double p0 = phase[0], p1 = phase[1], p2 = phase[2];
    double fb0 = fbPrev[0], fb1 = fbPrev[1];
    double amp = ampEnv, fmE = fmEnv, pitch = pitchEnv, noiseE = noiseEnv;
    double att = attack, fadeGain = fade, count = sampleCount, clap = clapEnv;
    uint32_t state = noiseState;
    Svf nf = noiseFilter, of = outFilter;
    bool stillActive = true;

    // The samples run in chunks, each in passes: first everything without a library call (the
    // envelopes, the noise and its filter, and where the voice stops), then each set of calls in
    // a loop of its own, so calls that do not wait for each other overlap. Only the feedback
    // chain (one sin per sample) is serial. Every value is computed as in a sample-by-sample
    // loop, in the same order of operations.
    constexpr int kChunk = 32;
    // The output high-pass of a chunk that has more chunks after it runs in the next chunk's
    // serial loop (beside the feedback sin), from these: its drive outputs, fades and samples.
    double yPending[kChunk], fadePending[kChunk];
    float* dstPending = nullptr;
    int lenPending = 0;
    const auto outStep = [&](int k)
    {
        const Svf::Out o = of.tick(yPending[k]);
        dstPending[k] = float(double(dstPending[k]) + o.hp * h.level * fadePending[k]);
    };
    for (int c0 = from; c0 < to && stillActive; c0 += kChunk)
    {
        int len = std::min(kChunk, to - c0);
        double expArg[kChunk], index[kChunk], fmNoiseTerm[kChunk], noise[kChunk], env[kChunk], ampAt[kChunk];
        double attAt[kChunk], fadeAt[kChunk], x[kChunk];

        // Pass 1: envelopes, noise and the stop point (after the sample where the voice ends).
        // The noise filter runs later, beside the feedback chain: nothing here waits for it.
        for (int k = 0; k < len; ++k)
        {
            expArg[k] = h.pitchDepth * kLn2Over12 * pitch;
            pitch *= pitchCoeff;

            const double n = noiseWide(xorshift32(state));
            noise[k] = n;
            index[k] = fmE * h.fmDepth;
            fmNoiseTerm[k] = fmNoise * n * fmE;

            double E;
            if (count < clapLength)
            {
                if (std::fmod(count, clapPeriod) == 0.0) clap = 1.0;
                E = clap;
                clap *= clapCoeff;
            }
            else
            {
                E = noiseE;
                noiseE *= noiseCoeff;
            }
            count += 1.0;

            env[k] = E;
            ampAt[k] = amp;
            amp *= ampCoeff;
            fmE *= fmCoeff;

            // Multiplying by 1 leaves a value as it is, so the finished attack multiplies by 1.
            if (att < 1.0)
            {
                attAt[k] = att;
                att += attackStep;
            }
            else
                attAt[k] = 1.0;

            fadeAt[k] = fadeGain;
            if (releasing) fadeGain *= fadeCoeff;

            if ((amp < stopLevel && noiseE < stopLevel) || fadeGain < 0.0001)
            {
                stillActive = false;
                len = k + 1;
                break;
            }
        }

        // Pass 2: the pitch sweep's frequencies.
        double f[kChunk];
        for (int k = 0; k < len; ++k) f[k] = h.freq * std::exp(expArg[k]);

        // Pass 3: the phases, as angles. The floor only when a phase leaves 0..1
        // (wrapPhaseLazy): the same values, off the chain.
        double P1[kChunk], P2[kChunk], P3[kChunk];
        for (int k = 0; k < len; ++k)
        {
            p0 = wrapPhaseLazy(p0 + f[k] * invSr);
            p1 = wrapPhaseLazy(p1 + f[k] * h.op2Ratio * invSr);
            p2 = wrapPhaseLazy(p2 + f[k] * h.op2Ratio * h.op3Ratio * invSr);
            P1[k] = kTwoPi * p0;
            P2[k] = kTwoPi * p1;
            P3[k] = kTwoPi * p2;
        }

        // Pass 4: the operators, with the noise filter and the previous chunk's output high-pass
        // in the serial loop (their own chains run while the feedback waits for its sin). The frame reader
        // wraps with floor, so a negative angle (deep modulation) stays inside.
        double noiseTerm[kChunk];
        const auto noiseStep = [&](int k)
        {
            const Svf::Out nOut = nf.tick(noise[k]);
            const double noisePart = highPassNoise ? nOut.hp : nOut.bp;
            noiseTerm[k] = env[k] * noisePart * noiseGain;
        };
        if (sum)
        {
            double mod[kChunk];
            for (int k = 0; k < len; ++k) mod[k] = 0.75 * std::sin(P3[k]) + std::sin(P2[k]);
            for (int k = 0; k < len; ++k)
            {
                const double fb = (fb0 + fb1) * feedbackGain * 0.5;
                const double theta = P1[k] + index[k] * mod[k] + fb + fmNoiseTerm[k];
                const double xk =
                    h.wave != nullptr ? double(frameRead(h.wave, theta / kTwoPi)) : std::sin(theta);
                fb1 = fb0;
                fb0 = xk;
                x[k] = xk;
                noiseStep(k);
                if (k < lenPending) outStep(k);
            }
        }
        else
        {
            double m3[kChunk];
            for (int k = 0; k < len; ++k)
            {
                const double fb = (fb0 + fb1) * feedbackGain * 0.5;
                m3[k] = std::sin(fb + P3[k]);
                fb1 = fb0;
                fb0 = m3[k];
                noiseStep(k);
                if (k < lenPending) outStep(k);
            }
            for (int k = 0; k < len; ++k)
            {
                const double m2 = std::sin(0.5 * index[k] * m3[k] + P2[k]);
                const double theta = P1[k] + index[k] * m2;
                x[k] = h.wave != nullptr ? double(frameRead(h.wave, theta / kTwoPi)) : std::sin(theta);
            }
        }

        // The rest of the previous chunk's high-pass when this one stopped sooner.
        for (int k = len; k < lenPending; ++k) outStep(k);
        lenPending = 0;

        if (folding)
            for (int k = 0; k < len; ++k) x[k] = std::sin(foldGain * x[k]) * h.fold + (1.0 - h.fold) * x[k];

        // Pass 5: the mix, the drive and the output high-pass into the buffer (the filter's chain
        // runs while the next tanh computes), or, when another chunk follows, only the drive,
        // the high-pass left for that chunk's serial loop.
        float* dst = out + c0;
        if (stillActive && c0 + len < to)
        {
            for (int k = 0; k < len; ++k)
            {
                const double v = (noiseTerm[k] + ampAt[k] * x[k] * mixTone) * attAt[k];
                yPending[k] = std::tanh(v * driveGain) * driveNorm;
                fadePending[k] = fadeAt[k];
            }
            dstPending = dst;
            lenPending = len;
        }
        else
            for (int k = 0; k < len; ++k)
            {
                const double v = (noiseTerm[k] + ampAt[k] * x[k] * mixTone) * attAt[k];
                const double y = std::tanh(v * driveGain) * driveNorm;
                const Svf::Out o = of.tick(y);
                dst[k] = float(double(dst[k]) + o.hp * h.level * fadeAt[k]);
            }
    }

    phase[0] = p0;
    phase[1] = p1;
    phase[2] = p2;
    fbPrev[0] = fb0;
    fbPrev[1] = fb1;
    ampEnv = amp;
    fmEnv = fmE;
    pitchEnv = pitch;
    noiseEnv = noiseE;
    attack = att;
    fade = fadeGain;
    sampleCount = count;
    clapEnv = clap;
    noiseState = state;
    noiseFilter = nf;
    outFilter = of;
    active = stillActive;
}

} // namespace aytumbo
