#include "engine/fx/TapeEcho.h"

#include "engine/dsp/Dsp.h"
#include "engine/dsp/SampleRate.h"
#include "engine/fx/NoteDivision.h"

#include <algorithm>
#include <cmath>

namespace aytumbo
{

namespace
{
constexpr double kDrive = 1.6; // saturation drive of the loop
constexpr double kMinSeconds = 0.02;
constexpr double kMaxSeconds = 1.9; // the buffer holds 2.1 s: room for the wow on top
constexpr double kBufferSeconds = 2.1;
constexpr double kWowHz = 0.7, kFlutterHz = 7.5;
constexpr double kWowSeconds = 0.0035, kFlutterSeconds = 0.0012; // read-position swings at wow 1
constexpr double kHighPassHz = 160.0;
} // namespace

double feedbackCurve(double x) noexcept
{
    x = clampUnit(x);
    if (x <= 0.4) return 0.85 * x;
    return 0.34 + 0.08 * (1.0 - std::exp(-(x - 0.4) * 0.85 / 0.08));
}

double tapeSmallSignalGain() noexcept
{
    return kDrive / std::tanh(kDrive);
}

double tapeEchoSeconds(int32_t division, double bpm) noexcept
{
    return std::clamp(60.0 / fxTempo(bpm) * divisionBeats(division), kMinSeconds, kMaxSeconds);
}

void TapeEcho::prepare(double rate)
{
    sampleRate = validRate(rate);
    buffer.assign(size_t(std::floor(kBufferSeconds * sampleRate)) + 8, 0.0f);
    writeIndex = 0;
    lastRead = highPass = lowPass = 0.0;
}

void TapeEcho::reset() noexcept
{
    std::fill(buffer.begin(), buffer.end(), 0.0f);
    writeIndex = 0;
    lastRead = highPass = lowPass = 0.0;
}

namespace
{
// The values that run from sample to sample: the smoothed echo time, the wow and flutter phases,
// the previous read and the high- and low-pass states.
struct TapeChain
{
    double t, wp, fp, prev, hp, lp;
};

// One process call: its settings, the chain and the write index.
struct TapeRun
{
    float* buf;
    int32_t size;
    double sr, target, loopGain, timeCoef, toneCoef, pole, norm, wow, wowStep, flutterStep;
    double longest; // the read stays at least one sample behind the write and inside the ring
    bool wrapped;   // the phases stay inside 0..1: the cheaper sine serves
    TapeChain c;
    int32_t w;

    // The read delay (samples) of the next sample.
    double advance() noexcept
    {
        c.wp += wowStep;
        c.fp += flutterStep;
        if (c.t != target) c.t += (target - c.t) * timeCoef; // on the target it would add exactly 0
        if (c.wp >= 1.0) c.wp -= 1.0;
        if (c.fp >= 1.0) c.fp -= 1.0;
        const double swing =
            wrapped ? wow * (kWowSeconds * fastSinWrapped(c.wp) + kFlutterSeconds * fastSinWrapped(c.fp))
                    : wow * (kWowSeconds * fastSin(c.wp) + kFlutterSeconds * fastSin(c.fp));
        return std::min(std::max(1.0, (c.t + swing) * sr), longest);
    }

    // The ring read d samples behind index `at`, interpolated.
    double read(int32_t at, double d) const noexcept
    {
        double r = double(at) - d;
        if (r < 0.0) r += double(size);
        int32_t i = int32_t(r);
        const double frac = r - double(i);
        if (i >= size) i -= size; // r just below size can round up to it
        const int32_t j = i + 1 == size ? 0 : i + 1;
        return double(buf[i]) + double(buf[j] - buf[i]) * frac;
    }

    // The high-pass and the tone low-pass of a read.
    double filter(double x) noexcept
    {
        c.hp = pole * (c.hp + x - c.prev);
        c.prev = x;
        c.lp += (c.hp - c.lp) * toneCoef;
        return c.lp;
    }

    // The saturated echo y into the ring (with the send) and onto both outputs.
    void write(double y, float inL, float inR, float& outL, float& outR) noexcept
    {
        buf[w] = float(double(inL + inR) * 0.5 + loopGain * y);
        if (++w == size) w = 0;
        outL += float(y);
        outR += float(y);
    }
};

// The reads of m samples with their filters into low; returns the nearest read delay.
double readPass(TapeRun& run, double* low, int m) noexcept
{
    double nearest = run.longest;
    for (int k = 0; k < m; ++k)
    {
        const double d = run.advance();
        nearest = std::min(nearest, d);
        int32_t at = run.w + k;
        if (at >= run.size) at -= run.size;
        low[k] = run.filter(run.read(at, d));
    }
    return nearest;
}

// The saturation of the filtered reads (two at a time) with the writes.
void saturatePass(TapeRun& run, const double* low, int m, const float* inL, const float* inR, float* outL,
                  float* outR) noexcept
{
    int k = 0;
    for (; k + 2 <= m; k += 2)
    {
        const Double2 y = tanhPade2(kDrive * Double2{low[k], low[k + 1]}) / run.norm;
        for (int h = 0; h < 2; ++h) run.write(y[h], inL[k + h], inR[k + h], outL[k + h], outR[k + h]);
    }
    for (; k < m; ++k) run.write(tanhPade(kDrive * low[k]) / run.norm, inL[k], inR[k], outL[k], outR[k]);
}

// The whole chain sample by sample, for echoes shorter than a stretch.
void samplePass(TapeRun& run, int m, const float* inL, const float* inR, float* outL, float* outR) noexcept
{
    for (int k = 0; k < m; ++k)
    {
        const double lp = run.filter(run.read(run.w, run.advance()));
        run.write(tanhPade(kDrive * lp) / run.norm, inL[k], inR[k], outL[k], outR[k]);
    }
}
} // namespace

void TapeEcho::updateCoefficients(double tone) noexcept
{
    if (sampleRate == coeffRate && tone == coeffTone) return;
    coeffRate = sampleRate;
    coeffTone = tone;
    timeCoef = 1.0 - std::exp(-1.0 / (0.06 * sampleRate));
    toneCoef = 1.0 - std::exp(-kTwoPi * 700.0 * std::pow(17.142857, tone) / sampleRate);
    pole = std::exp(-kTwoPi * kHighPassHz / sampleRate);
    norm = std::tanh(kDrive);
}

void TapeEcho::process(const float* inL, const float* inR, float* outL, float* outR, int n,
                       const FxParams& p) noexcept
{
    if (buffer.empty() || inL == nullptr || inR == nullptr || outL == nullptr || outR == nullptr || n <= 0)
        return;
    const double sr = sampleRate;
    // The filter and smoothing coefficients, computed again only when the rate or the tone moves.
    updateCoefficients(clampUnit(p.tapeTone));
    const double wowStep = kWowHz / sr, flutterStep = kFlutterHz / sr;
    // The phases step by less than half a cycle and wrap at 1, so from inside 0..1 they stay there.
    const bool wrapped = wowPhase >= 0.0 && wowPhase < 1.0 && flutterPhase >= 0.0 && flutterPhase < 1.0 &&
                         wowStep >= 0.0 && wowStep < 0.5 && flutterStep >= 0.0 && flutterStep < 0.5;
    const int32_t size = int32_t(buffer.size());
    TapeRun run{buffer.data(),
                size,
                sr,
                tapeEchoSeconds(p.tapeTime, p.bpm),
                feedbackCurve(p.tapeFeedback),
                timeCoef,
                toneCoef,
                pole,
                norm,
                clampUnit(p.tapeWow),
                wowStep,
                flutterStep,
                double(size - 2),
                wrapped,
                TapeChain{time, wowPhase, flutterPhase, lastRead, highPass, lowPass},
                writeIndex};

    // In stretches of up to kStretch samples: when every read of a stretch lies further back than
    // the stretch is long, no read sees a sample the stretch writes, and the work runs in passes:
    // the reads with the filters (the smoothing of the time and the filters are separate chains of
    // dependent steps that overlap), then the saturation (two samples at a time) with the writes.
    // Each value is computed as sample by sample; otherwise (echo times of a few samples) the
    // stretch runs again sample by sample.
    constexpr int kStretch = 64;
    double low[kStretch];
    for (int from = 0; from < n;)
    {
        const int m = std::min(kStretch, n - from);
        const TapeChain start = run.c;
        if (readPass(run, low, m) >= double(m) + 2.0)
            saturatePass(run, low, m, inL + from, inR + from, outL + from, outR + from);
        else
        {
            run.c = start;
            samplePass(run, m, inL + from, inR + from, outL + from, outR + from);
        }
        from += m;
    }
    time = run.c.t;
    wowPhase = run.c.wp;
    flutterPhase = run.c.fp;
    lastRead = run.c.prev;
    highPass = run.c.hp;
    lowPass = run.c.lp;
    writeIndex = run.w;
}

} // namespace aytumbo
