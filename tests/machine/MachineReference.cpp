#include "machine/MachineReference.h"

#include "engine/machine/MachineVoices.h"

#include <algorithm>
#include <cmath>

namespace machinetest
{

using namespace aytumbo;

namespace
{
// A frame sequence read at a frame position (clamped to the sequence): the frame it falls on,
// mixed with the next by the fraction when that is not negligible.
double sequenceRead(const float* frames, int count, double position, double phase)
{
    const double p = std::clamp(position, 0.0, double(count - 1));
    const int i = int(p);
    const double frac = p - double(i);
    const double a = frameRead(frames + size_t(i) * kFrameSize, phase);
    if (frac < 0.000001) return a;
    const double b = frameRead(frames + size_t(std::min(i + 1, count - 1)) * kFrameSize, phase);
    return a + (b - a) * frac;
}

// "From file": the scanned frame sequence, or a sine without frames.
double fileRead(const MachineVoice& v, double phase)
{
    const MachineHit& h = v.hit;
    return h.fileFrameCount > 0 ? sequenceRead(h.fileFrames, h.fileFrameCount, v.scanPos, phase)
                                : fastSin(phase);
}

// The wave part: "From file" and the listed families by their weights.
double waveRead(const MachineVoice& v, double phase)
{
    const MachineHit& h = v.hit;
    if (v.bankCount == 0) return fileRead(v, phase);
    const double fileWeight = v.texWeight[kMachineFromFile];
    double sum = fileWeight > 0.0 ? fileWeight * fileRead(v, phase) : 0.0;
    for (int k = 0; k < v.bankCount; ++k)
    {
        const float* family = h.bank + size_t(v.bankFamily[k]) * size_t(h.bankFrames) * kFrameSize;
        sum += double(v.bankWeight[k]) * sequenceRead(family, h.bankFrames, v.bankPos, phase);
    }
    return sum * (1.0 / v.waveNorm);
}

// Sine fold, scaled to stay near the input level.
double fold(const MachineVoice& v, double x)
{
    const double f = v.hit.fold;
    return f > 0.0 ? fastSin(x * ((6.0 * f + 1.0) / 4.0)) * (0.25 / (6.0 * f + 1.0) + 0.75) : x;
}

double noise(MachineVoice& v)
{
    return noiseBipolar(xorshift32(v.noiseState));
}

// Noise that is filtered in a band set in Hz, at the rate's noise level.
double bandNoise(MachineVoice& v)
{
    return noise(v) * noiseRateGain(v.sampleRate);
}

bool plays(const MachineVoice& v, MachineMaterial texture)
{
    return v.texWeight[texture] > 0.0f;
}

// 2. Every 16 samples of the voice's life: the sweep's pitch factor and the filters it tunes.
void sweepControl(MachineVoice& v)
{
    if (v.controlCountdown == 0)
    {
        v.controlCountdown = 16;
        const double sweep = v.hit.sweep, sr = v.sampleRate;
        if (sweep != 0.0)
        {
            v.sweepFactor = std::exp2(3.0 * sweep * std::min(v.time / v.sweepSeconds, 1.0));
            const double fc = v.toneHz * std::sqrt(v.sweepFactor);
            if (plays(v, kMachineSteam) || plays(v, kMachineGrind) || plays(v, kMachinePulse))
            {
                const double g = machineFilterCoeff(fc, sr);
                setMachineFilter(v.steamFilter, g, v.steamFilter.k);
                setMachineFilter(v.grindFilter1, g, v.grindFilter1.k);
                setMachineFilter(v.pulseFilter, g, v.pulseFilter.k);
            }
            if (plays(v, kMachineSqueal))
                setMachineFilter(v.squealFilter, machineFilterCoeff(1.5 * fc, sr), v.squealFilter.k);
            if (v.waveNorm > 0.0)
                setMachineFilter(v.waveFilter, machineFilterCoeff(4.0 * fc, sr), v.waveFilter.k);
        }
    }
    --v.controlCountdown;
}

// 4. The textures, each drawing its noise in turn.
double steam(MachineVoice& v)
{
    const double na = bandNoise(v), nb = bandNoise(v);
    v.steamLp += (na - v.steamLp) * (kTwoPi * 9.0 * (1.0 / v.sampleRate));
    const double bp = v.steamFilter.tickFlushed(nb).bp;
    return double(v.texWeight[kMachineSteam]) * 2.2 * bp * (2.0 * v.steamLp + 0.7);
}

double grind(MachineVoice& v)
{
    const double n1 = noise(v), n2 = bandNoise(v);
    v.grindPhase =
        wrapPhase(v.grindPhase + (0.35 * n1 + 1.0) * v.sweepFactor * v.rateHz * (1.0 / v.sampleRate));
    const double bp = v.grindFilter1.tickFlushed(n2 * std::fabs(fileRead(v, v.grindPhase))).bp;
    return double(v.texWeight[kMachineGrind]) * 3.0 * v.grindFilter2.tickFlushed(bp).hp;
}

double pulse(MachineVoice& v)
{
    v.pulsePhase += v.sweepFactor * v.rateHz * (1.0 / v.sampleRate);
    if (v.pulsePhase >= 1.0)
    {
        v.pulsePhase = wrapPhase(v.pulsePhase);
        v.clickEnv = 1.0;
        v.clickAmp = 0.6 + 0.4 * std::fabs(noise(v));
    }
    const double u = v.clickEnv * v.clickAmp;
    v.clickEnv *= v.clickCoeff;
    const double bp = v.pulseFilter.tickFlushed(u).bp;
    return double(v.texWeight[kMachinePulse]) * (8.0 * bp + 0.3 * u);
}

double squeal(MachineVoice& v)
{
    const double invSr = 1.0 / v.sampleRate;
    const double n = bandNoise(v);
    v.squealLfo = wrapPhase(v.squealLfo + 6.0 * invSr);
    const double vibrato = fastSin(v.squealLfo);
    v.squealPhase =
        wrapPhase(v.squealPhase + (0.02 * vibrato + 1.0) * (4.0 * double(v.hit.hz)) * v.sweepFactor * invSr);
    const double lp = v.squealFilter.tickFlushed(fold(v, fileRead(v, v.squealPhase)) + 0.05 * n).lp;
    return double(v.texWeight[kMachineSqueal]) * 0.6 * lp;
}

// 5. The wave part, with its two detuned copies when spread.
double wave(MachineVoice& v)
{
    const double inc = double(v.hit.hz) * v.sweepFactor * (1.0 / v.sampleRate);
    const double spread = v.hit.spread;
    v.wavePhase = wrapPhase(v.wavePhase + inc);
    double w = waveRead(v, v.wavePhase);
    if (spread > 0.001)
    {
        v.spreadPhaseB = wrapPhase(v.spreadPhaseB + inc / v.spreadDetune);
        v.spreadPhaseA = wrapPhase(v.spreadPhaseA + inc * v.spreadDetune);
        w = (w + spread * (waveRead(v, v.spreadPhaseB) + waveRead(v, v.spreadPhaseA))) *
            (1.0 / (1.2 * spread + 1.0));
    }
    return v.waveNorm * 1.1 * v.waveFilter.tickFlushed(fold(v, w)).lp;
}
} // namespace

double MachineReference::step() noexcept
{
    // 1. Amplitude: the attack ramp, then the decay until -80 dB.
    double amplitude;
    if (v.attackPos < 1.0)
        amplitude = v.attackPos = std::min(v.attackPos + v.attackStep, 1.0);
    else
    {
        v.env *= v.decayCoeff;
        if (v.env < 0.0001)
        {
            v.active = false;
            return 0.0;
        }
        amplitude = v.env;
    }

    sweepControl(v);

    // 3. Time, and the scan positions over the decay time.
    v.time += 1.0 / v.sampleRate;
    const double scanned = std::min(v.time / v.sweepSeconds, 1.0);
    const MachineHit& h = v.hit;
    v.scanPos = double(h.scanFrom) + (double(h.scanTo) - double(h.scanFrom)) * scanned;
    if (v.bankCount > 0)
        v.bankPos = double(h.bankScanFrom) + (double(h.bankScanTo) - double(h.bankScanFrom)) * scanned;

    // 4, 5. The parts in their fixed order.
    double sum = 0.0;
    if (plays(v, kMachineSteam)) sum += steam(v);
    if (plays(v, kMachineGrind)) sum += grind(v);
    if (plays(v, kMachinePulse)) sum += pulse(v);
    if (plays(v, kMachineSqueal)) sum += squeal(v);
    if (v.waveNorm > 0.0) sum += wave(v);

    // 6. At the envelope and gain.
    return amplitude * v.gain * sum;
}

void MachineReference::render(float* out, int n) noexcept
{
    for (int i = 0; i < n && v.active; ++i)
    {
        const double y = step();
        if (v.active) out[i] = float(double(out[i]) + y);
    }
}

MachineReference startedMachine(const MachineHit& hit, float velocity, double rate) noexcept
{
    MachineVoice started;
    started.prepare(rate);
    started.start(hit, velocity);
    return MachineReference(started);
}

} // namespace machinetest
