/*
 * Fills one voice's scratch rows for a step of batched MACHINE rendering. controlPass runs sample
 * by sample, computing the envelope, the sweep, the filter tuning and the scan positions. It also
 * draws noise in a fixed order into the noise rows and writes the Pulse clicks straight into the
 * Pulse lane's input. The per-texture input functions then read those rows to build each texture's
 * filter input, so they must run after controlPass and only over the length it returns. Each
 * function copies its voice state into locals and writes it back at the end.
 */
#include "engine/MachineSteps.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace aytumbo
{

namespace
{
// Frame read across a sequence of `count` frames at frame position `pos` (clamped to the
// sequence): the two neighbouring frames mixed by the fractional position.
inline double sequenceRead(const float* frames, int count, double pos, double phase) noexcept
{
    // The clamp pins out-of-range positions to the first or last frame; count must be at least 1.
    // For example, with count 4, pos 5.3 reads frame 3 alone, and pos 1.25 gives 0.75 of frame 1
    // plus 0.25 of frame 2.
    const double p = std::clamp(pos, 0.0, double(count - 1));
    const int i = int(p);
    const double frac = p - double(i);
    const double a = frameReadLazy(frames + size_t(i) * kFrameSize, phase);
    // A position sitting on a frame skips the second read.
    if (frac < 0.000001) return a;
    // The clamp keeps j on the last frame, so the read never goes past the sequence.
    const int j = std::min(i + 1, count - 1);
    const double b = frameReadLazy(frames + size_t(j) * kFrameSize, phase);
    return a + (b - a) * frac;
}

// Everything the frame readers need, gathered per step.
struct WaveSources
{
    // These are the "From file" frames (kFrameSize floats each) and their count; a count of 0
    // means no file.
    const float* file;
    int fileCount;
    // Families are stored back to back, each one bankFrames frames long.
    const float* bank;
    int bankFrames;
    // The listed families and their weights, first familyCount entries used.
    const int* family;
    const float* familyWeight;
    int familyCount;
    double fileWeight;
    // 1 / waveNorm, so the weighted sum comes back to unit scale; it is 0 when the voice has no
    // wave lane.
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
        // With no families the file sequence is returned unweighted and unnormalised.
        if (familyCount == 0) return fileRead(phase, scanPos);
        // A zero file weight skips the file read entirely.
        double sum = fileWeight > 0.0 ? fileWeight * fileRead(phase, scanPos) : 0.0;
        for (int k = 0; k < familyCount; ++k)
        {
            // The offset of family k is family index × bankFrames × kFrameSize floats.
            const float* frames = bank + size_t(family[k]) * size_t(bankFrames) * kFrameSize;
            sum += double(familyWeight[k]) * sequenceRead(frames, bankFrames, bankPos, phase);
        }
        // Example: a file weight of 0.25 and one family at 0.25 give invNorm 2, so each source
        // counts half.
        return sum * invNorm;
    }
};

// Sine fold: sin(x (pi/2) (6 fold + 1)) with a gain that keeps folded waves near the input level.
struct Folder
{
    // on is true only when fold > 0; otherwise the input passes through unchanged.
    bool on;
    double cycles; // (6 fold + 1) / 4 cycles per unit of input
    double scale;  // 0.25 / (6 fold + 1) + 0.75

    // At fold 0 the fold is one quarter cycle with gain 1. At fold 1 it is 1.75 cycles with gain
    // 0.25/7 + 0.75 ≈ 0.786.
    double operator()(double x) const noexcept { return on ? fastSin(x * cycles) * scale : x; }
};

// The voice's control work for m samples: envelope, sweep and filter tuning, scan positions,
// its noise in the order the textures draw it (into its noise rows) and the Pulse clicks (into
// the Pulse lane's input). Returns the samples the voice plays.
int controlPass(MachineVoice& v, const MachineLanes& at, MachineScratch& s, int slot, int m) noexcept
{
    const double sr = v.sampleRate;
    const double invSr = 1.0 / sr;
    // A lane of -1 means the voice does not play that texture, and every block below tests for it.
    const int lSteam = at.lane[kTextureSteam], lGrind = at.lane[kTextureGrind],
              lPulse = at.lane[kTexturePulse];
    const int lSqueal = at.lane[kTextureSqueal], lWave = at.lane[kTextureWave];
    // Steam, Grind and Pulse share one g, so they are tuned together.
    const bool lowTextures = lSteam >= 0 || lGrind >= 0 || lPulse >= 0;
    // The bank position moves only when the voice has families.
    const bool scanBank = v.bankCount > 0;
    const double sweep = v.hit.sweep;
    const double scanFrom = v.hit.scanFrom, scanSpan = double(v.hit.scanTo) - double(v.hit.scanFrom);
    const double bankFrom = v.hit.bankScanFrom,
                 bankSpan = double(v.hit.bankScanTo) - double(v.hit.bankScanFrom);
    const double rateHz = v.rateHz, toneHz = v.toneHz, sweepSeconds = v.sweepSeconds;
    const double attackStep = v.attackStep, decayCoeff = v.decayCoeff, clickCoeff = v.clickCoeff;

    double t = v.time, e = v.env, aPos = v.attackPos, f = v.sweepFactor;
    double sPos = v.scanPos, bPos = v.bankPos;
    double pPulse = v.pulsePhase, click = v.clickEnv, clickLevel = v.clickAmp;
    uint32_t noise = v.noiseState;
    // The countdown persists in the voice, so the 16-sample tuning grid runs on across calls.
    int countdown = v.controlCountdown;
    // Filter coefficients: g is shared by the three low textures; k stays as start set it.
    double gLow = v.steamFilter.g, aSteam = v.steamFilter.a, aGrind = v.grindFilter1.a,
           aPulse = v.pulseFilter.a;
    double gSqueal = v.squealFilter.g, aSqueal = v.squealFilter.a, gWave = v.waveFilter.g,
           aWave = v.waveFilter.a;
    const double kSteam = v.steamFilter.k, kGrind = v.grindFilter1.k, kPulse = v.pulseFilter.k;
    const double kSqueal = v.squealFilter.k, kWave = v.waveFilter.k;
    double* const level = s.level[slot];
    double* const sweepRow = s.sweep[slot];
    double* const scanRow = s.scan[slot];
    double* const bankRow = s.bankScan[slot];
    double(&nz)[5][kMachineBatch] = s.noise[slot];
    double* const pulseIn = s.pulseIn[slot];

    int length = m;
    for (int i = 0; i < m; ++i)
    {
        double amp;
        // The attack ramps linearly from 0 to 1, and the decay begins on the sample after it
        // reaches 1.
        if (aPos < 1.0)
        {
            aPos = std::min(aPos + attackStep, 1.0);
            amp = aPos;
        }
        else
        {
            e *= decayCoeff;
            amp = e;
            // Once the envelope falls below 0.0001, sample i is not played. The tail loop below
            // then fills that sample's rows and the ones after it.
            if (e < 0.0001)
            {
                length = i;
                break;
            }
        }

        // Sweep and filter tuning every 16 samples of the voice's life, so the result does not
        // depend on how the host splits its blocks.
        if (countdown == 0)
        {
            countdown = 16;
            // f = 2^(3 sweep × progress). At the end of the decay, sweep 1 gives 8 (three octaves
            // up) and sweep -1 gives 1/8.
            f = sweep != 0.0 ? std::exp2(3.0 * sweep * std::min(t / sweepSeconds, 1.0)) : 1.0;
            // The cutoff follows the square root of f, moving half as many octaves; for example, f
            // = 8 raises it about 2.83 times.
            const double fc = sweep != 0.0 ? toneHz * std::sqrt(f) : toneHz;
            if (lowTextures)
            {
                gLow = machineFilterCoeff(fc, sr);
                // a = 1 / ((g + k) g + 1) uses each filter's own k, the same formula setFilter
                // uses.
                aSteam = 1.0 / ((gLow + kSteam) * gLow + 1.0);
                aGrind = 1.0 / ((gLow + kGrind) * gLow + 1.0);
                aPulse = 1.0 / ((gLow + kPulse) * gLow + 1.0);
            }
            if (lSqueal >= 0)
            {
                gSqueal = machineFilterCoeff(1.5 * fc, sr);
                aSqueal = 1.0 / ((gSqueal + kSqueal) * gSqueal + 1.0);
            }
            if (lWave >= 0)
            {
                gWave = machineFilterCoeff(4.0 * fc, sr);
                aWave = 1.0 / ((gWave + kWave) * gWave + 1.0);
            }
        }
        // start sets the countdown to 0, so a new voice is tuned on its first sample.
        --countdown;

        // Time advances before the positions are taken, so sample i uses the position one sample
        // later. The scan moves linearly from scanFrom to scanTo over sweepSeconds and then holds.
        t += invSr;
        const double sweepPos = std::min(t / sweepSeconds, 1.0);
        sPos = scanFrom + scanSpan * sweepPos;
        if (scanBank) bPos = bankFrom + bankSpan * sweepPos;
        level[i] = amp;
        sweepRow[i] = f;
        scanRow[i] = sPos;
        bankRow[i] = bPos;

        // Per sample the draws go Steam (two), Grind (two), Pulse (one per click) and Squeal
        // (one). This is the order MachineVoice::render uses, so one seed yields the same noise
        // stream.
        if (lSteam >= 0)
        {
            // nz[0] feeds Steam's slow modulator and nz[1] its filter input.
            nz[0][i] = noiseBipolar(xorshift32(noise));
            nz[1][i] = noiseBipolar(xorshift32(noise));
            s.g[i][lSteam] = gLow;
            s.a[i][lSteam] = aSteam;
        }
        if (lGrind >= 0)
        {
            // nz[2] jitters Grind's pitch and nz[3] is its input noise.
            nz[2][i] = noiseBipolar(xorshift32(noise));
            nz[3][i] = noiseBipolar(xorshift32(noise));
            s.g[i][lGrind] = gLow;
            s.a[i][lGrind] = aGrind;
        }
        if (lPulse >= 0)
        {
            // The Pulse phase advances at rateHz × f. start leaves it at 1.0, so the first sample
            // fires a click.
            pPulse += f * rateHz * invSr;
            if (pPulse >= 1.0)
            {
                pPulse = wrapPhase(pPulse);
                click = 1.0;
                // Each click gets a random level between 0.6 and 1.0.
                clickLevel = 0.6 + 0.4 * std::fabs(noiseBipolar(xorshift32(noise)));
            }
            const double u = click * clickLevel;
            // The click decays by clickCoeff each sample.
            click *= clickCoeff;
            pulseIn[i] = u;
            s.input[i][lPulse] = u;
            s.g[i][lPulse] = gLow;
            s.a[i][lPulse] = aPulse;
        }
        if (lSqueal >= 0)
        {
            nz[4][i] = noiseBipolar(xorshift32(noise));
            s.g[i][lSqueal] = gSqueal;
            s.a[i][lSqueal] = aSqueal;
        }
        // Only the coefficients are written here; the Wave input comes from waveInput.
        if (lWave >= 0)
        {
            s.g[i][lWave] = gWave;
            s.a[i][lWave] = aWave;
        }
    }

    // After the end the filters run on zeros with the last coefficients.
    for (int i = length; i < m; ++i)
    {
        level[i] = 0.0;
        const int lanes[kMachineTextures] = {lSteam, lGrind, lPulse, lSqueal, lWave};
        const double g[kMachineTextures] = {gLow, gLow, gLow, gSqueal, gWave};
        const double a[kMachineTextures] = {aSteam, aGrind, aPulse, aSqueal, aWave};
        for (int x = 0; x < kMachineTextures; ++x)
            if (lanes[x] >= 0)
            {
                s.input[i][lanes[x]] = 0.0;
                s.g[i][lanes[x]] = g[x];
                s.a[i][lanes[x]] = a[x];
            }
    }

    v.time = t;
    v.env = e;
    v.attackPos = aPos;
    v.sweepFactor = f;
    v.scanPos = sPos;
    v.bankPos = bPos;
    v.pulsePhase = pPulse;
    v.clickEnv = click;
    v.clickAmp = clickLevel;
    v.noiseState = noise;
    v.controlCountdown = countdown;
    // The one shared g goes back to all three low filters, keeping them tuned together.
    v.steamFilter.g = v.grindFilter1.g = v.pulseFilter.g = gLow;
    v.steamFilter.a = aSteam;
    v.grindFilter1.a = aGrind;
    v.pulseFilter.a = aPulse;
    v.squealFilter.g = gSqueal;
    v.squealFilter.a = aSqueal;
    v.waveFilter.g = gWave;
    v.waveFilter.a = aWave;
    return length;
}

void steamInput(MachineVoice& v, int lane, MachineScratch& s, int slot, int length) noexcept
{
    // This is the coefficient of a roughly 9 Hz one-pole low-pass; at 48 kHz it is about 0.00118.
    const double coeff = kTwoPi * 9.0 * (1.0 / v.sampleRate);
    const double(&nz)[5][kMachineBatch] = s.noise[slot];
    double* const mod = s.steamMod[slot];
    double slow = v.steamLp;
    for (int i = 0; i < length; ++i)
    {
        slow += (nz[0][i] - slow) * coeff;
        // Slow noise around 0.7 goes into the steamMod row as an amplitude modulation; Steam's
        // filter input is plain white noise.
        mod[i] = 2.0 * slow + 0.7;
        s.input[i][lane] = nz[1][i];
    }
    v.steamLp = slow;
}

void grindInput(MachineVoice& v, const WaveSources& src, int lane, MachineScratch& s, int slot,
                int length) noexcept
{
    const double invSr = 1.0 / v.sampleRate, rateHz = v.rateHz;
    const double(&nz)[5][kMachineBatch] = s.noise[slot];
    const double* const sweep = s.sweep[slot];
    const double* const scan = s.scan[slot];
    double phase = v.grindPhase;
    for (int i = 0; i < length; ++i)
    {
        // Grind's rate is rateHz × sweep, jittered by up to ±35% per sample by nz[2].
        phase = wrapPhaseLazy(phase + (0.35 * nz[2][i] + 1.0) * sweep[i] * rateHz * invSr);
        // The input noise is gated by the magnitude of the file wave, so the grain follows the
        // wave's shape.
        s.input[i][lane] = nz[3][i] * std::fabs(src.fileRead(phase, scan[i]));
    }
    v.grindPhase = phase;
}

void squealInput(MachineVoice& v, const WaveSources& src, const Folder& fold, int lane, MachineScratch& s,
                 int slot, int length) noexcept
{
    const double invSr = 1.0 / v.sampleRate;
    // This drives a 6 Hz vibrato that moves the pitch by ±2%.
    const double lfoStep = 6.0 * invSr;
    const double hz = 4.0 * double(v.hit.hz);
    const double(&nz)[5][kMachineBatch] = s.noise[slot];
    const double* const sweep = s.sweep[slot];
    const double* const scan = s.scan[slot];
    double lfo = v.squealLfo, phase = v.squealPhase;
    for (int i = 0; i < length; ++i)
    {
        lfo = wrapPhaseLazy(lfo + lfoStep);
        const double vib = fastSin(lfo);
        phase = wrapPhaseLazy(phase + (0.02 * vib + 1.0) * hz * sweep[i] * invSr);
        // The file wave at four times the hit pitch is folded and mixed with noise at 0.05.
        s.input[i][lane] = fold(src.fileRead(phase, scan[i])) + 0.05 * nz[4][i];
    }
    v.squealLfo = lfo;
    v.squealPhase = phase;
}

void waveInput(MachineVoice& v, const WaveSources& src, const Folder& fold, int lane, MachineScratch& s,
               int slot, int length) noexcept
{
    const double invSr = 1.0 / v.sampleRate;
    const double hz = v.hit.hz;
    const double spread = v.hit.spread;
    // Below a spread of 0.001 the two detuned copies are skipped entirely.
    const bool spreading = spread > 0.001;
    // At spread 1 the sum of the main voice and its two copies is divided by 2.2.
    const double spreadNorm = 1.0 / (1.2 * spread + 1.0);
    const double detune = v.spreadDetune;
    const double* const sweep = s.sweep[slot];
    const double* const scan = s.scan[slot];
    const double* const bankScan = s.bankScan[slot];
    double phase = v.wavePhase, pA = v.spreadPhaseA, pB = v.spreadPhaseB;
    for (int i = 0; i < length; ++i)
    {
        const double inc = hz * sweep[i] * invSr;
        phase = wrapPhaseLazy(phase + inc);
        double w = src.waveRead(phase, scan[i], bankScan[i]);
        if (spreading)
        {
            // pB runs detuned down and pA detuned up, by spreadDetune and its inverse.
            pB = wrapPhaseLazy(pB + inc / detune);
            pA = wrapPhaseLazy(pA + inc * detune);
            w = (w +
                 spread * (src.waveRead(pB, scan[i], bankScan[i]) + src.waveRead(pA, scan[i], bankScan[i]))) *
                spreadNorm;
        }
        s.input[i][lane] = fold(w);
    }
    v.wavePhase = phase;
    v.spreadPhaseA = pA;
    v.spreadPhaseB = pB;
}
} // namespace

int machineVoiceInputs(MachineVoice& v, const MachineLanes& at, MachineScratch& s, int slot, int m) noexcept
{
    // The control pass must come first, because every input function reads its rows and runs only
    // over the length it returns.
    const int length = controlPass(v, at, s, slot, m);
    const MachineHit& hit = v.hit;
    // The Folder is built from the hit's fold value in the way described at the struct.
    const Folder fold{hit.fold > 0.0f, (6.0 * hit.fold + 1.0) / 4.0, 0.25 / (6.0 * hit.fold + 1.0) + 0.75};
    const WaveSources src{hit.fileFrames,
                          hit.fileFrameCount,
                          hit.bank,
                          hit.bankFrames,
                          v.bankFamily,
                          v.bankWeight,
                          v.bankCount,
                          v.texWeight[kMachineFromFile],
                          at.lane[kTextureWave] >= 0 ? 1.0 / v.waveNorm : 0.0};
    // Pulse has no input function here because controlPass already wrote its input.
    if (at.lane[kTextureSteam] >= 0) steamInput(v, at.lane[kTextureSteam], s, slot, length);
    if (at.lane[kTextureGrind] >= 0) grindInput(v, src, at.lane[kTextureGrind], s, slot, length);
    if (at.lane[kTextureSqueal] >= 0) squealInput(v, src, fold, at.lane[kTextureSqueal], s, slot, length);
    if (at.lane[kTextureWave] >= 0) waveInput(v, src, fold, at.lane[kTextureWave], s, slot, length);
    return length;
}

} // namespace aytumbo
