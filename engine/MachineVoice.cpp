/*
 * Renders one MACHINE voice sample by sample. start sanitises a hit and turns its four corner
 * materials and x/y position into texture and family weights. It also precomputes the rates,
 * envelope steps and filter settings, all from sampleRate, which clear sets. render mixes the
 * enabled textures through their state-variable filters and adds the sum, scaled by envelope and
 * gain, into the buffer. It keeps hot state in locals and clears active once the decay ends.
 */
#include "engine/MachineVoice.h"

#include <algorithm>
#include <cmath>

namespace aytumbo
{

namespace
{
double finiteOr(double v, double fallback) noexcept
{
    // NaN and infinite values become the fallback; finite values pass through unchanged.
    return std::isfinite(v) ? v : fallback;
}

// Filter coefficient g of a frequency, held between the voice's 20 Hz floor and 0.45 sr.
double filterCoeff(double hz, double sampleRate) noexcept
{
    // This is the prewarped bilinear coefficient tan(π hz / sr). At 48 kHz the cap is 21.6 kHz,
    // giving g ≈ 6.31.
    return std::tan(kPi * std::clamp(hz, 20.0, 0.45 * sampleRate) / sampleRate);
}

void setFilter(Svf& f, double g, double k) noexcept
{
    f.g = g;
    f.k = k;
    // a is precomputed from g and k so the per-sample filter step can use it directly.
    f.a = 1.0 / ((g + k) * g + 1.0);
}

// Frame read across a sequence of `count` frames at frame position `pos` (clamped to the
// sequence): the two neighbouring frames mixed by the fractional position.
inline double sequenceRead(const float* frames, int count, double pos, double phase) noexcept
{
    // The position is clamped to the sequence, so scans past either end hold the first or last
    // frame.
    const double p = std::clamp(pos, 0.0, double(count - 1));
    const int i = int(p);
    const double frac = p - double(i);
    const double a = frameRead(frames + size_t(i) * kFrameSize, phase);
    // A position on a frame needs only one read.
    if (frac < 0.000001) return a;
    const int j = std::min(i + 1, count - 1);
    const double b = frameRead(frames + size_t(j) * kFrameSize, phase);
    return a + (b - a) * frac;
}

// Everything the frame readers need, gathered per render call.
struct WaveSources
{
    // An empty file (count 0) makes fileRead fall back to a sine.
    const float* file;
    int fileCount;
    const float* bank;
    int bankFrames;
    const int* family;
    const float* familyWeight;
    int familyCount;
    // fileWeight is the "From file" texture weight, and invNorm is 1 / waveNorm, or 0 with no wave
    // part.
    double fileWeight;
    double invNorm;

    // The "From file" sequence, or a sine without frames.
    double fileRead(double phase, double scanPos) const noexcept
    {
        if (fileCount > 0) return sequenceRead(file, fileCount, scanPos, phase);
        return fastSin(phase);
    }

    // The wave part's blend of the file sequence and the listed families.
    double waveRead(double phase, double scanPos, double bankPos) const noexcept
    {
        if (familyCount == 0) return fileRead(phase, scanPos);
        double sum = fileWeight > 0.0 ? fileWeight * fileRead(phase, scanPos) : 0.0;
        for (int k = 0; k < familyCount; ++k)
        {
            // Family k's frames start family index × bankFrames × kFrameSize floats into the bank.
            const float* frames = bank + size_t(family[k]) * size_t(bankFrames) * kFrameSize;
            sum += double(familyWeight[k]) * sequenceRead(frames, bankFrames, bankPos, phase);
        }
        return sum * invNorm;
    }
};

// Sine fold: sin(x (pi/2) (6 fold + 1)) with a gain that keeps folded waves near the input level.
struct Folder
{
    bool on;
    // At fold 0 the fold is a quarter cycle with gain 1; at fold 1 it is 1.75 cycles with gain ≈
    // 0.786.
    double cycles; // (6 fold + 1) / 4 cycles per unit of input
    double scale;  // 0.25 / (6 fold + 1) + 0.75

    double operator()(double x) const noexcept { return on ? fastSin(x * cycles) * scale : x; }
};
} // namespace

void MachineVoice::clear(double rate) noexcept
{
    *this = MachineVoice{};
    sampleRate = rate;
}

void MachineVoice::start(const MachineHit& h, float velocityGain) noexcept
{
    const double sr = sampleRate;
    hit = h;
    active = true;
    velocity = clampUnit(velocityGain);

    // Make every number that came from outside finite and in range.
    for (int k = 0; k < 4; ++k)
        hit.mat[k] = std::clamp(hit.mat[k], int32_t(0), int32_t(kMachineLastMaterial));
    hit.x = clampUnit(hit.x);
    hit.y = clampUnit(hit.y);
    // Frames that are missing or empty drop the file entirely, so fileRead plays a sine.
    if (hit.fileFrames == nullptr || hit.fileFrameCount < 1)
    {
        hit.fileFrames = nullptr;
        hit.fileFrameCount = 0;
    }
    // With no bank, family corners are ignored when the weights are built below.
    if (hit.bank == nullptr || hit.bankFrames < 1)
    {
        hit.bank = nullptr;
        hit.bankFrames = 0;
    }
    hit.scanFrom = float(finiteOr(hit.scanFrom, 0.0));
    hit.scanTo = float(finiteOr(hit.scanTo, 0.0));
    hit.bankScanFrom = float(finiteOr(hit.bankScanFrom, 0.0));
    hit.bankScanTo = float(finiteOr(hit.bankScanTo, 0.0));
    hit.spread = clampUnit(hit.spread);
    hit.fold = clampUnit(hit.fold);
    // A non-finite hz becomes 220, and the value is held between 0 and 100000.
    hit.hz = float(std::clamp(finiteOr(hit.hz, 220.0), 0.0, 100000.0));
    hit.attack = clampUnit(hit.attack);
    // A non-finite decay becomes 0.4 s, and the value is held between 0.01 s and 60 s.
    hit.decay = float(std::clamp(finiteOr(hit.decay, 0.4), 0.01, 60.0));
    hit.tone = clampUnit(hit.tone);
    hit.rate = clampUnit(hit.rate);
    hit.sweep = float(std::clamp(finiteOr(hit.sweep, 0.0), -1.0, 1.0));
    hit.level = clampUnit(hit.level);

    // Corner weights: textures and "From file" by material, families listed first come first.
    const double x = hit.x, y = hit.y;
    // These bilinear corner weights sum to 1. For example, x = 0.25 and y = 0.5 give 0.375, 0.125,
    // 0.375 and 0.125.
    const double w[4] = {(1.0 - x) * (1.0 - y), x * (1.0 - y), (1.0 - x) * y, x * y};
    std::fill(std::begin(texWeight), std::end(texWeight), 0.0f);
    std::fill(std::begin(bankWeight), std::end(bankWeight), 0.0f);
    std::fill(std::begin(bankFamily), std::end(bankFamily), 0);
    bankCount = 0;
    for (int c = 0; c < 4; ++c)
    {
        const int m = hit.mat[c];
        // Materials below kMachineFirstFamily index texWeight directly, including "From file".
        if (m < kMachineFirstFamily)
        {
            texWeight[m] += float(w[c]);
            continue;
        }
        // A family that appears at two corners merges into one entry whose weight is their sum.
        if (hit.bank == nullptr || !(w[c] > 0.0)) continue;
        const int family = m - kMachineFirstFamily;
        int k = 0;
        while (k < bankCount && bankFamily[k] != family) ++k;
        if (k == bankCount)
        {
            bankFamily[k] = family;
            bankWeight[k] = 0.0f;
            ++bankCount;
        }
        bankWeight[k] += float(w[c]);
    }
    // The wave part plays only when this sum of file and family weights is above 0.
    waveNorm = texWeight[kMachineFromFile];
    for (int k = 0; k < bankCount; ++k) waveNorm += bankWeight[k];

    bankPos = hit.bankScanFrom;
    scanPos = hit.scanFrom;
    time = 0.0;
    attackPos = 0.0;
    env = 1.0;
    // The attack lasts 0.5 ms × 1000^attack, ranging from 0.5 ms to 0.5 s. At 48 kHz, attack 0
    // takes 24 samples with steps of 1/24.
    attackStep = 1.0 / (0.0005 * std::pow(1000.0, double(hit.attack)) * sr);
    // The decay time also sets the sweep and scan horizon.
    sweepSeconds = std::max(double(hit.decay), 0.01);
    decayCoeff = t60Coeff(sweepSeconds, sr);

    squealPhase = grindPhase = wavePhase = 0.0;
    // These offsets keep the detuned copies from starting in phase with the main wave.
    spreadPhaseA = 0.31;
    spreadPhaseB = 0.67;
    // Starting at 1.0 makes the first Pulse sample fire a click.
    pulsePhase = 1.0;
    clickEnv = clickAmp = steamLp = squealLfo = 0.0;

    noiseState = hatMachineNoiseState(hit.seed);

    // The rate runs from 2 to 200 Hz, and the tone from 150 Hz to 12 kHz.
    rateHz = 2.0 * std::pow(100.0, double(hit.rate));
    toneHz = 150.0 * std::pow(80.0, double(hit.tone));
    // Clicks decay with a 1.5 ms time constant.
    clickCoeff = std::exp(-1.0 / (0.0015 * sr));
    // The spread detunes the copies by at most 0.3 semitone each way.
    spreadDetune = std::pow(2.0, 0.3 * double(hit.spread) / 12.0);
    gain = double(hit.level) * double(velocity);
    sweepFactor = 1.0;
    // A countdown of 0 makes render tune the filters on its first sample.
    controlCountdown = 0;

    Svf* filters[6] = {&steamFilter, &grindFilter1, &grindFilter2, &pulseFilter, &squealFilter, &waveFilter};
    // Every filter's memories are cleared before its coefficients are set.
    for (Svf* f : filters) f->reset();
    const double g = filterCoeff(toneHz, sr);
    setFilter(steamFilter, g, 1.25);
    setFilter(grindFilter1, g, 0.25);
    // Grind's second filter sits fixed at 180 Hz (capped at 0.45 sr) and is never retuned by
    // render.
    setFilter(grindFilter2, std::tan(kPi * std::min(180.0, 0.45 * sr) / sr), 1.4);
    setFilter(pulseFilter, g, 0.2);
    setFilter(squealFilter, filterCoeff(1.5 * toneHz, sr), 1.0 / 6.0);
    setFilter(waveFilter, filterCoeff(4.0 * toneHz, sr), 1.4);
}

void MachineVoice::render(float* buffer, int n) noexcept
{
    // An inactive voice leaves the buffer as it is.
    if (!active || n <= 0) return;

    const double sr = sampleRate;
    const double invSr = 1.0 / sr;
    const double wSteam = texWeight[kMachineSteam], wGrind = texWeight[kMachineGrind];
    const double wPulse = texWeight[kMachinePulse], wSqueal = texWeight[kMachineSqueal];
    // Each texture's block runs only when its weight is above 0.
    const bool lowTextures = wSteam > 0.0 || wGrind > 0.0 || wPulse > 0.0;
    const bool wavePart = waveNorm > 0.0;
    const bool scanBank = bankCount > 0;
    const double sweep = hit.sweep;
    const double spread = hit.spread;
    const bool spreading = spread > 0.001;
    const double steamCoeff = kTwoPi * 9.0 * invSr;
    const double squealLfoStep = 6.0 * invSr;
    const double squealHz = 4.0 * double(hit.hz);
    const double waveHz = hit.hz;
    const double scanFrom = hit.scanFrom, scanSpan = double(hit.scanTo) - double(hit.scanFrom);
    const double bankFrom = hit.bankScanFrom, bankSpan = double(hit.bankScanTo) - double(hit.bankScanFrom);
    const double spreadNorm = 1.0 / (1.2 * spread + 1.0);
    const Folder fold{hit.fold > 0.0f, (6.0 * hit.fold + 1.0) / 4.0, 0.25 / (6.0 * hit.fold + 1.0) + 0.75};
    const WaveSources src{hit.fileFrames,
                          hit.fileFrameCount,
                          hit.bank,
                          hit.bankFrames,
                          bankFamily,
                          bankWeight,
                          bankCount,
                          texWeight[kMachineFromFile],
                          wavePart ? 1.0 / waveNorm : 0.0};

    // Hot state in locals, written back below.
    double t = time, e = env, aPos = attackPos, f = sweepFactor;
    double sPos = scanPos, bPos = bankPos;
    double pSqueal = squealPhase, pGrind = grindPhase, pWave = wavePhase, pA = spreadPhaseA,
           pB = spreadPhaseB;
    double pPulse = pulsePhase, click = clickEnv, clickLevel = clickAmp, slowNoise = steamLp, lfo = squealLfo;
    Svf fSteam = steamFilter, fGrind1 = grindFilter1, fGrind2 = grindFilter2, fPulse = pulseFilter,
        fSqueal = squealFilter, fWave = waveFilter;
    uint32_t noise = noiseState;
    int countdown = controlCountdown;
    bool alive = true;

    for (int i = 0; i < n; ++i)
    {
        double a;
        if (aPos < 1.0)
        {
            aPos = std::min(aPos + attackStep, 1.0);
            a = aPos;
        }
        else
        {
            e *= decayCoeff;
            a = e;
            if (e < 0.0001)
            {
                // Breaking here leaves the rest of the buffer untouched, and active becomes false
                // on write-back.
                alive = false;
                break;
            }
        }

        // Sweep and filter tuning every 16 samples of the voice's life, so the result does not
        // depend on how the host splits its blocks.
        if (countdown == 0)
        {
            countdown = 16;
            // f = 2^(3 sweep × progress), ranging from 1/8 to 8 at the end of the decay.
            f = sweep != 0.0 ? std::exp2(3.0 * sweep * std::min(t / sweepSeconds, 1.0)) : 1.0;
            // The cutoff moves by the square root of f, so half as many octaves.
            const double fc = sweep != 0.0 ? toneHz * std::sqrt(f) : toneHz;
            if (lowTextures)
            {
                const double g = filterCoeff(fc, sr);
                // Retuning keeps each filter's k from start; grindFilter2 is not included.
                setFilter(fSteam, g, fSteam.k);
                setFilter(fGrind1, g, fGrind1.k);
                setFilter(fPulse, g, fPulse.k);
            }
            if (wSqueal > 0.0) setFilter(fSqueal, filterCoeff(1.5 * fc, sr), fSqueal.k);
            if (wavePart) setFilter(fWave, filterCoeff(4.0 * fc, sr), fWave.k);
        }
        --countdown;

        t += invSr;
        const double m = std::min(t / sweepSeconds, 1.0);
        sPos = scanFrom + scanSpan * m;
        if (scanBank) bPos = bankFrom + bankSpan * m;

        double sum = 0.0;
        if (wSteam > 0.0)
        {
            const double na = noiseBipolar(xorshift32(noise));
            const double nb = noiseBipolar(xorshift32(noise));
            slowNoise += (na - slowNoise) * steamCoeff;
            const double bp = fSteam.tickFlushed(nb).bp;
            // Steam is band-passed noise whose amplitude follows slow noise around 0.7.
            sum += wSteam * 2.2 * bp * (2.0 * slowNoise + 0.7);
        }
        if (wGrind > 0.0)
        {
            const double nPitch = noiseBipolar(xorshift32(noise));
            // Grind's phase rate is jittered by up to ±35% per sample.
            pGrind = wrapPhase(pGrind + (0.35 * nPitch + 1.0) * f * rateHz * invSr);
            const double o = src.fileRead(pGrind, sPos);
            const double nIn = noiseBipolar(xorshift32(noise));
            const double bp1 = fGrind1.tickFlushed(nIn * std::fabs(o)).bp;
            // Grind runs through two filters, a narrow band-pass and then the fixed 180 Hz
            // high-pass.
            const double hp = fGrind2.tickFlushed(bp1).hp;
            sum += wGrind * 3.0 * hp;
        }
        if (wPulse > 0.0)
        {
            pPulse += f * rateHz * invSr;
            if (pPulse >= 1.0)
            {
                pPulse = wrapPhase(pPulse);
                click = 1.0;
                clickLevel = 0.6 + 0.4 * std::fabs(noiseBipolar(xorshift32(noise)));
            }
            const double u = click * clickLevel;
            click *= clickCoeff;
            const double bp = fPulse.tickFlushed(u).bp;
            // The band-passed click is mixed with some of the raw click.
            sum += wPulse * (8.0 * bp + 0.3 * u);
        }
        if (wSqueal > 0.0)
        {
            lfo = wrapPhase(lfo + squealLfoStep);
            const double v = fastSin(lfo);
            const double nSq = noiseBipolar(xorshift32(noise));
            // Squeal plays at four times the hit pitch with a ±2% vibrato at 6 Hz.
            pSqueal = wrapPhase(pSqueal + (0.02 * v + 1.0) * squealHz * f * invSr);
            const double lp = fSqueal.tickFlushed(fold(src.fileRead(pSqueal, sPos)) + 0.05 * nSq).lp;
            sum += wSqueal * 0.6 * lp;
        }
        if (wavePart)
        {
            const double inc = waveHz * f * invSr;
            pWave = wrapPhase(pWave + inc);
            double w = src.waveRead(pWave, sPos, bPos);
            if (spreading)
            {
                pB = wrapPhase(pB + inc / spreadDetune);
                pA = wrapPhase(pA + inc * spreadDetune);
                w = (w + spread * (src.waveRead(pB, sPos, bPos) + src.waveRead(pA, sPos, bPos))) * spreadNorm;
            }
            const double lp = fWave.tickFlushed(fold(w)).lp;
            // Multiplying by waveNorm undoes waveRead's 1 / waveNorm, so the wave part's combined
            // weight is restored.
            sum += waveNorm * 1.1 * lp;
        }

        // The voice adds into the buffer, so voices mix by accumulation.
        buffer[i] = float(double(buffer[i]) + a * gain * sum);
    }

    time = t;
    env = e;
    attackPos = aPos;
    sweepFactor = f;
    scanPos = sPos;
    bankPos = bPos;
    squealPhase = pSqueal;
    grindPhase = pGrind;
    wavePhase = pWave;
    spreadPhaseA = pA;
    spreadPhaseB = pB;
    pulsePhase = pPulse;
    clickEnv = click;
    clickAmp = clickLevel;
    steamLp = slowNoise;
    squealLfo = lfo;
    steamFilter = fSteam;
    grindFilter1 = fGrind1;
    grindFilter2 = fGrind2;
    pulseFilter = fPulse;
    squealFilter = fSqueal;
    waveFilter = fWave;
    noiseState = noise;
    controlCountdown = countdown;
    // active stays true unless the decay ended in this call.
    active = alive;
}

} // namespace aytumbo
