/*
 * Mono tape-style echo: the averaged input goes into a 2.1 s ring and is read back through a delay
 * that glides to the tempo-synced time and wobbles with wow and flutter. The read signal is
 * high-passed, tone-filtered and saturated, then added wet to both outputs and, scaled by the
 * feedback curve, written back. process does nothing until prepare has filled the ring.
 */
#include "engine/TapeEcho.h"

#include "engine/Dsp.h"
#include "engine/NoteDivision.h"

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

// 1.6 / tanh(1.6) is about 1.74.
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
    sampleRate = std::isfinite(rate) && rate >= 1000.0 ? rate : 48000.0;
    // At 48 kHz the ring holds floor(2.1 × 48000) + 8 = 100808 samples.
    buffer.assign(size_t(std::floor(kBufferSeconds * sampleRate)) + 8, 0.0f);
    writeIndex = 0;
    lastRead = highPass = lowPass = 0.0;
}

void TapeEcho::clear() noexcept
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
    // This one-pole glide has a 60 ms time constant, so a tempo or division change sweeps the
    // delay instead of jumping.
    const double timeCoef = 1.0 - std::exp(-1.0 / (0.06 * sr));
    const double loopGain = feedbackCurve(p.tapeFeedback);
    // Tone 0 puts the loop low-pass at 700 Hz and tone 1 at about 12 kHz.
    const double toneCoef = 1.0 - std::exp(-kTwoPi * 700.0 * std::pow(17.142857, clampUnit(p.tapeTone)) / sr);
    const double pole = std::exp(-kTwoPi * kHighPassHz / sr);
    const double wow = clampUnit(p.tapeWow);
    const double norm = std::tanh(kDrive);
    const double wowStep = kWowHz / sr, flutterStep = kFlutterHz / sr;
    // The read stays at least one sample behind the write and inside the ring.
    const double longest = double(size - 2);

    double t = time, wp = wowPhase, fp = flutterPhase, prev = lastRead, hp = highPass, lp = lowPass;
    int32_t w = writeIndex;
    for (int k = 0; k < n; ++k)
    {
        wp += wowStep;
        fp += flutterStep;
        t += (target - t) * timeCoef;
        if (wp >= 1.0) wp -= 1.0;
        if (fp >= 1.0) fp -= 1.0;

        const double swing = wow * (kWowSeconds * fastSin(wp) + kFlutterSeconds * fastSin(fp));
        // The delay is held to at least 1 sample, so the read never lands on the slot written this
        // step.
        const double d = std::min(std::max(1.0, (t + swing) * sr), longest);
        double r = double(w) - d;
        if (r < 0.0) r += double(size);
        int32_t i = int32_t(r);
        const double frac = r - double(i);
        if (i >= size) i -= size; // r just below size can round up to it
        const int32_t j = i + 1 == size ? 0 : i + 1;
        const double x = double(buf[i]) + double(buf[j] - buf[i]) * frac;

        // This is a one-pole high-pass at 160 Hz, so low end and DC do not build up round the
        // loop.
        hp = pole * (hp + x - prev);
        prev = x;
        lp += (hp - lp) * toneCoef;
        const double y = tanhPade(kDrive * lp) / norm;

        // The read above happens before this write, so a one-sample delay returns the previous
        // write.
        buf[w] = float(double(inL[k] + inR[k]) * 0.5 + loopGain * y);
        if (++w == size) w = 0;
        outL[k] += float(y);
        outR[k] += float(y);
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
