/*
 * Sets up a MACHINE voice for the shared renderer. start copies the hit, clamps every incoming
 * number, and turns the four corner materials into texture and wave-family weights. It then
 * precomputes the envelopes, rates, noise seed and six filter tunings that renderMachineVoices
 * reads. prepare only stores the rate that the next start uses. reset returns the voice to its
 * default state but keeps the rate. render runs this single voice through renderMachineVoices
 * using a scratch area on the stack.
 */
#include "engine/machine/MachineVoice.h"

#include "engine/dsp/Finite.h"
#include "engine/dsp/SampleRate.h"
#include "engine/machine/MachineVoices.h"

#include <algorithm>
#include <cmath>

namespace aytumbo
{

namespace
{
} // namespace

void MachineVoice::prepare(double rate) noexcept
{
    sampleRate = validRate(rate);
}

void MachineVoice::reset() noexcept
{
    const double rate = sampleRate;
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
    // A null pointer or an empty count clears both fields, so later code sees a consistent "no
    // file".
    if (hit.fileFrames == nullptr || hit.fileFrameCount < 1)
    {
        hit.fileFrames = nullptr;
        hit.fileFrameCount = 0;
    }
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
    hit.hz = float(std::clamp(finiteOr(hit.hz, 220.0), 0.0, 100000.0));
    hit.attack = clampUnit(hit.attack);
    hit.decay = float(std::clamp(finiteOr(hit.decay, 0.4), 0.01, 60.0));
    hit.tone = clampUnit(hit.tone);
    hit.rate = clampUnit(hit.rate);
    hit.sweep = float(std::clamp(finiteOr(hit.sweep, 0.0), -1.0, 1.0));
    hit.level = clampUnit(hit.level);

    // Corner weights: textures and "From file" by material, families listed first come first.
    const double x = hit.x, y = hit.y;
    // These are bilinear corner weights that always sum to 1: x = 0.25 and y = 0.5 give 0.375,
    // 0.125, 0.375, 0.125.
    const double w[4] = {(1.0 - x) * (1.0 - y), x * (1.0 - y), (1.0 - x) * y, x * y};
    std::fill(std::begin(texWeight), std::end(texWeight), 0.0f);
    std::fill(std::begin(bankWeight), std::end(bankWeight), 0.0f);
    std::fill(std::begin(bankFamily), std::end(bankFamily), 0);
    bankCount = 0;
    for (int c = 0; c < 4; ++c)
    {
        const int m = hit.mat[c];
        // Lower material numbers index texWeight directly. Higher ones are wave families, and two
        // corners with the same family merge into one entry, so bankCount stays at most 4.
        if (m < kMachineFirstFamily)
        {
            texWeight[m] += float(w[c]);
            continue;
        }
        // A family counts only when a bank is present and its corner weight is positive.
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
    waveNorm = texWeight[kMachineFromFile];
    for (int k = 0; k < bankCount; ++k) waveNorm += bankWeight[k];

    bankPos = hit.bankScanFrom;
    scanPos = hit.scanFrom;
    time = 0.0;
    attackPos = 0.0;
    env = 1.0;
    // The attack lasts 0.5 ms × 1000^attack, from 0.5 ms up to 0.5 s. At attack 0 and 48 kHz the
    // step is 1/24, which reaches 1 in 24 samples.
    attackStep = 1.0 / (0.0005 * std::pow(1000.0, double(hit.attack)) * sr);
    sweepSeconds = std::max(double(hit.decay), 0.01);
    decayCoeff = t60Coeff(sweepSeconds, sr);

    squealPhase = grindPhase = wavePhase = 0.0;
    spreadPhaseA = 0.31;
    spreadPhaseB = 0.67;
    pulsePhase = 1.0;
    clickEnv = clickAmp = steamLp = squealLfo = 0.0;

    noiseState = hatMachineNoiseState(hit.seed);

    // The rate runs from 2 Hz (rate 0) to 200 Hz (rate 1); the tone runs from 150 Hz to 12000 Hz.
    rateHz = 2.0 * std::pow(100.0, double(hit.rate));
    toneHz = 150.0 * std::pow(80.0, double(hit.tone));
    clickCoeff = std::exp(-1.0 / (0.0015 * sr));
    // A spread of 1 detunes by 0.3 semitone, a ratio of about 1.0175.
    spreadDetune = std::pow(2.0, 0.3 * double(hit.spread) / 12.0);
    gain = double(hit.level) * double(velocity);
    // Steam and Grind filter their noise in bands set in Hz: the noise follows the rate so that
    // they sound as loud at every rate.
    noiseGain = noiseRateGain(sr);
    sweepFactor = 1.0;
    // A countdown of 0 makes the first rendered sample update the sweep and filters straight away.
    controlCountdown = 0;

    Svf* filters[6] = {&steamFilter, &grindFilter1, &grindFilter2, &pulseFilter, &squealFilter, &waveFilter};
    for (Svf* f : filters) f->reset();
    const double g = machineFilterCoeff(toneHz, sr);
    setMachineFilter(steamFilter, g, 1.25);
    setMachineFilter(grindFilter1, g, 0.25);
    // Grind's second filter sits at 180 Hz, or at 0.45 × rate when that is lower, which keeps the
    // tan argument under π/2.
    setMachineFilter(grindFilter2, std::tan(kPi * std::min(180.0, 0.45 * sr) / sr), 1.4);
    setMachineFilter(pulseFilter, g, 0.2);
    // Squeal is tuned to 1.5 × the tone and the wave part to 4 × the tone.
    setMachineFilter(squealFilter, machineFilterCoeff(1.5 * toneHz, sr), 1.0 / 6.0);
    setMachineFilter(waveFilter, machineFilterCoeff(4.0 * toneHz, sr), 1.4);
}

void MachineVoice::render(float* buffer, int n) noexcept
{
    MachineScratch scratch; // some 55 KB of stack (tests and tools); a lane renders through its own
    MachineVoice* self = this;
    renderMachineVoices(&self, 1, buffer, n, scratch);
}

} // namespace aytumbo
