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

void TapeEcho::process(const float* inL, const float* inR, float* outL, float* outR, int n,
                       const FxParams& p) noexcept
{
    if (buffer.empty() || inL == nullptr || inR == nullptr || outL == nullptr || outR == nullptr || n <= 0)
        return;
    const double sr = sampleRate;
    const int32_t size = int32_t(buffer.size());
    float* const buf = buffer.data();

    const double target = tapeEchoSeconds(p.tapeTime, p.bpm);
    const double loopGain = feedbackCurve(p.tapeFeedback);
    // The filter and smoothing coefficients, computed again only when the rate or the tone moves.
    const double tone = clampUnit(p.tapeTone);
    if (sr != coeffRate || tone != coeffTone)
    {
        coeffRate = sr;
        coeffTone = tone;
        timeCoef = 1.0 - std::exp(-1.0 / (0.06 * sr));
        toneCoef = 1.0 - std::exp(-kTwoPi * 700.0 * std::pow(17.142857, tone) / sr);
        pole = std::exp(-kTwoPi * kHighPassHz / sr);
        norm = std::tanh(kDrive);
    }
    const double wow = clampUnit(p.tapeWow);
    const double wowStep = kWowHz / sr, flutterStep = kFlutterHz / sr;
    // The read stays at least one sample behind the write and inside the ring.
    const double longest = double(size - 2);

    double t = time, wp = wowPhase, fp = flutterPhase, prev = lastRead, hp = highPass, lp = lowPass;
    int32_t w = writeIndex;

    // The phases step by less than half a cycle and wrap at 1, so from inside 0..1 they stay there.
    const bool wrapped = wp >= 0.0 && wp < 1.0 && fp >= 0.0 && fp < 1.0 && wowStep >= 0.0 && wowStep < 0.5 &&
                         flutterStep >= 0.0 && flutterStep < 0.5;

    // The read position of sample k, and the read.
    auto advance = [&]() noexcept
    {
        wp += wowStep;
        fp += flutterStep;
        if (t != target) t += (target - t) * timeCoef; // on the target it would add exactly 0
        if (wp >= 1.0) wp -= 1.0;
        if (fp >= 1.0) fp -= 1.0;
        const double swing =
            wrapped ? wow * (kWowSeconds * fastSinWrapped(wp) + kFlutterSeconds * fastSinWrapped(fp))
                    : wow * (kWowSeconds * fastSin(wp) + kFlutterSeconds * fastSin(fp));
        return std::min(std::max(1.0, (t + swing) * sr), longest);
    };
    auto read = [&](int32_t at, double d) noexcept
    {
        double r = double(at) - d;
        if (r < 0.0) r += double(size);
        int32_t i = int32_t(r);
        const double frac = r - double(i);
        if (i >= size) i -= size; // r just below size can round up to it
        const int32_t j = i + 1 == size ? 0 : i + 1;
        return double(buf[i]) + double(buf[j] - buf[i]) * frac;
    };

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
        const double t0 = t, wp0 = wp, fp0 = fp, prev0 = prev, hp0 = hp, lp0 = lp;
        double nearest = longest;
        for (int k = 0; k < m; ++k)
        {
            const double d = advance();
            nearest = std::min(nearest, d);
            int32_t at = w + k;
            if (at >= size) at -= size;
            const double xk = read(at, d);
            hp = pole * (hp + xk - prev);
            prev = xk;
            lp += (hp - lp) * toneCoef;
            low[k] = lp;
        }
        if (nearest >= double(m) + 2.0)
        {
            int k = 0;
            for (; k + 2 <= m; k += 2)
            {
                const Double2 y = tanhPade2(kDrive * Double2{low[k], low[k + 1]}) / norm;
                for (int h = 0; h < 2; ++h)
                {
                    buf[w] = float(double(inL[from + k + h] + inR[from + k + h]) * 0.5 + loopGain * y[h]);
                    if (++w == size) w = 0;
                    outL[from + k + h] += float(y[h]);
                    outR[from + k + h] += float(y[h]);
                }
            }
            for (; k < m; ++k)
            {
                const double y = tanhPade(kDrive * low[k]) / norm;
                buf[w] = float(double(inL[from + k] + inR[from + k]) * 0.5 + loopGain * y);
                if (++w == size) w = 0;
                outL[from + k] += float(y);
                outR[from + k] += float(y);
            }
        }
        else
        {
            t = t0;
            wp = wp0;
            fp = fp0;
            prev = prev0;
            hp = hp0;
            lp = lp0;
            for (int k = 0; k < m; ++k)
            {
                const double xk = read(w, advance());
                hp = pole * (hp + xk - prev);
                prev = xk;
                lp += (hp - lp) * toneCoef;
                const double y = tanhPade(kDrive * lp) / norm;

                buf[w] = float(double(inL[from + k] + inR[from + k]) * 0.5 + loopGain * y);
                if (++w == size) w = 0;
                outL[from + k] += float(y);
                outR[from + k] += float(y);
            }
        }
        from += m;
    }
    time = t;
    wowPhase = wp;
    flutterPhase = fp;
    lastRead = prev;
    highPass = hp;
    lowPass = lp;
    writeIndex = w;
}

} // namespace aytumbo
