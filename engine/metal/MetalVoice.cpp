#include "engine/metal/MetalVoice.h"

#include "engine/dsp/Dsp.h"
#include "engine/dsp/Finite.h"
#include "engine/dsp/SampleRate.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace aytumbo
{

namespace
{
// The drop retunes the modes every 32 samples: often enough for a smooth glide, rarely enough
// that the twelve exp/sin/cos of a retune cost little.
constexpr int kRetuneInterval = 32;
// Once the drop has settled no retune is due any more, and the block runs in longer chunks (the
// arithmetic per sample is the same at any length).
constexpr int kMaxChunk = MetalVoice::kMaxChunk;

// The resonators of `G` groups of four modes over len samples, the groups side by side; the
// outputs of mode 4 q + j go to ys[q][i][j] (sample i).
template <int G, bool kInput>
void resonate(MetalVoice::Resonators& rs, const float* e, Float4 (*ys)[kMaxChunk], int len) noexcept
{
    Float4 a1[G], a2[G], g[G], y1[G], y2[G];
    for (int q = 0; q < G; ++q)
    {
        a1[q] = load4(rs.a1 + 4 * q);
        a2[q] = load4(rs.a2 + 4 * q);
        g[q] = load4(rs.inGain + 4 * q);
        y1[q] = load4(rs.y1 + 4 * q);
        y2[q] = load4(rs.y2 + 4 * q);
    }
    for (int i = 0; i < len; ++i)
    {
        const float ex = kInput ? e[i] : 0.0f;
        for (int q = 0; q < G; ++q)
        {
            Float4 y = a1[q] * y1[q] + a2[q] * y2[q];
            if (kInput && ex != 0.0f) y += ex * g[q];
            y2[q] = y1[q];
            y1[q] = y;
            ys[q][i] = y;
        }
    }
    for (int q = 0; q < G; ++q)
    {
        store4(rs.y1 + 4 * q, y1[q]);
        store4(rs.y2 + 4 * q, y2[q]);
    }
}

// resonate<3, ...> of two voices, their six groups side by side (more independent chains than
// one voice's three keep the arithmetic units busy while each step waits for the last).
template <bool kInputA, bool kInputB>
void resonatePair(MetalVoice::Resonators& ra, const float* ea, Float4 (*ya)[kMaxChunk],
                  MetalVoice::Resonators& rb, const float* eb, Float4 (*yb)[kMaxChunk], int len) noexcept
{
    constexpr int G = 3;
    Float4 a1[2 * G], a2[2 * G], g[2 * G], y1[2 * G], y2[2 * G];
    for (int q = 0; q < 2 * G; ++q)
    {
        const MetalVoice::Resonators& rs = q < G ? ra : rb;
        const int o = 4 * (q % G);
        a1[q] = load4(rs.a1 + o);
        a2[q] = load4(rs.a2 + o);
        g[q] = load4(rs.inGain + o);
        y1[q] = load4(rs.y1 + o);
        y2[q] = load4(rs.y2 + o);
    }
    // Two samples per pass, the newest output alternating between y2 and y1, so no state is
    // copied from one to the other.
    const auto step = [&](int i, Float4* newer, Float4* older) noexcept
    {
        const float exA = kInputA ? ea[i] : 0.0f;
        const float exB = kInputB ? eb[i] : 0.0f;
        for (int q = 0; q < 2 * G; ++q)
        {
            Float4 y = a1[q] * newer[q] + a2[q] * older[q];
            if (q < G ? kInputA && exA != 0.0f : kInputB && exB != 0.0f) y += (q < G ? exA : exB) * g[q];
            older[q] = y;
            (q < G ? ya[q] : yb[q - G])[i] = y;
        }
    };
    int i = 0;
    for (; i + 2 <= len; i += 2)
    {
        step(i, y1, y2);     // sample i into y2
        step(i + 1, y2, y1); // sample i + 1 into y1
    }
    if (i < len)
    {
        step(i, y1, y2);
        for (int q = 0; q < 2 * G; ++q) std::swap(y1[q], y2[q]);
    }
    for (int q = 0; q < 2 * G; ++q)
    {
        MetalVoice::Resonators& rs = q < G ? ra : rb;
        const int o = 4 * (q % G);
        store4(rs.y1 + o, y1[q]);
        store4(rs.y2 + o, y2[q]);
    }
}

// The sum of the played modes of `G` groups over the whole quads of len samples, in mode order,
// four samples side by side; returns the samples done. The last group's unplayed modes (slots
// where lastKeep is 0) are added as +0, which leaves the sum as it is: it starts at +0 and so is
// never -0, the one value that adding +0 would change.
template <int G>
int sumGroups(const Float4 (*ys)[kMaxChunk], float* m, int len, Int4 lastKeep) noexcept
{
    int i = 0;
    for (; i + 4 <= len; i += 4)
    {
        Float4 sum{};
        for (int q = 0; q < G; ++q)
        {
            Float4 a = ys[q][i], b = ys[q][i + 1], c = ys[q][i + 2], d = ys[q][i + 3];
            if (q == G - 1)
            {
                a = keepSlots(a, lastKeep);
                b = keepSlots(b, lastKeep);
                c = keepSlots(c, lastKeep);
                d = keepSlots(d, lastKeep);
            }
            transpose4(a, b, c, d);
            sum += a;
            sum += b;
            sum += c;
            sum += d;
        }
        store4(m + i, sum);
    }
    return i;
}

// The state of the unplayed modes of the last group, which the resonators step along with the
// played ones: saved before and put back after, so they keep their state.
struct CulledState
{
    float y[4][2];
    void save(const MetalVoice::Resonators& rs, int count, int groups) noexcept
    {
        for (int k = count; k < 4 * groups; ++k)
        {
            y[k - count][0] = rs.y1[k];
            y[k - count][1] = rs.y2[k];
        }
    }
    void restore(MetalVoice::Resonators& rs, int count, int groups) const noexcept
    {
        for (int k = count; k < 4 * groups; ++k)
        {
            rs.y1[k] = y[k - count][0];
            rs.y2[k] = y[k - count][1];
        }
    }
};

// The sum of the `count` played modes in `groups` groups of resonator outputs, sample by sample.
void sumModes(const Float4 (*ys)[kMaxChunk], float* m, int len, int count, int groups) noexcept
{
    // Whole quads with the unplayed modes of the last group masked out; the rest mode by mode.
    const int lastPlayed = count - 4 * (groups - 1); // modes played in the last group, 1..4
    const Int4 lastKeep = Int4{0, 1, 2, 3} < lastPlayed;
    int start = 0;
    switch (groups)
    {
    case 0:
        break;
    case 1:
        start = sumGroups<1>(ys, m, len, lastKeep);
        break;
    case 2:
        start = sumGroups<2>(ys, m, len, lastKeep);
        break;
    default:
        start = sumGroups<3>(ys, m, len, lastKeep);
        break;
    }
    for (int i = start; i < len; i += 4)
    {
        Float4 sum{};
        for (int q = 0; q < groups; ++q)
        {
            // Modes 4 q .. 4 q + 3 of samples i .. i + 3, turned to one vector per mode.
            Float4 mode[4];
            for (int t = 0; t < 4; ++t) mode[t] = i + t < len ? ys[q][i + t] : Float4{};
            transpose4(mode[0], mode[1], mode[2], mode[3]);
            for (int j = 0; j < 4 && 4 * q + j < count; ++j) sum += mode[j];
        }
        for (int t = 0; t < 4 && i + t < len; ++t) m[i + t] = sum[t];
    }
}

// Hit values are checked where they enter the voice. The ranges hold every parameter value;
// the upper limits on times keep sample counts within int.
MetalHit sanitisedHit(const MetalHit& h) noexcept
{
    MetalHit s = h;
    s.x = clampedOr(h.x, 0.0f, 1.0f, 0.0f);
    s.y = clampedOr(h.y, 0.0f, 1.0f, 0.0f);
    s.hz = clampedOr(h.hz, 1.0f, 100000.0f, 220.0f);
    s.decay = clampedOr(h.decay, 0.0f, 100.0f, 0.8f);
    s.damping = clampedOr(h.damping, 0.0f, 1.0f, 0.6f);
    s.position = clampedOr(h.position, 0.0f, 1.0f, 0.3f);
    s.brightness = clampedOr(h.brightness, 0.0f, 1.0f, 0.7f);
    s.drop = clampedOr(h.drop, 0.0f, 48.0f, 0.0f);
    s.hardness = clampedOr(h.hardness, 0.0f, 1.0f, 0.7f);
    s.noise = clampedOr(h.noise, 0.0f, 1.0f, 0.0f);
    s.noise_len = clampedOr(h.noise_len, 0.0f, 10.0f, 0.01f);
    s.rattle = clampedOr(h.rattle, 0.0f, 1.0f, 0.0f);
    s.rattle_time = clampedOr(h.rattle_time, 0.0f, 10.0f, 0.25f);
    s.throughLevel = clampedOr(h.throughLevel, 0.0f, 1.0f, 0.0f);
    s.dry = clampedOr(h.dry, 0.0f, 1.0f, 0.0f);
    s.ring = clampedOr(h.ring, 0.0f, 1.0f, 0.0f);
    s.ring_hz = clampedOr(h.ring_hz, 0.0f, 100000.0f, 440.0f);
    s.drive = clampedOr(h.drive, 0.0f, 1.0f, 0.0f);
    s.level = clampedOr(h.level, 0.0f, 1.0f, 0.8f);
    if (s.through == nullptr || s.throughLength <= 0)
    {
        s.through = nullptr;
        s.throughLength = 0;
    }
    return s;
}
} // namespace

void MetalVoice::prepare(double sr) noexcept
{
    sampleRate = validRate(sr);
}

void MetalVoice::dropThroughSound() noexcept
{
    hit.through = nullptr;
    hit.throughLength = 0;
}

void MetalVoice::start(const MetalHit& newHit, float newVelocity) noexcept
{
    hit = sanitisedHit(newHit);
    velocity = clampedOr(newVelocity, 0.0f, 1.0f, 1.0f);
    noiseState = metalNoiseState(uint32_t(hit.seed));

    // Corner materials; a Yours corner without a Yours material plays Scrap from the same seed.
    const CornerWeights cw = cornerWeights(hit.x, hit.y);
    MetalMaterial corner[4];
    bool yoursTaken = false;
    MetalMaterial yours;
    for (int k = 0; k < 4; ++k)
    {
        if (cw.w[size_t(k)] == 0.0) continue; // never read: blends skip or zero it
        if (hit.mat[k] == kMaterialYours && hit.yours != nullptr)
        {
            if (!yoursTaken) yours = sanitiseMaterial(*hit.yours);
            yoursTaken = true;
            corner[k] = yours;
        }
        else
            corner[k] = makeMaterial(hit.mat[k], uint32_t(hit.seed));
    }
    hit.yours = nullptr; // copied above; the caller's material need not outlive this call

    for (int i = 0; i < kMetalModes; ++i)
    {
        float r[4], d[4], a[4];
        for (int k = 0; k < 4; ++k)
        {
            r[k] = corner[k].ratio[i];
            d[k] = corner[k].decayMul[i];
            a[k] = corner[k].amp[i] > 0.0f ? corner[k].amp[i] : 1.0f;
        }
        ratio[i] = float(blendGeometric(cw, r));
        decayMul[i] = float(blendLinear(cw, d));
        amp[i] = float(blendLinear(cw, a));
    }

    // Strike position: modes with a node near the strike point sound weaker (never below 0.25);
    // brightness tilts the higher modes down by up to (j+1)^-2.2.
    const double pos = 0.9 * hit.position + 0.05;
    const double tilt = -2.2 * (1.0 - hit.brightness);
    for (int j = 0; j < kMetalModes; ++j)
    {
        modes[j] = Mode{};
        resonators.y1[j] = resonators.y2[j] = 0.0f;
        const double n = j + 1;
        modes[j].gain =
            float((std::fabs(std::sin(pos * n * kPi)) * 0.75 + 0.25) * std::pow(n, tilt) * amp[j]);
    }

    drop = hit.drop;
    dropCoeff = float(std::exp(std::log(0.001) / (0.06 * sampleRate))); // 60 dB in 60 ms
    tune(std::exp2(drop / 12.0f));

    sampleIndex = 0;
    strikeCount = 0;
    strikeAmp = 1.0f;
    strikeLen = std::max(int((0.004 - 0.0037 * hit.hardness) * sampleRate), 1);

    noiseCount = int(hit.noise_len * sampleRate);
    // The burst is heard through the modes, resonators tuned in Hz: it follows the rate so that it
    // sounds as loud at every rate (the strike, a pulse of fixed length, is held by their input gain).
    noiseAmp = hit.noise * float(noiseRateGain(sampleRate));
    noiseCoeff = noiseCount >= 1 ? float(std::exp(std::log(0.01) / noiseCount)) : 0.0f;

    rattleEnd = int(hit.rattle_time * sampleRate);
    rattleNext = hit.rattle > 0.0f ? int(((1.0 - hit.rattle) * 0.03 + 0.008) * sampleRate) : -1;
    rattleAmp = 0.75f;

    ringPhase = 0.0;
    silentSamples = 0.0f;
    active = true;
}

void MetalVoice::tune(float factor) noexcept
{
    constexpr double kReferenceRate = 48000.0;
    const double sr = sampleRate;
    const double ceiling = 0.45 * sr;
    const double norm200 = std::sin(kTwoPi * 200.0 / sr);
    modeCount = kMetalModes;
    for (int i = 0; i < kMetalModes; ++i)
    {
        Mode& m = modes[i];
        const double f = double(ratio[i]) * hit.hz * factor;
        if (!(f < ceiling))
        {
            // Culled: it would alias. Mode 0 keeps its gain so the drop can bring it back.
            resonators.a1[i] = resonators.a2[i] = 0.0f;
            resonators.inGain[i] = 0.0f;
            if (i > 0) m.gain = 0.0f;
            modeCount = std::min(modeCount, std::max(i, 1));
            continue;
        }
        // Decay time; the 60 s ceiling keeps the float pole radius below 1 at any rate.
        const double t = std::pow(double(i + 1), -1.6 * hit.damping) * decayMul[i] * hit.decay;
        const double r = std::exp(-6.9078 / (std::clamp(t, 0.005, 60.0) * sr));
        const double w = kTwoPi * f / sr;
        const double c = std::min(std::sin(w) / norm200, 1.0);
        m.w = float(w);
        m.r = float(r);
        m.c = float(c);
        resonators.a1[i] = float(2.0 * r * std::cos(w));
        resonators.a2[i] = float(-r * r);
        // The strike lasts a fixed time, so its pulse holds more samples at a higher rate, and a
        // two-pole resonator's gain grows with the rate too: the input gain is scaled to the level
        // at 48 kHz (exactly 1 there), so the lane sounds the same at every rate.
        resonators.inGain[i] = float(c * m.gain * (1.0 - r) * 40.0 * (kReferenceRate / sr));
    }
}

void MetalVoice::runModes(const float* e, float* m, int len) noexcept
{
    // Modes are independent resonators: four at a time in vector slots. Modes from modeCount on
    // are not played and keep their state; the sum runs over the played ones in mode order, four
    // samples at a time (the sums of four samples side by side), so it rounds as the
    // mode-by-mode sum does.
    static_assert(kMetalModes % 4 == 0, "modes fill whole groups");
    Float4 ys[kMetalModes / 4][kMaxChunk];
    const int count = std::clamp(modeCount, 0, kMetalModes);
    const int groups = (count + 3) / 4;
    CulledState keep;
    keep.save(resonators, count, groups);
    // Once every excitation is over the input is all zeros, and each step adds nothing to it.
    const bool input = e != nullptr;
    switch (groups)
    {
    case 0:
        break;
    case 1:
        input ? resonate<1, true>(resonators, e, ys, len) : resonate<1, false>(resonators, e, ys, len);
        break;
    case 2:
        input ? resonate<2, true>(resonators, e, ys, len) : resonate<2, false>(resonators, e, ys, len);
        break;
    default:
        input ? resonate<3, true>(resonators, e, ys, len) : resonate<3, false>(resonators, e, ys, len);
        break;
    }
    keep.restore(resonators, count, groups);
    sumModes(ys, m, len, count, groups);
}

int MetalVoice::modeGroups() const noexcept
{
    return (std::clamp(modeCount, 0, kMetalModes) + 3) / 4;
}

void MetalVoice::runModesPair(MetalVoice& a, const float* ea, float* ma, MetalVoice& b, const float* eb,
                              float* mb, int len) noexcept
{
    constexpr int G = kMetalModes / 4;
    Float4 ya[G][kMaxChunk], yb[G][kMaxChunk];
    const int countA = std::clamp(a.modeCount, 0, kMetalModes);
    const int countB = std::clamp(b.modeCount, 0, kMetalModes);
    CulledState keepA, keepB;
    keepA.save(a.resonators, countA, G);
    keepB.save(b.resonators, countB, G);
    if (ea != nullptr)
        eb != nullptr ? resonatePair<true, true>(a.resonators, ea, ya, b.resonators, eb, yb, len)
                      : resonatePair<true, false>(a.resonators, ea, ya, b.resonators, eb, yb, len);
    else
        eb != nullptr ? resonatePair<false, true>(a.resonators, ea, ya, b.resonators, eb, yb, len)
                      : resonatePair<false, false>(a.resonators, ea, ya, b.resonators, eb, yb, len);
    keepA.restore(a.resonators, countA, G);
    keepB.restore(b.resonators, countB, G);
    sumModes(ya, ma, len, countA, G);
    sumModes(yb, mb, len, countB, G);
}

bool MetalVoice::oneChunk(int n) const noexcept
{
    return active && n > 0 && n <= kMaxChunk && !(drop > 0.01f);
}

bool MetalVoice::excite(float* e, float* dryPart, int len) noexcept
{
    const double sr = sampleRate;
    const float* through = hit.through;
    const int throughLength = hit.throughLength;
    const float throughLevel = hit.throughLevel;
    const float dry = hit.dry;
    const float rattle = hit.rattle;
    // After the strike, the noise burst, the rattle and the loaded sound nothing excites the
    // modes any more: the chunk's excitation and dry part are all zeros, and none of the
    // excitation's state moves but the sample count.
    const bool excited = strikeCount < strikeLen || noiseCount > 0 ||
                         (rattleNext >= 0 && sampleIndex < rattleEnd) ||
                         (through != nullptr && sampleIndex < throughLength);
    if (!excited)
    {
        std::fill_n(dryPart, len, 0.0f);
        sampleIndex += len;
        return false;
    }
    int si = sampleIndex, sc = strikeCount, nc = noiseCount;
    uint32_t ns = noiseState;
    float nAmp = noiseAmp, sAmp = strikeAmp;
    for (int i = 0; i < len; ++i, ++si)
    {
        float ex = 0.0f;
        if (sc < strikeLen)
        {
            ex += fastSin(float(sc) / float(2 * strikeLen)) * sAmp; // half a sine
            ++sc;
        }
        if (nc > 0)
        {
            ex += float(lcgBipolar(lcgNext(ns))) * nAmp;
            nAmp *= noiseCoeff;
            --nc;
        }
        float dp = 0.0f;
        if (through != nullptr && si < throughLength)
        {
            const float s = finiteOrZero(through[si]);
            ex += s * throughLevel * 0.15f;
            dp = s * dry;
        }
        if (rattleNext >= 0 && rattleNext <= si && si < rattleEnd)
        {
            const float u1 = float(std::fabs(lcgBipolar(lcgNext(ns))));
            const float u2 = float(std::fabs(lcgBipolar(lcgNext(ns))));
            sc = 0;
            sAmp = (0.5f + 0.5f * u1) * rattleAmp;
            rattleAmp *= 0.86f;
            const double gap = (0.4 + 0.9 * u2) * ((1.0 - rattle) * 0.05 + 0.006) * sr;
            rattleNext = si + std::max(int(gap), 8);
        }
        e[i] = ex;
        dryPart[i] = dp;
    }
    sampleIndex = si;
    strikeCount = sc;
    noiseCount = nc;
    noiseState = ns;
    noiseAmp = nAmp;
    strikeAmp = sAmp;
    return true;
}

void MetalVoice::shape(float* m, const float* dryPart, float* dst, int len) noexcept
{
    const double sr = sampleRate;
    const float vg = 0.75f * velocity + 0.25f;
    const float modeScale = vg * 0.35f * hit.level;
    const float dryScale = 0.5f * hit.level * vg;
    const float ring = hit.ring;
    const double ringInc = hit.ring_hz / sr;
    const float drive = hit.drive;
    const float foldOffset = 0.25f * drive;
    const float foldOffsetTanh = tanhPade(foldOffset);
    const float foldPre = 14.0f * drive + 1.0f;
    const float foldScale = (1.5f * drive + 1.0f) / 4.0f;
    const float foldCeiling = 0.2f * (1.0f - drive) + 0.55f;

    // The output stage in passes: the ring modulator (its phase runs sample by sample), the
    // level and fold (four samples at a time), then the sum into the buffer.
    if (ring > 0.0f)
    {
        double rp = ringPhase;
        for (int i = 0; i < len; ++i)
        {
            rp = wrapPhase(rp + ringInc);
            m[i] += (float(fastSin(rp)) * m[i] - m[i]) * ring;
        }
        ringPhase = rp;
    }
    float v[kMaxChunk];
    int i = 0;
    if (drive > 0.0f)
    {
        // The fold in two loops (the tanh, then the sine), each with fewer constants to hold.
        const int quads = len / 4 * 4;
        for (; i < quads; i += 4)
        {
            const Float4 mm = load4(m + i);
            const Float4 dp = load4(dryPart + i);
            const Float4 out = dp * dryScale + modeScale * mm;
            const Float4 t = tanhPade4(foldPre * out + foldOffset) - foldOffsetTanh;
            store4(v + i, t);
        }
        // tanhPade4 stays within 1.0001 of 0 and foldOffsetTanh within 0.25 when drive is at most
        // 1, and foldScale is then at most 0.625: the sine's phase lies within -0.8..0.8.
        if (drive <= 1.0f)
            for (int k = 0; k < quads; k += 4)
            {
                const Float4 t = load4(v + k);
                const Float4 scaled = 0.15f * (fastSinNear4(t * foldScale) * foldCeiling);
                store4(v + k, scaled);
            }
        else
            for (int k = 0; k < quads; k += 4)
            {
                const Float4 t = load4(v + k);
                const Float4 scaled = 0.15f * (fastSin4(t * foldScale) * foldCeiling);
                store4(v + k, scaled);
            }
    }
    else
        for (; i + 4 <= len; i += 4)
        {
            const Float4 mm = load4(m + i);
            const Float4 dp = load4(dryPart + i);
            const Float4 scaled = 0.15f * (dp * dryScale + modeScale * mm);
            store4(v + i, scaled);
        }
    for (; i < len; ++i)
    {
        float out = dryPart[i] * dryScale + modeScale * m[i];
        if (drive > 0.0f)
        {
            const float t = tanhPade(foldPre * out + foldOffset) - foldOffsetTanh;
            out = fastSin(t * foldScale) * foldCeiling;
        }
        v[i] = 0.15f * out;
    }
    for (int k = 0; k < len; ++k) dst[k] += v[k];
    // The count of consecutive quiet samples: the quiet run at the chunk's end, added to the
    // count so far when the whole chunk is quiet (a NaN counts as loud). The count is a whole
    // number in a float; below 2^24 adding len at once equals adding 1 len times.
    int quietFrom = len;
    while (quietFrom > 0 && std::fabs(v[quietFrom - 1]) < 0.00001f) --quietFrom;
    float silent = silentSamples;
    if (quietFrom > 0)
        silent = float(len - quietFrom);
    else if (silent <= 16777216.0f - float(kMaxChunk))
        silent += float(len);
    else
        for (int k = 0; k < len; ++k) silent += 1.0f;
    silentSamples = silent;
}

void MetalVoice::checkEnd() noexcept
{
    // 50 ms below -100 dB after every excitation has ended.
    const bool excitationOver = strikeCount >= strikeLen && noiseCount <= 0 &&
                                (rattleNext < 0 || sampleIndex >= rattleEnd) &&
                                (hit.through == nullptr || sampleIndex >= hit.throughLength);
    if (excitationOver && silentSamples > 0.05 * sampleRate) active = false;
}

void MetalVoice::render(float* buffer, int n) noexcept
{
    if (!active || buffer == nullptr || n <= 0) return;

    // The block runs in chunks that end on the retune grid; each chunk computes its excitation,
    // then runs every mode over it, then shapes the output. The arithmetic per sample is the
    // same as running the steps sample by sample, so any block split renders the same.
    int done = 0;
    while (done < n)
    {
        if (drop > 0.01f && sampleIndex % kRetuneInterval == 0)
        {
            drop *= std::pow(dropCoeff, float(kRetuneInterval));
            tune(std::exp2(drop / 12.0f));
        }
        const int len = drop > 0.01f ? std::min(n - done, kRetuneInterval - sampleIndex % kRetuneInterval)
                                     : std::min(n - done, kMaxChunk);

        float e[kMaxChunk];
        float dryPart[kMaxChunk];
        const bool excited = excite(e, dryPart, len);
        float m[kMaxChunk];
        runModes(excited ? e : nullptr, m, len);
        shape(m, dryPart, buffer + done, len);
        done += len;
    }
    checkEnd();
}

} // namespace aytumbo
