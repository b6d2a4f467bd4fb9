#include "engine/snare/SnareVoices.h"

#include "engine/dsp/Dsp.h"

#include <algorithm>
#include <cmath>

namespace aytumbo
{

namespace
{
// Inharmonic ratios of a struck membrane's lowest modes, and their levels.
constexpr double kPartialRatio[3] = {1.0, 1.59, 2.14};
constexpr double kPartialLevel[3] = {1.0, 0.55, 0.3};
constexpr double kPunchSeconds = 0.025;  // time constant of the pitch drop
constexpr double kClickSeconds = 0.0006; // the 0.25 step at the very start of the snap
constexpr double kStopLevel = 0.0001;    // -80 dB
constexpr double kMinRunSeconds = 0.05;

// The running values of a group of voices during one render call: voices voice[0..count-1] (all
// active, count <= 2 G) in the 2 G slots of G vectors; slots from count on stay idle: all zero,
// never sounding. Held in locals of renderGroup so the hot loops keep them in registers; written
// back to the voices at the end.
template <int G>
struct SlotVectors
{
    static constexpr int kSlots = 2 * G;
    Double2 ph[3][G] = {}, env[3][G] = {}, coeff[3][G] = {}, inc[3][G] = {};
    Double2 t[G] = {}, drop[G] = {}, invSr[G] = {};
    Double2 wEnv[G] = {}, wCoeff[G] = {}, sEnv[G] = {}, sCoeff[G] = {}, cEnv[G] = {}, cCoeff[G] = {};
    Double2 hpY[G] = {}, hpX[G] = {}, hpC[G] = {}, lp1[G] = {}, lp2[G] = {}, lpC[G] = {};
    Double2 s1[G] = {}, s2[G] = {}, g[G] = {}, gk[G] = {}, a[G] = {};
    Double2 buzz[G] = {}, wires[G] = {}, body[G] = {}, snapLevel[G] = {}, gain[G] = {};
    Double2 driveFactor[G] = {}, driveNorm[G] = {}, noiseGain[G] = {};
    Int64x2 driven[G] = {}; // slots whose hit has drive
    Uint4 noise;
    // Phase steps inc * drop: the same product every sample until the drop moves.
    Double2 step[3][G];
};

// The group's values taken slot by slot (at varying indices), kept apart from the vectors.
template <int G>
struct Slots
{
    static constexpr int kSlots = 2 * G;
    double punch[kSlots] = {};
    int played[kSlots] = {};
    const float* wave[kSlots] = {};
    bool alive[kSlots] = {};
    uint32_t noiseInit[4] = {};
    bool anyWave = false, anyDrive = false;
    // The pitch drop moves slowly enough to be updated every 16 samples. The grid counts from each
    // voice's start, so how the block is cut (other notes split it) changes nothing. dueSlots[r]:
    // the slots whose update falls on the samples i with i % 16 == r.
    unsigned dueSlots[16] = {};
};

// The block runs in chunks of three passes, so that the main pass calls no library function (a
// call would push the voices' state out of the registers): the drop pass steps the time alone and
// takes the pitch drops (exp, exp2) where they fall due (and, for kPlain, the click step from the
// time, so that the signal pass steps no time of its own: the drop pass's sums are the same), the
// signal pass renders each voice's signal before the drive, the drive and output passes drive it
// (tanh), scale it and add the slots into the output. Every value is the same as in one
// sample-by-sample loop; a slot that stops in the signal pass takes no tanh and adds nothing from
// the sample after its stop on.
constexpr int kSpan = 64;

// The per-sample values of one chunk, passed from pass to pass.
template <int G, bool kPlain>
struct Chunk
{
    int first, m;
    Double2 dropAt[kSpan][G];
    Double2 clickAt[kPlain ? kSpan : 1][G];
    Double2 preDrive[kSpan][G];
    Double2 tDrop[G];
    // liveEnd[l]: the samples of this chunk that slot l sounds in (a stopped slot stays stopped).
    Int4 liveEnd;
    Double2 tStart[G], wStart[G], eStart[G];
};

template <int G>
inline void loadGroup(SlotVectors<G>& V, Slots<G>& S, SnareVoice* const* voice, int count) noexcept
{
    for (int l = 0; l < count; ++l)
    {
        SnareVoice& v = *voice[l];
        if (v.constantsRate != v.sampleRate) v.computeConstants();
        const SnareHit& h = v.hit;
        const double sr = v.sampleRate, inv = 1.0 / sr;
        setSlot(V.invSr, l, inv);
        const double inc0 = double(h.hz) * inv;
        setSlot(V.t, l, v.time);
        setSlot(V.drop, l, v.pitch);
        for (int j = 0; j < 3; ++j)
        {
            setSlot(V.inc[j], l, inc0 * kPartialRatio[j]);
            setSlot(V.ph[j], l, v.phase[j]);
            setSlot(V.env[j], l, v.partEnv[j]);
            setSlot(V.coeff[j], l, v.partCoeff[j]);
        }
        setSlot(V.wEnv, l, v.wireEnv);
        setSlot(V.wCoeff, l, v.wireCoeff);
        setSlot(V.sEnv, l, v.snapEnv);
        setSlot(V.sCoeff, l, v.snapCoeff);
        setSlot(V.cEnv, l, v.clickEnv);
        setSlot(V.cCoeff, l, v.clickCoeff);
        setSlot(V.hpY, l, v.noiseHp.y);
        setSlot(V.hpX, l, v.noiseHp.xPrev);
        setSlot(V.hpC, l, v.hpCoeff);
        setSlot(V.lp1, l, v.lp1.y);
        setSlot(V.lp2, l, v.lp2.y);
        setSlot(V.lpC, l, v.lpCoeff);
        setSlot(V.s1, l, v.snapFilter.s1);
        setSlot(V.s2, l, v.snapFilter.s2);
        setSlot(V.g, l, v.snapFilter.g);
        setSlot(V.gk, l, v.snapFilter.g + v.snapFilter.k);
        setSlot(V.a, l, v.snapFilter.a);
        const double buzzOf = double(h.buzz);
        setSlot(V.buzz, l, buzzOf);
        setSlot(V.wires, l, double(h.wires) * 3.2 / (0.6 * buzzOf + 1.0));
        setSlot(V.body, l, double(h.body) * 0.9);
        setSlot(V.snapLevel, l, double(h.snap));
        setSlot(V.gain, l, double(h.level) * double(v.velocity));
        setSlot(V.driveFactor, l, v.driveFactor);
        setSlot(V.driveNorm, l, v.driveNorm);
        setSlot(V.noiseGain, l, v.noiseGain);
        if (double(h.drive) > 0.0)
        {
            V.driven[l >> 1].set(l & 1, -1);
            S.anyDrive = true;
        }
        S.punch[l] = double(h.punch);
        S.played[l] = v.samplesPlayed;
        S.wave[l] = h.wave;
        S.anyWave = S.anyWave || h.wave != nullptr;
        S.alive[l] = true;
        S.noiseInit[l] = v.noiseState;
    }
    V.noise = loadUint4(S.noiseInit);

    for (int l = 0; l < count; ++l) S.dueSlots[(16 - (S.played[l] & 15)) & 15] |= 1u << l;
    for (int j = 0; j < 3; ++j)
        for (int q = 0; q < G; ++q) V.step[j][q] = V.inc[j][q] * V.drop[q];
}

// Steps the time alone and takes the pitch drops where they fall due (and, for kPlain, the click
// step), then marks where the chunk starts for the stop search.
template <int G, bool kPlain>
inline void dropPass(SlotVectors<G>& V, Slots<G>& S, Chunk<G, kPlain>& c) noexcept
{
    const int first = c.first, m = c.m;
    for (int q = 0; q < G; ++q) c.tDrop[q] = V.t[q];
    for (int s = 0; s < m; ++s)
    {
        if (const unsigned due = S.dueSlots[(first + s) & 15]; due != 0)
            for (int q = 0; q < G; ++q)
                for (int h = 0; h < 2; ++h)
                    if ((due >> (2 * q + h)) & S.alive[2 * q + h] & 1u)
                    {
                        const double e = std::exp(-c.tDrop[q][h] / kPunchSeconds);
                        V.drop[q].set(h, std::exp2(S.punch[2 * q + h] * e));
                    }
        for (int q = 0; q < G; ++q)
        {
            c.dropAt[s][q] = V.drop[q];
            if (kPlain) c.clickAt[s][q] = select(c.tDrop[q] < kClickSeconds, Double2(0.25), Double2{});
            c.tDrop[q] += V.invSr[q];
        }
    }

    for (int l = 0; l < 4; ++l) c.liveEnd.set(l, l < SlotVectors<G>::kSlots && S.alive[l] ? m : 0);
    for (int q = 0; q < G; ++q)
    {
        c.tStart[q] = V.t[q];
        c.wStart[q] = V.wEnv[q];
        c.eStart[q] = V.env[0][q];
    }
}

// One sample's partials: the phases stepped and wrapped, and their sines (or wave frames).
template <int G, bool kPlain>
inline void phasePass(SlotVectors<G>& V, Slots<G>& S, const Chunk<G, kPlain>& c, unsigned due, int s,
                      bool anyWave, Double2 (&partial)[3][G]) noexcept
{
    // Slots are taken by constant indices inside the sample loop, so that the vectors can stay in
    // registers.
    if (due != 0)
        for (int j = 0; j < 3; ++j)
            for (int q = 0; q < G; ++q) V.step[j][q] = V.inc[j][q] * c.dropAt[s][q];

    for (int j = 0; j < 3; ++j)
        for (int q = 0; q < G; ++q)
        {
            const Double2 p = V.ph[j][q] + V.step[j][q];
            // Inside 0..1, p - floor p is p: the floor is taken only when a slot passes 1, which
            // keeps it off the phase's chain of dependent steps.
            if (kPlain)
                V.ph[j][q] = all(p < 1.0) ? p : p - floorNonNegative2(p);
            else
                V.ph[j][q] = wrapPhase2(p);
            partial[j][q] = kPlain ? fastSinWrapped2(V.ph[j][q]) : fastSin2(V.ph[j][q]);
        }
    if (anyWave)
        for (int q = 0; q < G; ++q)
            for (int h = 0; h < 2; ++h)
                if (const float* frame = S.wave[2 * q + h]; frame != nullptr)
                    for (int j = 0; j < 3; ++j) partial[j][q].set(h, double(frameRead(frame, V.ph[j][q][h])));
}

// One sample of vector q before the drive: partials, wire noise and the snap band-pass.
template <int G, bool kPlain>
inline void voicePass(SlotVectors<G>& V, Chunk<G, kPlain>& c, int s, int q, const Double2 (&partial)[3][G],
                      const Uint4& noiseA, const Uint4& noiseB) noexcept
{
    Double2 sum = Double2{};
    for (int j = 0; j < 3; ++j)
    {
        sum += kPartialLevel[j] * V.env[j][q] * partial[j][q];
        V.env[j][q] *= V.coeff[j][q];
    }

    const Double2 na = noiseBipolar2(noiseA, q) * V.noiseGain[q];
    const Double2 nb = noiseBipolar2(noiseB, q) * V.noiseGain[q];
    V.hpY[q] = (na + V.hpY[q] - V.hpX[q]) * V.hpC[q];
    V.hpX[q] = na;
    V.lp1[q] += (V.hpY[q] - V.lp1[q]) * V.lpC[q];
    V.lp2[q] += (V.lp1[q] - V.lp2[q]) * V.lpC[q];
    const Double2 filtered = V.lp2[q];

    const Double2 envMix = 0.55 * V.sEnv[q] + 0.45 * V.wEnv[q];
    V.sEnv[q] *= V.sCoeff[q];
    V.wEnv[q] *= V.wCoeff[q];

    // The snap band-pass (Svf::tick, band output).
    const Double2 x = nb * V.cEnv[q];
    const Double2 hp = (x - V.gk[q] * V.s1[q] - V.s2[q]) * V.a[q];
    const Double2 bp = V.s1[q] + V.g[q] * hp;
    const Double2 lp = V.s2[q] + V.g[q] * bp;
    V.s1[q] = bp + V.g[q] * hp;
    V.s2[q] = lp + V.g[q] * bp;
    V.cEnv[q] *= V.cCoeff[q];

    const Double2 click = kPlain ? c.clickAt[s][q] : select(V.t[q] < kClickSeconds, Double2(0.25), Double2{});
    c.preDrive[s][q] = 0.42 * (V.wires[q] * (abs2(sum) * 3.0 * V.buzz[q] + 1.0) * envMix * filtered +
                               V.body[q] * sum + (1.1 * bp + click) * V.snapLevel[q]);
}

// The general case's stop check after sample s: steps the time, stops the slots that meet the stop
// condition. False when no slot sounds on.
template <int G, bool kPlain>
inline bool stopPass(SlotVectors<G>& V, Slots<G>& S, Chunk<G, kPlain>& c, int s, bool& anyAlive) noexcept
{
    for (int q = 0; q < G; ++q) V.t[q] += V.invSr[q];
    Int64x2 stop[G];
    bool anyStop = false;
    for (int q = 0; q < G; ++q)
    {
        stop[q] = (V.t[q] > kMinRunSeconds) & (V.wEnv[q] < kStopLevel) & (V.env[0][q] < kStopLevel);
        anyStop = anyStop || any(stop[q]);
    }
    if (!anyStop) return true;
    anyAlive = false;
    for (int q = 0; q < G; ++q)
        for (int h = 0; h < 2; ++h)
        {
            const int l = 2 * q + h;
            if (S.alive[l] && stop[q][h] != 0)
            {
                S.alive[l] = false;
                c.liveEnd.set(l, s + 1);
            }
            anyAlive = anyAlive || S.alive[l];
        }
    return anyAlive;
}

// Renders the chunk's signal before the drive; returns the sample it ended on (m when it ran
// through).
template <int G, bool kPlain, bool kWave>
inline int signalPass(SlotVectors<G>& V, Slots<G>& S, Chunk<G, kPlain>& c, bool& anyAlive) noexcept
{
    const int first = c.first, m = c.m;
    Uint4 noise = V.noise; // a local, so that it stays in a register
    int s = 0;
    for (; s < m; ++s)
    {
        Double2 partial[3][G];
        phasePass(V, S, c, S.dueSlots[(first + s) & 15], s, kWave, partial);

        xorshift32x4(noise);
        const Uint4 noiseA = noise;
        xorshift32x4(noise);
        const Uint4 noiseB = noise;

        for (int q = 0; q < G; ++q) voicePass(V, c, s, q, partial, noiseA, noiseB);

        if (!kPlain && !stopPass(V, S, c, s, anyAlive)) break;
    }
    V.noise = noise;
    return s;
}

// kPlain: the stop condition only ever turns on (time grows, the envelopes shrink), so a slot that
// does not meet it at the chunk's end met it nowhere in the chunk; one that does has its time and
// envelopes stepped again from the chunk's start, the same products and sums, to find the sample it
// stopped after. Returns the sample the chunk ended on.
template <int G, bool kPlain>
inline int plainStopPass(SlotVectors<G>& V, Slots<G>& S, Chunk<G, kPlain>& c, int s, bool& anyAlive) noexcept
{
    const int m = c.m;
    for (int q = 0; q < G; ++q) V.t[q] = c.tDrop[q];
    for (int q = 0; q < G; ++q)
        for (int h = 0; h < 2; ++h)
        {
            const int l = 2 * q + h;
            if (!S.alive[l] ||
                !(V.t[q][h] > kMinRunSeconds && V.wEnv[q][h] < kStopLevel && V.env[0][q][h] < kStopLevel))
                continue;
            double tl = c.tStart[q][h], w = c.wStart[q][h], e = c.eStart[q][h];
            const double dt = V.invSr[q][h], wc = V.wCoeff[q][h], ec = V.coeff[0][q][h];
            int r = 0;
            for (;; ++r)
            {
                e *= ec;
                w *= wc;
                tl += dt;
                if ((tl > kMinRunSeconds && w < kStopLevel && e < kStopLevel) || r == m - 1) break;
            }
            S.alive[l] = false;
            c.liveEnd.set(l, r + 1);
        }
    anyAlive = false;
    int last = 0;
    for (int l = 0; l < SlotVectors<G>::kSlots; ++l)
    {
        anyAlive = anyAlive || S.alive[l];
        last = std::max(last, c.liveEnd[l]);
    }
    // With every slot stopped, the block ends after the last one's final sample.
    if (!anyAlive) s = last - 1;
    return s;
}

// Drives the driven slots' samples (tanh) up to each slot's stop.
template <int G, bool kPlain>
inline void drivePass(const SlotVectors<G>& V, Chunk<G, kPlain>& c, int outN) noexcept
{
    for (int r = 0; r < outN; ++r)
        for (int q = 0; q < G; ++q)
            c.preDrive[r][q] = select(V.driven[q], c.preDrive[r][q] * V.driveFactor[q], c.preDrive[r][q]);
    for (int q = 0; q < G; ++q)
        for (int h = 0; h < 2; ++h)
            if (V.driven[q][h] != 0)
                for (int r = 0; r < c.liveEnd[2 * q + h]; ++r)
                    c.preDrive[r][q].set(h, std::tanh(c.preDrive[r][q][h]));
}

// Scales the chunk's samples and adds the sounding slots into the output.
template <int G, bool kPlain>
inline void outputPass(const SlotVectors<G>& V, const Slots<G>& S, const Chunk<G, kPlain>& c, float* out,
                       int outN) noexcept
{
    // Output slots of silent (or idle) voices: +0 (0 - 0 is +0, not -0), which leaves any sum
    // unchanged but for the sign of a zero sum.
    const Float4 negZero = Float4{} - 0.0f;
    float* const dst = out + c.first;
    for (int r = 0; r < outN; ++r)
    {
        Double2 y[2] = {};
        for (int q = 0; q < G; ++q)
        {
            const Double2 p = c.preDrive[r][q];
            const Double2 d = S.anyDrive ? select(V.driven[q], p * V.driveNorm[q], p) : p;
            y[q] = d * V.gain[q];
        }
        // The slots rounded to float as one vector (slots from kSlots on are masked below).
        const Float4 sample = select(Int4(r) < c.liveEnd, toFloat(y[0], y[1]), negZero);
        float acc = dst[r];
        for (int l = 0; l < SlotVectors<G>::kSlots; ++l) acc += sample[l];
        dst[r] = acc;
    }
}

// Writes the running values back to the voices after `done` samples; stopped voices are reset.
template <int G>
inline void storeGroup(SlotVectors<G>& V, Slots<G>& S, SnareVoice* const* voice, int count, int done) noexcept
{
    for (int l = 0; l < count; ++l) S.played[l] += done;

    uint32_t noiseOut[4];
    storeUint4(noiseOut, V.noise);
    for (int l = 0; l < count; ++l)
    {
        SnareVoice& v = *voice[l];
        if (!S.alive[l])
        {
            v.reset();
            continue;
        }
        v.time = getSlot(V.t, l);
        v.pitch = getSlot(V.drop, l);
        v.samplesPlayed = S.played[l];
        for (int j = 0; j < 3; ++j)
        {
            v.phase[j] = getSlot(V.ph[j], l);
            v.partEnv[j] = getSlot(V.env[j], l);
        }
        v.wireEnv = getSlot(V.wEnv, l);
        v.snapEnv = getSlot(V.sEnv, l);
        v.clickEnv = getSlot(V.cEnv, l);
        v.noiseHp.y = getSlot(V.hpY, l);
        v.noiseHp.xPrev = getSlot(V.hpX, l);
        v.lp1.y = getSlot(V.lp1, l);
        v.lp2.y = getSlot(V.lp2, l);
        v.snapFilter.s1 = getSlot(V.s1, l);
        v.snapFilter.s2 = getSlot(V.s2, l);
        v.noiseState = noiseOut[l];
    }
}

// kPlain (the usual case, see plainVoice): every phase increment is known to be finite, not
// negative and far below 2^52 for the whole block, so the phases wrap with floorNonNegative2 and
// stay in 0..1 for fastSinWrapped2, which give the same bits as the general forms there; and the
// time only grows and the envelopes only shrink, so the stop condition, once met, stays met and is
// looked for once per chunk instead of every sample.
template <int G, bool kPlain>
void renderGroup(SnareVoice* const* voice, int count, float* out, int n) noexcept
{
    SlotVectors<G> V;
    Slots<G> S;
    loadGroup(V, S, voice, count);
    Chunk<G, kPlain> c;
    int i = 0;
    bool anyAlive = true;
    while (i < n && anyAlive)
    {
        const int first = i, m = std::min(kSpan, n - first);
        c.first = first;
        c.m = m;
        dropPass(V, S, c);
        // Two forms of the sample loop, with and without wave frames, so the usual one keeps the
        // phases in registers.
        int s = S.anyWave ? signalPass<G, kPlain, true>(V, S, c, anyAlive)
                          : signalPass<G, kPlain, false>(V, S, c, anyAlive);
        if (kPlain) s = plainStopPass(V, S, c, s, anyAlive);
        const int outN = s < m ? s + 1 : m;
        if (S.anyDrive) drivePass(V, c, outN);
        outputPass(V, S, c, out, outN);
        i = first + s;
    }
    storeGroup(V, S, voice, count, i);
}
// True when the phase increments of `voice` keep its phase sums finite, not negative and far below
// 2^52 for a whole block (hit.hz is at most 100000 after start and the pitch drop at most 2), and
// its time steps are not negative and its stop envelopes not negative with multipliers in 0..1, so
// that the time never falls and the envelopes never rise.
bool plainVoice(const SnareVoice& v) noexcept
{
    const double inc = double(v.hit.hz) / v.sampleRate * 2.14;
    return inc >= 0.0 && inc < 1.0e9 && v.hit.punch >= 0.0f && v.hit.punch <= 1.0f && v.pitch >= 0.0 &&
           v.pitch <= 2.0 && v.time >= 0.0 && v.phase[0] >= 0.0 && v.phase[1] >= 0.0 && v.phase[2] >= 0.0 &&
           v.phase[0] <= 1.0 && v.phase[1] <= 1.0 && v.phase[2] <= 1.0 && v.sampleRate > 0.0 &&
           v.wireEnv >= 0.0 && v.wireCoeff >= 0.0 && v.wireCoeff <= 1.0 && v.partEnv[0] >= 0.0 &&
           v.partCoeff[0] >= 0.0 && v.partCoeff[0] <= 1.0;
}

void renderGroup(SnareVoice* const* group, int k, float* out, int n) noexcept
{
    bool plain = true;
    for (int l = 0; l < k; ++l) plain = plain && plainVoice(*group[l]);
    if (k > 2)
        plain ? renderGroup<2, true>(group, k, out, n) : renderGroup<2, false>(group, k, out, n);
    else
        plain ? renderGroup<1, true>(group, k, out, n) : renderGroup<1, false>(group, k, out, n);
}
} // namespace

void renderSnareVoices(SnareVoice* const* voices, int count, float* out, int n) noexcept
{
    if (voices == nullptr || out == nullptr || n <= 0) return;
    SnareVoice* group[4];
    int k = 0;
    for (int v = 0; v < count; ++v)
    {
        if (voices[v] == nullptr || !voices[v]->active) continue;
        group[k++] = voices[v];
        if (k == 4)
        {
            renderGroup(group, 4, out, n);
            k = 0;
        }
    }
    if (k > 0) renderGroup(group, k, out, n);
}

} // namespace aytumbo
