#include "engine/fx/DelayLine.h"

#include "engine/dsp/Dsp.h"
#include "engine/dsp/SampleRate.h"

#include <algorithm>
#include <cmath>

namespace aytumbo
{

namespace
{
// The recirculating signal passes unchanged up to 4 and bends toward 5 above, so a loop at high
// feedback with a loud send cannot grow without bound.
inline float softLimit(float h) noexcept
{
    const float a = std::fabs(h);
    return a <= 4.0f ? h : std::copysign(4.0f + std::tanh(a - 4.0f), h);
}
} // namespace

int32_t DelayLine::ringSizeFor(double rate) noexcept
{
    const double needed = double(kBaseSize) * validRate(rate) / 48000.0;
    int32_t s = kBaseSize;
    while (double(s) < needed) s *= 2; // at most 2^23 for the highest rate validRate lets through
    return s;
}

void DelayLine::prepare(double rate)
{
    const double sr = validRate(rate);
    size = ringSizeFor(sr);
    mask = size - 1;
    maxDelay = size - 1;
    sampleRate = float(sr);
    samplesPerMs = float(sr * 0.001);
    smoothCoef = float(1.0 - std::exp(-1.0 / (0.003 * sr)));
    // The ring's length less 0.016 samples, in ms: 262143984 / sr for 2^18 samples.
    maxMs = (double(size) * 1000.0 - 16.0) / sr;
    fadeStep = float(1.0 / (0.02 * sr));
    buffer.assign(size_t(size), 0.0f);
    mixTarget = mix = 1.0f;
    feedbackTarget = feedback = 0.0f;
    timeMs = 1000.0;
    fade = 0.0f;
    fading = false;
    delay = nextDelay = targetDelay = std::min(int32_t(sr), maxDelay);
    lastWrite = write = 0;
}

void DelayLine::clear() noexcept
{
    std::fill(buffer.begin(), buffer.end(), 0.0f);
    lastWrite = write = 0;
}

void DelayLine::setTimeMs(double ms) noexcept
{
    if (!(ms >= 0.0)) ms = 0.0;
    timeMs = std::min(ms, maxMs);
    // The small offset keeps a time that is a whole number of samples from losing one to rounding;
    // the cap keeps float rounding at maxMs from reaching the ring's size.
    const double samples = std::floor(timeMs * double(sampleRate) / 1000.0 + 1e-6);
    targetDelay = int32_t(std::min(samples, double(maxDelay)));
}

void DelayLine::setFeedback(float f) noexcept
{
    feedbackTarget = f > 0.99f ? 0.99f : (f > 0.0f ? f : 0.0f);
}

void DelayLine::snap() noexcept
{
    feedback = feedbackTarget;
    mix = mixTarget;
    delay = nextDelay = targetDelay;
    fading = false;
    fade = 0.0f;
}

int32_t DelayLine::longestDelay() const noexcept
{
    return std::max(delay, std::max(nextDelay, targetDelay));
}

void DelayLine::process(float* io, int n) noexcept
{
    if (buffer.empty() || io == nullptr || n <= 0) return;
    float* const buf = buffer.data();
    const int32_t ringMask = mask, ringSize = size;
    int32_t lw = lastWrite, w = write;

    if (!fading && targetDelay == delay && std::fabs(feedbackTarget - feedback) <= 1e-4f &&
        std::fabs(mixTarget - mix) <= 1e-4f)
    {
        feedback = feedbackTarget;
        mix = mixTarget;
        const float fb = feedback, wet = mix, dry = 1.0f - mix;
        const int32_t d = delay;
        // Four samples at once where the last write is the slot before the next (always but on the
        // very first sample) and neither the reads nor the writes wrap: with a delay of four or
        // more none of the four reads a slot another of them writes, and every sample gets the
        // same arithmetic (the soft limit sample by sample where it may bend).
        for (int k = 0; k < n;)
        {
            const int32_t r = (lw - d) & ringMask;
            if (d >= 4 && k + 4 <= n && lw == ((w - 1) & ringMask) && r <= ringSize - 4 && w <= ringSize - 4)
            {
                const Float4 in = load4(io + k);
                const Float4 g = load4(buf + r);
                Float4 h = fb * g + in;
                const Int4 bends = ~(abs4(h) <= 4.0f); // NaN too
                if (any(bends)) h = Float4(softLimit(h[0]), softLimit(h[1]), softLimit(h[2]), softLimit(h[3]));
                store4(buf + w, h);
                const Float4 out = dry * in + wet * g;
                store4(io + k, out);
                lw = (w + 3) & ringMask;
                w = (w + 4) & ringMask;
                k += 4;
                continue;
            }
            const float in = io[k];
            const float g = buf[r];
            buf[w] = softLimit(fb * g + in);
            io[k] = dry * in + wet * g;
            lw = w;
            w = (w + 1) & ringMask;
            ++k;
        }
    }
    else
    {
        float fb = feedback, wet = mix, fd = fade;
        int32_t d = delay, nd = nextDelay;
        bool isFading = fading;
        const float c = smoothCoef, fbT = feedbackTarget, mixT = mixTarget, step = fadeStep;
        for (int k = 0; k < n; ++k)
        {
            if (!isFading && targetDelay != d)
            {
                nd = targetDelay;
                fd = 0.0f;
                isFading = true;
            }
            wet += (mixT - wet) * c;
            fb += (fbT - fb) * c;
            float g = buf[(lw - d) & ringMask];
            if (isFading)
            {
                fd += step;
                const float m = std::min(fd, 1.0f);
                const float s = m * m * (3.0f - 2.0f * m);
                g = s * buf[(lw - nd) & ringMask] + (1.0f - s) * g;
                if (fd >= 1.0f)
                {
                    isFading = false;
                    d = nd;
                }
            }
            const float in = io[k];
            buf[w] = softLimit(fb * g + in);
            io[k] = (1.0f - wet) * in + wet * g;
            lw = w;
            w = (w + 1) & ringMask;
        }
        feedback = fb;
        mix = wet;
        fade = fd;
        delay = d;
        nextDelay = nd;
        fading = isFading;
    }
    lastWrite = lw;
    write = w;
}

} // namespace aytumbo
