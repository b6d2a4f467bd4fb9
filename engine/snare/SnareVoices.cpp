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

// Voices voice[0..count-1] (all active, count <= 2 G) in the 2 G slots of G vectors; slots from
// count on stay idle: all zero, never sounding. kPlain (the usual case, see plainVoice): every
// phase increment is known to be finite, not negative and far below 2^52 for the whole block, so
// the phases wrap with floorNonNegative2 and stay in 0..1 for fastSinWrapped2, which give the same
// bits as the general forms there; and the time only grows and the envelopes only shrink, so the
// stop condition, once met, stays met and is looked for once per chunk instead of every sample.
template <int G, bool kPlain>
void renderGroup(SnareVoice* const* voice, int count, float* out, int n) noexcept
{
    constexpr int kSlots = 2 * G;
    Double2 ph[3][G] = {}, env[3][G] = {}, coeff[3][G] = {}, inc[3][G] = {};
    Double2 t[G] = {}, drop[G] = {}, invSr[G] = {};
    Double2 wEnv[G] = {}, wCoeff[G] = {}, sEnv[G] = {}, sCoeff[G] = {}, cEnv[G] = {}, cCoeff[G] = {};
    Double2 hpY[G] = {}, hpX[G] = {}, hpC[G] = {}, lp1[G] = {}, lp2[G] = {}, lpC[G] = {};
    Double2 s1[G] = {}, s2[G] = {}, g[G] = {}, gk[G] = {}, a[G] = {};
    Double2 buzz[G] = {}, wires[G] = {}, body[G] = {}, snapLevel[G] = {}, gain[G] = {};
    Double2 driveFactor[G] = {}, driveNorm[G] = {};
    Int64x2 driven[G] = {}; // slots whose hit has drive
    double punch[kSlots] = {};
    int played[kSlots] = {};
    const float* wave[kSlots] = {};
    bool alive[kSlots] = {};
    uint32_t noiseInit[4] = {};
    bool anyWave = false, anyDrive = false;

    for (int l = 0; l < count; ++l)
    {
        SnareVoice& v = *voice[l];
        if (v.constantsRate != v.sampleRate) v.computeConstants();
        const SnareHit& h = v.hit;
        const double sr = v.sampleRate, inv = 1.0 / sr;
        setSlot(invSr, l, inv);
        const double inc0 = double(h.hz) * inv;
        setSlot(t, l, v.time);
        setSlot(drop, l, v.pitch);
        for (int j = 0; j < 3; ++j)
        {
            setSlot(inc[j], l, inc0 * kPartialRatio[j]);
            setSlot(ph[j], l, v.phase[j]);
            setSlot(env[j], l, v.partEnv[j]);
            setSlot(coeff[j], l, v.partCoeff[j]);
        }
        setSlot(wEnv, l, v.wireEnv);
        setSlot(wCoeff, l, v.wireCoeff);
        setSlot(sEnv, l, v.snapEnv);
        setSlot(sCoeff, l, v.snapCoeff);
        setSlot(cEnv, l, v.clickEnv);
        setSlot(cCoeff, l, v.clickCoeff);
        setSlot(hpY, l, v.noiseHp.y);
        setSlot(hpX, l, v.noiseHp.xPrev);
        setSlot(hpC, l, v.hpCoeff);
        setSlot(lp1, l, v.lp1.y);
        setSlot(lp2, l, v.lp2.y);
        setSlot(lpC, l, v.lpCoeff);
        setSlot(s1, l, v.snapFilter.s1);
        setSlot(s2, l, v.snapFilter.s2);
        setSlot(g, l, v.snapFilter.g);
        setSlot(gk, l, v.snapFilter.g + v.snapFilter.k);
        setSlot(a, l, v.snapFilter.a);
        const double buzzOf = double(h.buzz);
        setSlot(buzz, l, buzzOf);
        setSlot(wires, l, double(h.wires) * 3.2 / (0.6 * buzzOf + 1.0));
        setSlot(body, l, double(h.body) * 0.9);
        setSlot(snapLevel, l, double(h.snap));
        setSlot(gain, l, double(h.level) * double(v.velocity));
        setSlot(driveFactor, l, v.driveFactor);
        setSlot(driveNorm, l, v.driveNorm);
        if (double(h.drive) > 0.0)
        {
            driven[l >> 1].set(l & 1, -1);
            anyDrive = true;
        }
        punch[l] = double(h.punch);
        played[l] = v.samplesPlayed;
        wave[l] = h.wave;
        anyWave = anyWave || h.wave != nullptr;
        alive[l] = true;
        noiseInit[l] = v.noiseState;
    }
    Uint4 noise = loadUint4(noiseInit);

    // Output slots of silent (or idle) voices: +0 (0 - 0 is +0, not -0), which leaves any sum
    // unchanged but for the sign of a zero sum.
    const Float4 negZero = Float4{} - 0.0f;

    // The pitch drop moves slowly enough to be updated every 16 samples. The grid counts from each
    // voice's start, so how the block is cut (other notes split it) changes nothing. dueSlots[r]:
    // the slots whose update falls on the samples i with i % 16 == r.
    unsigned dueSlots[16] = {};
    for (int l = 0; l < count; ++l) dueSlots[(16 - (played[l] & 15)) & 15] |= 1u << l;

    // Phase steps inc * drop: the same product every sample until the drop moves.
    Double2 step[3][G];
    for (int j = 0; j < 3; ++j)
        for (int q = 0; q < G; ++q) step[j][q] = inc[j][q] * drop[q];

    // The block runs in chunks of three passes, so that the main pass calls no library function
    // (a call would push the voices' state out of the registers): pass 1 steps the time alone and
    // takes the pitch drops (exp, exp2) where they fall due (and, for kPlain, the click step from the
    // time, so that pass 2 steps no time of its own: pass 1's sums are the same), pass 2 renders
    // each voice's signal before the drive, pass 3 drives it (tanh), scales it and adds the slots
    // into the output. Every value is the same as in one sample-by-sample loop; a slot that stops in
    // pass 2 takes no tanh and adds nothing from the sample after its stop on.
    constexpr int kSpan = 64;
    Double2 dropAt[kSpan][G];
    Double2 clickAt[kPlain ? kSpan : 1][G];
    Double2 preDrive[kSpan][G];
    int i = 0;
    bool anyAlive = true;
    while (i < n && anyAlive)
    {
        const int first = i, m = std::min(kSpan, n - first);

        Double2 tDrop[G];
        for (int q = 0; q < G; ++q) tDrop[q] = t[q];
        for (int s = 0; s < m; ++s)
        {
            if (const unsigned due = dueSlots[(first + s) & 15]; due != 0)
                for (int q = 0; q < G; ++q)
                    for (int h = 0; h < 2; ++h)
                        if ((due >> (2 * q + h)) & alive[2 * q + h] & 1u)
                            drop[q].set(h, std::exp2(punch[2 * q + h] * std::exp(-tDrop[q][h] / kPunchSeconds)));
            for (int q = 0; q < G; ++q)
            {
                dropAt[s][q] = drop[q];
                if (kPlain) clickAt[s][q] = select(tDrop[q] < kClickSeconds, Double2(0.25), Double2{});
                tDrop[q] += invSr[q];
            }
        }

        // liveEnd[l]: the samples of this chunk that slot l sounds in (a stopped slot stays stopped).
        Int4 liveEnd{};
        for (int l = 0; l < 4; ++l) liveEnd.set(l, l < kSlots && alive[l] ? m : 0);
        Double2 tStart[G], wStart[G], eStart[G];
        for (int q = 0; q < G; ++q)
        {
            tStart[q] = t[q];
            wStart[q] = wEnv[q];
            eStart[q] = env[0][q];
        }
        int s = 0;
        for (; s < m; ++s)
        {
            // Slots are taken by constant indices inside the sample loop, so that the vectors can
            // stay in registers.
            if (dueSlots[(first + s) & 15] != 0)
                for (int j = 0; j < 3; ++j)
                    for (int q = 0; q < G; ++q) step[j][q] = inc[j][q] * dropAt[s][q];

            Double2 partial[3][G];
            for (int j = 0; j < 3; ++j)
                for (int q = 0; q < G; ++q)
                {
                    const Double2 p = ph[j][q] + step[j][q];
                    // Inside 0..1, p - floor p is p: the floor is taken only when a slot passes 1,
                    // which keeps it off the phase's chain of dependent steps.
                    if (kPlain)
                        ph[j][q] = all(p < 1.0) ? p : p - floorNonNegative2(p);
                    else
                        ph[j][q] = wrapPhase2(p);
                    partial[j][q] = kPlain ? fastSinWrapped2(ph[j][q]) : fastSin2(ph[j][q]);
                }
            if (anyWave)
                for (int q = 0; q < G; ++q)
                    for (int h = 0; h < 2; ++h)
                        if (const float* frame = wave[2 * q + h]; frame != nullptr)
                            for (int j = 0; j < 3; ++j)
                                partial[j][q].set(h, double(frameRead(frame, ph[j][q][h])));

            xorshift32x4(noise);
            const Uint4 noiseA = noise;
            xorshift32x4(noise);
            const Uint4 noiseB = noise;

            for (int q = 0; q < G; ++q)
            {
                Double2 c = Double2{};
                for (int j = 0; j < 3; ++j)
                {
                    c += kPartialLevel[j] * env[j][q] * partial[j][q];
                    env[j][q] *= coeff[j][q];
                }

                const Double2 na = noiseBipolar2(noiseA, q);
                const Double2 nb = noiseBipolar2(noiseB, q);
                hpY[q] = (na + hpY[q] - hpX[q]) * hpC[q];
                hpX[q] = na;
                lp1[q] += (hpY[q] - lp1[q]) * lpC[q];
                lp2[q] += (lp1[q] - lp2[q]) * lpC[q];
                const Double2 filtered = lp2[q];

                const Double2 envMix = 0.55 * sEnv[q] + 0.45 * wEnv[q];
                sEnv[q] *= sCoeff[q];
                wEnv[q] *= wCoeff[q];

                // The snap band-pass (Svf::tick, band output).
                const Double2 x = nb * cEnv[q];
                const Double2 hp = (x - gk[q] * s1[q] - s2[q]) * a[q];
                const Double2 bp = s1[q] + g[q] * hp;
                const Double2 lp = s2[q] + g[q] * bp;
                s1[q] = bp + g[q] * hp;
                s2[q] = lp + g[q] * bp;
                cEnv[q] *= cCoeff[q];

                const Double2 click =
                    kPlain ? clickAt[s][q] : select(t[q] < kClickSeconds, Double2(0.25), Double2{});
                preDrive[s][q] = 0.42 * (wires[q] * (abs2(c) * 3.0 * buzz[q] + 1.0) * envMix * filtered +
                                         body[q] * c + (1.1 * bp + click) * snapLevel[q]);
            }

            if (!kPlain)
            {
                for (int q = 0; q < G; ++q) t[q] += invSr[q];
                Int64x2 stop[G];
                bool anyStop = false;
                for (int q = 0; q < G; ++q)
                {
                    stop[q] = (t[q] > kMinRunSeconds) & (wEnv[q] < kStopLevel) & (env[0][q] < kStopLevel);
                    anyStop = anyStop || any(stop[q]);
                }
                if (anyStop)
                {
                    anyAlive = false;
                    for (int q = 0; q < G; ++q)
                        for (int h = 0; h < 2; ++h)
                        {
                            const int l = 2 * q + h;
                            if (alive[l] && stop[q][h] != 0)
                            {
                                alive[l] = false;
                                liveEnd.set(l, s + 1);
                            }
                            anyAlive = anyAlive || alive[l];
                        }
                    if (!anyAlive) break;
                }
            }
        }
        if (kPlain)
        {
            for (int q = 0; q < G; ++q) t[q] = tDrop[q];
            // The stop condition only ever turns on (time grows, the envelopes shrink), so a slot
            // that does not meet it at the chunk's end met it nowhere in the chunk; one that does
            // has its time and envelopes stepped again from the chunk's start, the same products and
            // sums, to find the sample it stopped after.
            for (int q = 0; q < G; ++q)
                for (int h = 0; h < 2; ++h)
                {
                    const int l = 2 * q + h;
                    if (!alive[l] ||
                        !(t[q][h] > kMinRunSeconds && wEnv[q][h] < kStopLevel && env[0][q][h] < kStopLevel))
                        continue;
                    double tl = tStart[q][h], w = wStart[q][h], e = eStart[q][h];
                    const double dt = invSr[q][h], wc = wCoeff[q][h], ec = coeff[0][q][h];
                    int r = 0;
                    for (;; ++r)
                    {
                        e *= ec;
                        w *= wc;
                        tl += dt;
                        if ((tl > kMinRunSeconds && w < kStopLevel && e < kStopLevel) || r == m - 1) break;
                    }
                    alive[l] = false;
                    liveEnd.set(l, r + 1);
                }
            anyAlive = false;
            int last = 0;
            for (int l = 0; l < kSlots; ++l)
            {
                anyAlive = anyAlive || alive[l];
                last = std::max(last, liveEnd[l]);
            }
            // With every slot stopped, the block ends after the last one's final sample.
            if (!anyAlive) s = last - 1;
        }
        const int outN = s < m ? s + 1 : m;

        if (anyDrive)
        {
            for (int r = 0; r < outN; ++r)
                for (int q = 0; q < G; ++q)
                    preDrive[r][q] = select(driven[q], preDrive[r][q] * driveFactor[q], preDrive[r][q]);
            for (int q = 0; q < G; ++q)
                for (int h = 0; h < 2; ++h)
                    if (driven[q][h] != 0)
                        for (int r = 0; r < liveEnd[2 * q + h]; ++r)
                            preDrive[r][q].set(h, std::tanh(preDrive[r][q][h]));
        }

        for (int r = 0; r < outN; ++r)
        {
            Double2 y[2] = {};
            for (int q = 0; q < G; ++q)
            {
                const Double2 d = anyDrive ? select(driven[q], preDrive[r][q] * driveNorm[q], preDrive[r][q]) : preDrive[r][q];
                y[q] = d * gain[q];
            }
            // The slots rounded to float as one vector (slots from kSlots on are masked below).
            const Float4 sample = select(Int4(r) < liveEnd, toFloat(y[0], y[1]), negZero);
            float acc = out[first + r];
            for (int l = 0; l < kSlots; ++l) acc += sample[l];
            out[first + r] = acc;
        }
        i = first + s;
    }
    for (int l = 0; l < count; ++l) played[l] += i;

    uint32_t noiseOut[4];
    storeUint4(noiseOut, noise);
    for (int l = 0; l < count; ++l)
    {
        SnareVoice& v = *voice[l];
        if (!alive[l])
        {
            v.reset();
            continue;
        }
        v.time = getSlot(t, l);
        v.pitch = getSlot(drop, l);
        v.samplesPlayed = played[l];
        for (int j = 0; j < 3; ++j)
        {
            v.phase[j] = getSlot(ph[j], l);
            v.partEnv[j] = getSlot(env[j], l);
        }
        v.wireEnv = getSlot(wEnv, l);
        v.snapEnv = getSlot(sEnv, l);
        v.clickEnv = getSlot(cEnv, l);
        v.noiseHp.y = getSlot(hpY, l);
        v.noiseHp.xPrev = getSlot(hpX, l);
        v.lp1.y = getSlot(lp1, l);
        v.lp2.y = getSlot(lp2, l);
        v.snapFilter.s1 = getSlot(s1, l);
        v.snapFilter.s2 = getSlot(s2, l);
        v.noiseState = noiseOut[l];
    }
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
