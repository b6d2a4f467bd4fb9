#include "engine/machine/MachineSteps.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace aytumbo
{

namespace
{
// Where a frame position falls in a sequence of `count` frames (clamped to the sequence): its
// frame, and when it lies between two frames the next one and the share of it.
struct SequenceAt
{
    const float* a = nullptr;
    const float* b = nullptr; // null: the position reads frame a alone
    double frac = 0.0;
};

inline SequenceAt sequenceAt(const float* frames, int count, double pos) noexcept
{
    const double p = std::clamp(pos, 0.0, double(count - 1));
    const int i = int(p);
    SequenceAt at;
    at.frac = p - double(i);
    at.a = frames + size_t(i) * kFrameSize;
    if (!(at.frac < 0.000001)) at.b = frames + size_t(std::min(i + 1, count - 1)) * kFrameSize;
    return at;
}

// The read at `phase`: the two neighbouring frames mixed by the fractional position.
inline double readAt(const SequenceAt& at, double phase) noexcept
{
    const double a = frameReadLazy(at.a, phase);
    if (at.b == nullptr) return a;
    const double b = frameReadLazy(at.b, phase);
    return a + (b - a) * at.frac;
}

// Everything the frame readers need, gathered per step.
struct WaveSources
{
    const float* file;
    int fileCount;
    const float* bank;
    int bankFrames;
    const int* family;
    const float* familyWeight;
    int familyCount;
    double fileWeight;
    double invNorm;

    // The frames the scan positions fall on. The positions often stay put for many samples (for
    // good without a scan), so the readers look the frames up again only when they move.
    struct Cursor
    {
        double scanPos = 0.0, bankPos = 0.0;
        bool valid = false;
        SequenceAt file, families[4];
    };

    void locate(Cursor& c, double scanPos, double bankPos) const noexcept
    {
        if (c.valid && scanPos == c.scanPos && bankPos == c.bankPos) return;
        c.scanPos = scanPos;
        c.bankPos = bankPos;
        c.valid = true;
        if (fileCount > 0) c.file = sequenceAt(file, fileCount, scanPos);
        for (int k = 0; k < familyCount; ++k)
            c.families[k] =
                sequenceAt(bank + size_t(family[k]) * size_t(bankFrames) * kFrameSize, bankFrames, bankPos);
    }

    // The "From file" sequence, or a sine without frames.
    double fileRead(const Cursor& c, double phase) const noexcept
    {
        if (fileCount > 0) return readAt(c.file, phase);
        return fastSin(phase);
    }

    // The wave part's blend of the file sequence and the listed families.
    double waveRead(const Cursor& c, double phase) const noexcept
    {
        if (familyCount == 0) return fileRead(c, phase);
        double sum = fileWeight > 0.0 ? fileWeight * fileRead(c, phase) : 0.0;
        for (int k = 0; k < familyCount; ++k) sum += double(familyWeight[k]) * readAt(c.families[k], phase);
        return sum * invNorm;
    }
};

// Sine fold: sin(x (pi/2) (6 fold + 1)) with a gain that keeps folded waves near the input level.
struct Folder
{
    bool on;
    double cycles; // (6 fold + 1) / 4 cycles per unit of input
    double scale;  // 0.25 / (6 fold + 1) + 0.75

    double operator()(double x) const noexcept { return on ? fastSin(x * cycles) * scale : x; }
};

// A voice's noise in the order the textures draw it (into its noise rows) and the Pulse clicks
// (into the Pulse slot's input), one sample per step. Its state is a long chain of dependent
// steps; two voices stepped in one loop overlap their chains.
struct NoiseRun
{
    MachineVoice& v;
    MachineScratch& s;
    int lSteam, lGrind, lPulse, lSqueal, steam;
    double (&nz)[3][kMachineBatch];
    const double* sweepRow;
    double rateHz, invSr, clickCoeff, noiseGain;
    uint32_t noise;
    double pPulse, click, clickLevel;

    NoiseRun(MachineVoice& voice, const MachineSlots& at, MachineScratch& scratch, int slot) noexcept
        : v(voice), s(scratch), lSteam(at.slot[kTextureSteam]), lGrind(at.slot[kTextureGrind]),
          lPulse(at.slot[kTexturePulse]), lSqueal(at.slot[kTextureSqueal]), steam(at.steam),
          nz(scratch.noise[slot]), sweepRow(scratch.sweep[slot]), rateHz(voice.rateHz),
          invSr(1.0 / voice.sampleRate), clickCoeff(voice.clickCoeff), noiseGain(voice.noiseGain),
          noise(voice.noiseState), pPulse(voice.pulsePhase), click(voice.clickEnv), clickLevel(voice.clickAmp)
    {
    }

    // Always inlined: the two voices' chains interleave only inside one loop.
    AYTUMBO_SIMD_INLINE void step(int i) noexcept
    {
        if (lSteam >= 0)
        {
            s.steamNoise[i][steam] = noiseBipolar(xorshift32(noise)) * noiseGain;
            s.input[i][lSteam] = noiseBipolar(xorshift32(noise)) * noiseGain;
        }
        if (lGrind >= 0)
        {
            // The pitch jitter is a step size, not a level in a band: it is not scaled.
            nz[0][i] = noiseBipolar(xorshift32(noise));
            nz[1][i] = noiseBipolar(xorshift32(noise)) * noiseGain;
        }
        if (lPulse >= 0)
        {
            pPulse += sweepRow[i] * rateHz * invSr;
            if (pPulse >= 1.0)
            {
                pPulse = wrapPhase(pPulse);
                click = 1.0;
                clickLevel = 0.6 + 0.4 * std::fabs(noiseBipolar(xorshift32(noise)));
            }
            const double u = click * clickLevel;
            click *= clickCoeff;
            s.input[i][lPulse] = u;
        }
        // Squeal's breath goes through its resonant low-pass, set in Hz: scaled as Steam's noise.
        if (lSqueal >= 0) nz[2][i] = noiseBipolar(xorshift32(noise)) * noiseGain;
    }

    void finish() noexcept
    {
        v.pulsePhase = pPulse;
        v.clickEnv = click;
        v.clickAmp = clickLevel;
        v.noiseState = noise;
    }
};

// Where the envelope pass leaves the voice: the samples it plays in the step, and the clock as
// it stands after them.
struct Played
{
    int length;
    double time;
    int countdown;
};

// Envelope: the attack ramp, then the decay until it falls below -80 dB, into the level row. The
// clock runs along (its chain overlaps the envelope's); a sweep or a scan runs it again in
// sweepRows.
Played envelopePass(MachineVoice& v, double* level, int m) noexcept
{
    const double invSr = 1.0 / v.sampleRate;
    const double attackStep = v.attackStep, decayCoeff = v.decayCoeff;
    Played p{m, v.time, v.controlCountdown};
    double e = v.env, aPos = v.attackPos;
    int i = 0;
    for (; i < m && aPos < 1.0; ++i)
    {
        aPos = std::min(aPos + attackStep, 1.0);
        level[i] = aPos;
        p.countdown = (p.countdown == 0 ? 16 : p.countdown) - 1;
        p.time += invSr;
    }
    for (; i < m; ++i)
    {
        e *= decayCoeff;
        if (e < 0.0001)
        {
            p.length = i;
            break;
        }
        level[i] = e;
        p.countdown = (p.countdown == 0 ? 16 : p.countdown) - 1;
        p.time += invSr;
    }
    v.env = e;
    v.attackPos = aPos;
    return p;
}

// The filter coefficients of a voice's textures: g is shared by the three low textures; k stays
// as start set it.
struct Coefficients
{
    double gLow, aSteam, aGrind, aPulse, gSqueal, aSqueal, gWave, aWave;

    explicit Coefficients(const MachineVoice& v) noexcept
        : gLow(v.steamFilter.g), aSteam(v.steamFilter.a), aGrind(v.grindFilter1.a), aPulse(v.pulseFilter.a),
          gSqueal(v.squealFilter.g), aSqueal(v.squealFilter.a), gWave(v.waveFilter.g), aWave(v.waveFilter.a)
    {
    }

    // The played textures' coefficients into row i.
    void write(MachineScratch& s, int i, const int (&slots)[kMachineTextures]) const noexcept
    {
        const double g[kMachineTextures] = {gLow, gLow, gLow, gSqueal, gWave};
        const double a[kMachineTextures] = {aSteam, aGrind, aPulse, aSqueal, aWave};
        for (int x = 0; x < kMachineTextures; ++x)
            if (slots[x] >= 0)
            {
                s.g[i][slots[x]] = g[x];
                s.a[i][slots[x]] = a[x];
            }
    }
};

// The voice's settings the sweep retunes its filters from.
struct Tuning
{
    double sr, toneHz, kSteam, kGrind, kPulse, kSqueal, kWave;
    bool low, squeal, wave; // which filters are played

    // The coefficients at the sweep factor f.
    void retune(Coefficients& c, double f) const noexcept
    {
        const double fc = toneHz * std::sqrt(f);
        if (low)
        {
            c.gLow = machineFilterCoeff(fc, sr);
            c.aSteam = 1.0 / ((c.gLow + kSteam) * c.gLow + 1.0);
            c.aGrind = 1.0 / ((c.gLow + kGrind) * c.gLow + 1.0);
            c.aPulse = 1.0 / ((c.gLow + kPulse) * c.gLow + 1.0);
        }
        if (squeal)
        {
            c.gSqueal = machineFilterCoeff(1.5 * fc, sr);
            c.aSqueal = 1.0 / ((c.gSqueal + kSqueal) * c.gSqueal + 1.0);
        }
        if (wave)
        {
            c.gWave = machineFilterCoeff(4.0 * fc, sr);
            c.aWave = 1.0 / ((c.gWave + kWave) * c.gWave + 1.0);
        }
    }
};

// The voice's sweep, scan and filter tuning during one step: its settings, and the running clock,
// sweep factor, scan positions and filter coefficients.
struct Control
{
    const MachineVoice& v;
    double invSr;
    int slots[kMachineTextures]; // the voice's bank slot per texture, -1: not played
    bool lowTextures, scanBank, scanning;
    double scanFrom, scanSpan, bankFrom, bankSpan;
    Coefficients k;
    double t, f, sPos, bPos;
    int countdown;

    Control(const MachineVoice& voice, const MachineSlots& at) noexcept
        : v(voice), invSr(1.0 / voice.sampleRate), slots{at.slot[kTextureSteam], at.slot[kTextureGrind],
                                                         at.slot[kTexturePulse], at.slot[kTextureSqueal],
                                                         at.slot[kTextureWave]},
          lowTextures(slots[kTextureSteam] >= 0 || slots[kTextureGrind] >= 0 || slots[kTexturePulse] >= 0),
          scanBank(voice.bankCount > 0), scanFrom(voice.hit.scanFrom),
          scanSpan(double(voice.hit.scanTo) - double(voice.hit.scanFrom)), bankFrom(voice.hit.bankScanFrom),
          bankSpan(double(voice.hit.bankScanTo) - double(voice.hit.bankScanFrom)), k(voice), t(voice.time),
          f(voice.sweepFactor), sPos(voice.scanPos), bPos(voice.bankPos), countdown(voice.controlCountdown)
    {
        scanning = scanSpan != 0.0 || (scanBank && bankSpan != 0.0);
    }

    void store(MachineVoice& voice) const noexcept
    {
        voice.time = t;
        voice.sweepFactor = f;
        voice.scanPos = sPos;
        voice.bankPos = bPos;
        voice.controlCountdown = countdown;
        voice.steamFilter.g = voice.grindFilter1.g = voice.pulseFilter.g = k.gLow;
        voice.steamFilter.a = k.aSteam;
        voice.grindFilter1.a = k.aGrind;
        voice.pulseFilter.a = k.aPulse;
        voice.squealFilter.g = k.gSqueal;
        voice.squealFilter.a = k.aSqueal;
        voice.waveFilter.g = k.gWave;
        voice.waveFilter.a = k.aWave;
    }
};

// Without a sweep the factor stays 1 and the tuning gives the coefficients start set; without a
// scan the positions stay put: every row is constant, and the clock is where the envelope pass
// left it.
void steadyRows(Control& c, MachineScratch& s, int slot, const Played& played, bool coefficientRows) noexcept
{
    const int length = played.length;
    c.t = played.time;
    c.countdown = played.countdown;
    if (length > 0)
    {
        c.sPos = c.scanFrom + c.scanSpan * 1.0;
        if (c.scanBank) c.bPos = c.bankFrom + c.bankSpan * 1.0;
    }
    std::fill(s.sweep[slot], s.sweep[slot] + length, c.f);
    std::fill(s.scan[slot], s.scan[slot] + length, c.sPos);
    if (c.slots[kTextureWave] >= 0)
        std::fill(s.bankScan[slot], s.bankScan[slot] + length, c.bPos); // the wave part's
    if (!coefficientRows) return;
    const double g[kMachineTextures] = {c.k.gLow, c.k.gLow, c.k.gLow, c.k.gSqueal, c.k.gWave};
    const double a[kMachineTextures] = {c.k.aSteam, c.k.aGrind, c.k.aPulse, c.k.aSqueal, c.k.aWave};
    for (int x = 0; x < kMachineTextures; ++x)
        if (c.slots[x] >= 0)
            for (int i = 0; i < length; ++i)
            {
                s.g[i][c.slots[x]] = g[x];
                s.a[i][c.slots[x]] = a[x];
            }
}

// With a sweep or a scan: the clock, the sweep factor and the filter tuning every 16 samples of
// the voice's life (so the result does not depend on how the host splits its blocks), the scan
// positions every sample.
void sweepRows(Control& c, MachineScratch& s, int slot, int length, bool coefficientRows) noexcept
{
    const MachineVoice& v = c.v;
    const double sweep = v.hit.sweep, sweepSeconds = v.sweepSeconds, invSr = c.invSr;
    const Tuning tuning{v.sampleRate,
                        v.toneHz,
                        v.steamFilter.k,
                        v.grindFilter1.k,
                        v.pulseFilter.k,
                        v.squealFilter.k,
                        v.waveFilter.k,
                        c.lowTextures,
                        c.slots[kTextureSqueal] >= 0,
                        c.slots[kTextureWave] >= 0};
    const int(&slots)[kMachineTextures] = c.slots;
    double* const sweepRow = s.sweep[slot];
    double* const scanRow = s.scan[slot];
    double* const bankRow = s.bankScan[slot];
    Coefficients k = c.k;
    double t = c.t, f = c.f, sPos = c.sPos, bPos = c.bPos;
    int countdown = c.countdown;
    for (int i = 0; i < length; ++i)
    {
        // Without a sweep the factor stays 1 and the tuning gives the coefficients start set,
        // every time: nothing to compute.
        if (countdown == 0)
        {
            countdown = 16;
            if (sweep != 0.0)
            {
                f = std::exp2(3.0 * sweep * std::min(t / sweepSeconds, 1.0));
                tuning.retune(k, f);
            }
        }
        --countdown;

        t += invSr;
        // Without a scan the span is 0 and the position does not depend on the sweep position
        // (0 times anything in (0, 1] is 0 of the same sign), so its division is left out.
        const double sweepPos = c.scanning ? std::min(t / sweepSeconds, 1.0) : 1.0;
        sPos = c.scanFrom + c.scanSpan * sweepPos;
        if (c.scanBank) bPos = c.bankFrom + c.bankSpan * sweepPos;
        sweepRow[i] = f;
        scanRow[i] = sPos;
        if (tuning.wave) bankRow[i] = bPos;
        if (coefficientRows) k.write(s, i, slots);
    }
    c.k = k;
    c.t = t;
    c.f = f;
    c.sPos = sPos;
    c.bPos = bPos;
    c.countdown = countdown;
}

// After the end the filters run on zeros with the last coefficients.
void tailRows(const Control& c, MachineScratch& s, int slot, int steam, int length, int m,
              bool coefficientRows) noexcept
{
    for (int i = length; i < m; ++i)
    {
        s.level[slot][i] = 0.0;
        if (c.slots[kTextureSteam] >= 0) s.steamNoise[i][steam] = 0.0;
        for (int x = 0; x < kMachineTextures; ++x)
            if (c.slots[x] >= 0) s.input[i][c.slots[x]] = 0.0;
        if (coefficientRows) c.k.write(s, i, c.slots);
    }
}

// The voice's control work for m samples: envelope, sweep and filter tuning, scan positions
// (its noise and clicks follow in NoiseRun). Returns the samples the voice plays. Passes, each a
// short loop with few live values: the envelope (which finds where the voice ends), then the
// clock with the sweep, scan and filter rows, then the rows after the end.
int controlPass(MachineVoice& v, const MachineSlots& at, MachineScratch& s, int slot, int m,
                bool coefficientRows) noexcept
{
    const Played played = envelopePass(v, s.level[slot], m);
    Control c(v, at);
    if (v.hit.sweep == 0.0 && !c.scanning)
        steadyRows(c, s, slot, played, coefficientRows);
    else
        sweepRows(c, s, slot, played.length, coefficientRows);
    tailRows(c, s, slot, at.steam, played.length, m, coefficientRows);
    c.store(v);
    return played.length;
}

// The one frame the file sequence reads for the whole step, or null. The scan position only
// moves one way through a note, so equal first and last positions mean it stays put.
const float* fixedFrame(const WaveSources& src, WaveSources::Cursor& at, const double* scan,
                        int length) noexcept
{
    if (src.fileCount <= 0 || length <= 0 || scan[0] != scan[length - 1]) return nullptr;
    src.locate(at, scan[0], 0.0);
    return at.file.b == nullptr ? at.file.a : nullptr;
}

void grindInput(MachineVoice& v, const WaveSources& src, int lane, MachineScratch& s, int slot,
                int length) noexcept
{
    const double invSr = 1.0 / v.sampleRate, rateHz = v.rateHz;
    const double(&nz)[3][kMachineBatch] = s.noise[slot];
    const double* const sweep = s.sweep[slot];
    const double* const scan = s.scan[slot];
    double phase = v.grindPhase;
    WaveSources::Cursor at;
    if (const float* frame = fixedFrame(src, at, scan, length))
    {
        for (int i = 0; i < length; ++i)
        {
            phase = wrapPhaseLazy(phase + (0.35 * nz[0][i] + 1.0) * sweep[i] * rateHz * invSr);
            s.input[i][lane] = nz[1][i] * std::fabs(double(frameReadLazy(frame, phase)));
        }
        v.grindPhase = phase;
        return;
    }
    for (int i = 0; i < length; ++i)
    {
        phase = wrapPhaseLazy(phase + (0.35 * nz[0][i] + 1.0) * sweep[i] * rateHz * invSr);
        src.locate(at, scan[i], 0.0);
        s.input[i][lane] = nz[1][i] * std::fabs(src.fileRead(at, phase));
    }
    v.grindPhase = phase;
}

void squealInput(MachineVoice& v, const WaveSources& src, const Folder& fold, int lane, MachineScratch& s,
                 int slot, int length) noexcept
{
    const double invSr = 1.0 / v.sampleRate;
    const double lfoStep = 6.0 * invSr;
    const double hz = 4.0 * double(v.hit.hz);
    const double(&nz)[3][kMachineBatch] = s.noise[slot];
    const double* const sweep = s.sweep[slot];
    const double* const scan = s.scan[slot];
    double lfo = v.squealLfo, phase = v.squealPhase;
    WaveSources::Cursor at;
    if (const float* frame = fixedFrame(src, at, scan, length))
    {
        for (int i = 0; i < length; ++i)
        {
            lfo = wrapPhaseLazy(lfo + lfoStep);
            const double vib = fastSinWrapped(lfo);
            phase = wrapPhaseLazy(phase + (0.02 * vib + 1.0) * hz * sweep[i] * invSr);
            s.input[i][lane] = fold(double(frameReadLazy(frame, phase))) + 0.05 * nz[2][i];
        }
        v.squealLfo = lfo;
        v.squealPhase = phase;
        return;
    }
    for (int i = 0; i < length; ++i)
    {
        lfo = wrapPhaseLazy(lfo + lfoStep);
        const double vib = fastSinWrapped(lfo); // the wrap leaves lfo in 0..1
        phase = wrapPhaseLazy(phase + (0.02 * vib + 1.0) * hz * sweep[i] * invSr);
        src.locate(at, scan[i], 0.0);
        s.input[i][lane] = fold(src.fileRead(at, phase)) + 0.05 * nz[2][i];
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
    const bool spreading = spread > 0.001;
    const double spreadNorm = 1.0 / (1.2 * spread + 1.0);
    const double detune = v.spreadDetune;
    const double* const sweep = s.sweep[slot];
    const double* const scan = s.scan[slot];
    const double* const bankScan = s.bankScan[slot];
    double phase = v.wavePhase, pA = v.spreadPhaseA, pB = v.spreadPhaseB;
    WaveSources::Cursor at;
    for (int i = 0; i < length; ++i)
    {
        const double inc = hz * sweep[i] * invSr;
        phase = wrapPhaseLazy(phase + inc);
        src.locate(at, scan[i], bankScan[i]);
        double w = src.waveRead(at, phase);
        if (spreading)
        {
            pB = wrapPhaseLazy(pB + inc / detune);
            pA = wrapPhaseLazy(pA + inc * detune);
            w = (w + spread * (src.waveRead(at, pB) + src.waveRead(at, pA))) * spreadNorm;
        }
        s.input[i][lane] = fold(w);
    }
    v.wavePhase = phase;
    v.spreadPhaseA = pA;
    v.spreadPhaseB = pB;
}
} // namespace

void machineVoiceInputs(MachineVoice* const* voice, const MachineSlots* at, MachineScratch& s, int slot,
                        int count, int m, bool coefficientRows, int* length) noexcept
{
    for (int k = 0; k < count; ++k)
        length[k] = controlPass(*voice[k], at[k], s, slot + k, m, coefficientRows);
    if (count == 2)
    {
        NoiseRun a(*voice[0], at[0], s, slot), b(*voice[1], at[1], s, slot + 1);
        const int both = std::min(length[0], length[1]);
        for (int i = 0; i < both; ++i)
        {
            a.step(i);
            b.step(i);
        }
        for (int i = both; i < length[0]; ++i) a.step(i);
        for (int i = both; i < length[1]; ++i) b.step(i);
        a.finish();
        b.finish();
    }
    else
    {
        NoiseRun a(*voice[0], at[0], s, slot);
        for (int i = 0; i < length[0]; ++i) a.step(i);
        a.finish();
    }
    for (int k = 0; k < count; ++k)
    {
        MachineVoice& v = *voice[k];
        const MachineHit& hit = v.hit;
        const Folder fold{hit.fold > 0.0f, (6.0 * hit.fold + 1.0) / 4.0,
                          0.25 / (6.0 * hit.fold + 1.0) + 0.75};
        const WaveSources src{hit.fileFrames,
                              hit.fileFrameCount,
                              hit.bank,
                              hit.bankFrames,
                              v.bankFamily,
                              v.bankWeight,
                              v.bankCount,
                              v.texWeight[kMachineFromFile],
                              at[k].slot[kTextureWave] >= 0 ? 1.0 / v.waveNorm : 0.0};
        const int* lane = at[k].slot;
        if (lane[kTextureGrind] >= 0) grindInput(v, src, lane[kTextureGrind], s, slot + k, length[k]);
        if (lane[kTextureSqueal] >= 0)
            squealInput(v, src, fold, lane[kTextureSqueal], s, slot + k, length[k]);
        if (lane[kTextureWave] >= 0) waveInput(v, src, fold, lane[kTextureWave], s, slot + k, length[k]);
    }
}

} // namespace aytumbo
