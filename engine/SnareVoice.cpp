/*
 * Renders one snare hit by summing three body partials (sine or wavetable), high-passed and double
 * low-passed noise for the wires, and band-passed noise with a short step for the snap, then
 * applying an optional tanh drive. start sanitises the hit and sets every envelope, filter and the
 * noise seed. render advances that state sample by sample and adds into the caller's buffer. It
 * stores the state back at the end, or resets the voice once the wires and the lowest partial have
 * died away.
 */
#include "engine/SnareVoice.h"

#include <algorithm>
#include <cmath>

namespace aytumbo
{

namespace
{
// Inharmonic ratios of a struck membrane's lowest modes, and their levels.
constexpr double kPartialRatio[3] = {1.0, 1.59, 2.14};
constexpr double kPartialLevel[3] = {1.0, 0.55, 0.3};
constexpr double kMinSeconds = 0.003;    // shortest decay: avoids a zero time in t60Coeff
constexpr double kPunchSeconds = 0.025;  // time constant of the pitch drop
constexpr double kClickSeconds = 0.0006; // the 0.25 step at the very start of the snap
constexpr double kSnapHz = 3500.0;
constexpr double kSnapQ = 1.8;        // k = 1/Q = 0.5555...
constexpr double kStopLevel = 0.0001; // -80 dB
constexpr double kMinRunSeconds = 0.05;

float finiteOr(float v, float fallback) noexcept
{
    return std::isfinite(v) ? v : fallback;
}
} // namespace

// Every member goes back to its default-constructed value except the sample rate, which start
// needs for its decay coefficients.
void SnareVoice::reset() noexcept
{
    const double rate = sampleRate;
    *this = SnareVoice{};
    sampleRate = rate;
}

void SnareVoice::start(const SnareHit& h, float vel) noexcept
{
    // A default SnareHit supplies the fallback for a non-finite frequency, body decay or length;
    // the other fields go through clampUnit.
    const SnareHit d;
    hit = h;
    hit.hz = std::clamp(finiteOr(h.hz, d.hz), 1.0f, 100000.0f);
    hit.body = clampUnit(h.body);
    hit.bodyDecay = finiteOr(h.bodyDecay, d.bodyDecay);
    hit.punch = clampUnit(h.punch);
    hit.snap = clampUnit(h.snap);
    hit.wires = clampUnit(h.wires);
    hit.length = finiteOr(h.length, d.length);
    hit.tone = clampUnit(h.tone);
    hit.buzz = clampUnit(h.buzz);
    hit.drive = clampUnit(h.drive);
    hit.level = clampUnit(h.level);

    active = true;
    velocity = clampUnit(vel);
    time = 0.0;
    samplesPlayed = 0;
    pitch = 1.0;
    const double sr = sampleRate;
    const double bodyDecay = double(hit.bodyDecay), length = double(hit.length);
    // Higher partials decay faster: a bodyDecay of 0.2 s gives 0.2, 0.14 and 0.09 s, each floored
    // at 3 ms.
    const double partSeconds[3] = {bodyDecay, 0.7 * bodyDecay, 0.45 * bodyDecay};
    for (int j = 0; j < 3; ++j)
    {
        phase[j] = 0.0;
        partEnv[j] = 1.0;
        partCoeff[j] = t60Coeff(std::max(partSeconds[j], kMinSeconds), sr);
    }
    wireEnv = snapEnv = clickEnv = 1.0;
    wireCoeff = t60Coeff(std::max(length, kMinSeconds), sr);
    // The snap lasts a quarter of the wire length, capped at 0.12 s: a length of 0.2 gives 0.05 s,
    // and a length of 1.0 gives 0.12 s.
    snapCoeff = t60Coeff(std::max(std::min(0.25 * length, 0.12), kMinSeconds), sr);
    clickCoeff = t60Coeff(0.012, sr);
    noiseHp.reset();
    lp1.reset();
    lp2.reset();
    snapFilter.reset();
    noiseState = snareNoiseState(hit.seed);
}

void SnareVoice::render(float* out, int n) noexcept
{
    if (!active || out == nullptr || n <= 0) return;

    const double sr = sampleRate, invSr = 1.0 / sr;
    const double tone = double(hit.tone), drive = double(hit.drive);
    // Tone moves both noise corners together: the high-pass runs from 400 Hz at tone 0 to 3000 Hz
    // at tone 1, and the low-passes from 3000 Hz to about 15900 Hz.
    const double hpCoeff = std::exp(-kTwoPi * 400.0 * std::pow(7.5, tone) / sr);
    const double lpCoeff = onePoleCoeff(3000.0 * std::pow(5.3, tone), sr);
    Svf snap = snapFilter;
    snap.setUp(kSnapHz, kSnapQ, sr, 20.0);
    const double driveFactor = 9.0 * drive * drive + 1.0;
    // driveNorm is 1/tanh(max(0.5·driveFactor, 1)). At drive 1 (factor 10) it is about 1.0; at
    // drive 0.2 (factor 1.36) it is 1/tanh(1), about 1.31.
    const double driveNorm = drive > 0.0 ? 1.0 / std::tanh(std::max(0.5 * driveFactor, 1.0)) : 1.0;
    const double gain = double(hit.level) * double(velocity);
    const double punch = double(hit.punch), buzz = double(hit.buzz);
    // More buzz lowers the plain wire level while the buzz term below adds body-modulated wires.
    // With wires at 1 this gives 3.2 at buzz 0 and 2.0 at buzz 1.
    const double wires = double(hit.wires) * 3.2 / (0.6 * buzz + 1.0);
    const double body = double(hit.body) * 0.9, snapLevel = double(hit.snap);
    const double inc0 = double(hit.hz) * invSr;
    const float* wave = hit.wave;

    double t = time, drop = pitch;
    int32_t played = samplesPlayed;
    double ph[3] = {phase[0], phase[1], phase[2]};
    double env[3] = {partEnv[0], partEnv[1], partEnv[2]};
    const double coeff[3] = {partCoeff[0], partCoeff[1], partCoeff[2]};
    double wEnv = wireEnv, sEnv = snapEnv, cEnv = clickEnv;
    OnePoleHighPass hp = noiseHp;
    OnePoleLowPass l1 = lp1, l2 = lp2;
    uint32_t state = noiseState;
    bool running = true;

    for (int i = 0; i < n; ++i)
    {
        // The pitch drop moves slowly enough to be updated every 16 samples. The grid counts from
        // the voice's start, so how the block is cut (other notes split it) changes nothing.
        if ((played & 15) == 0) drop = std::exp2(punch * std::exp(-t / kPunchSeconds));
        ++played;

        double partial[3];
        for (int j = 0; j < 3; ++j)
        {
            ph[j] = wrapPhase(ph[j] + inc0 * kPartialRatio[j] * drop);
            partial[j] = wave != nullptr ? double(frameRead(wave, ph[j])) : fastSin(ph[j]);
        }
        double c = 0.0;
        for (int j = 0; j < 3; ++j)
        {
            c += kPartialLevel[j] * env[j] * partial[j];
            env[j] *= coeff[j];
        }

        // Two draws per sample: na feeds the wires and nb the snap, so the two layers never share
        // a noise sample.
        const double na = noiseBipolar(xorshift32(state));
        const double nb = noiseBipolar(xorshift32(state));
        const double filtered = l2.process(l1.process(hp.process(na, hpCoeff), lpCoeff), lpCoeff);

        const double shortEnv = sEnv, longEnv = wEnv;
        sEnv *= snapCoeff;
        wEnv *= wireCoeff;

        const double bp = snap.tick(nb * cEnv).bp;
        cEnv *= clickCoeff;

        // The step holds while t < 0.6 ms, which at 48 kHz is samples 0 to 28, 29 in all.
        const double click = t < kClickSeconds ? 0.25 : 0.0;
        double y = 0.42 * (wires * (std::fabs(c) * 3.0 * buzz + 1.0) * (0.55 * shortEnv + 0.45 * longEnv) *
                               filtered +
                           body * c + (1.1 * bp + click) * snapLevel);
        if (drive > 0.0) y = std::tanh(y * driveFactor) * driveNorm;

        out[i] += float(y * gain);
        t += invSr;

        // env[0] decays slowest of the three partials, so it stands for the whole body. A voice
        // runs at least 50 ms, and samples after the break are left untouched.
        if (t > kMinRunSeconds && wEnv < kStopLevel && env[0] < kStopLevel)
        {
            running = false;
            break;
        }
    }

    if (!running)
    {
        reset();
        return;
    }
    time = t;
    pitch = drop;
    samplesPlayed = played;
    for (int j = 0; j < 3; ++j)
    {
        phase[j] = ph[j];
        partEnv[j] = env[j];
    }
    wireEnv = wEnv;
    snapEnv = sEnv;
    clickEnv = cEnv;
    noiseHp = hp;
    lp1 = l1;
    lp2 = l2;
    snapFilter = snap;
    noiseState = state;
}

} // namespace aytumbo
