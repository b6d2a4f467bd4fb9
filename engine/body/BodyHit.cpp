/*
 * Turns the BODY knob values and corner weights into one DrumHit. buildBodyHit copies raw knobs
 * and the note's tune into a BodyHit. cornerDrumHit and blendBodyHit sanitise that record and
 * clamp the velocity, then voiceCorner combines a drum type's two table rows with the knobs.
 * blendBodyHit voices all four corners and merges their DrumHits field by field with weights
 * recomputed from the position.
 */
#include "engine/body/BodyHit.h"

#include "engine/body/BodyTypes.h"
#include "engine/dsp/Finite.h"

#include <algorithm>
#include <cmath>

namespace aytumbo
{

namespace
{

// Integer part of a choice parameter, clamped to the valid types.
int32_t typeIndex(float v) noexcept
{
    // The conversion to int truncates, so 2.7 selects type 2.
    return int32_t(clampedOr(v, 0.0f, float(kBodyTypeCount - 1), 0.0f));
}

double clamp2(double z) noexcept
{
    return std::clamp(z, 0.0, 2.0);
}

// Knob values enter here: non-finite ones take their defaults, the rest are held to the
// parameters' ranges (the tune to +-96 semitones so the pitch factor stays finite).
BodyHit sanitized(const BodyHit& h) noexcept
{
    const BodyHit d;
    BodyHit s = h;
    for (int k = 0; k < 4; ++k) s.mat[k] = std::clamp(h.mat[k], 0, kBodyTypeCount - 1);
    s.x = std::clamp(finiteOr(h.x, d.x), 0.0f, 1.0f);
    s.y = std::clamp(finiteOr(h.y, d.y), 0.0f, 1.0f);
    s.tune = std::clamp(finiteOr(h.tune, d.tune), -96.0f, 96.0f);
    s.decay = std::clamp(finiteOr(h.decay, d.decay), 0.0f, 1.0f);
    s.tone = std::clamp(finiteOr(h.tone, d.tone), 0.0f, 1.0f);
    // fm, punch and noise are only made finite here; voiceCorner holds them to 0..2 with clamp2.
    s.fm = finiteOr(h.fm, d.fm);
    s.punch = finiteOr(h.punch, d.punch);
    s.noise = finiteOr(h.noise, d.noise);
    s.drive = std::clamp(finiteOr(h.drive, d.drive), 0.0f, 1.0f);
    s.level = std::clamp(finiteOr(h.level, d.level), 0.0f, 1.0f);
    return s;
}

DrumHit voiceCorner(int type, const BodyHit& h, double v) noexcept
{
    const BodyFrequencySet& A = bodyFrequencySet(type);
    const BodyToneSet& B = bodyToneSet(type);
    // Tune +12 doubles the type's frequency and -12 halves it.
    const double T = std::exp2(double(h.tune) / 12.0);
    const double D = std::pow(3.0, (double(h.decay) - 0.5) * 2.0); // 0 -> 1/3, 0.5 -> 1, 1 -> 3
    // Tone uses the same 1/3 to 3 mapping and scales only the noise band and the high-pass
    // frequencies.
    const double C = std::pow(3.0, (double(h.tone) - 0.5) * 2.0);
    const double fm = clamp2(h.fm) * B.fmDepth;

    DrumHit d;
    d.algorithm = B.algorithm;
    d.freq = T * A.freq;
    d.op3Ratio = A.op3Ratio;
    d.op2Ratio = B.op2Ratio;
    d.pitchDepth = clamp2(h.punch) * B.pitchDepth;
    d.pitchTime = B.pitchTime;
    // FM depth grows with the square of the knob and shrinks at low velocity. For the Snare at fm
    // 1 this is 0.45² × 14 ≈ 2.84 at velocity 1, and 0.55 of that at velocity 0.
    d.fmDepth = fm * fm * 14.0 * (0.45 * v + 0.55);
    d.fmDecay = B.fmDecay;
    d.feedback = B.feedback;
    d.fold = B.fold;
    d.noiseMix = std::min(clamp2(h.noise) * B.noiseMix, 1.0);
    d.noiseMode = A.noiseMode;
    d.noiseHz = C * A.noiseHz;
    d.noiseQ = A.noiseQ;
    d.noiseDecay = D * B.decay * A.noiseDecayFactor;
    d.noiseLevel = A.noiseLevel;
    d.decay = D * B.decay;
    d.drive = std::min(double(h.drive) + B.drive, 1.0);
    d.hpHz = C * A.hpHz;
    d.clapCount = A.clapCount;
    d.clapSpacing = A.clapSpacing;
    d.level = double(h.level) * v * A.level;
    // The wave is cleared here; blendBodyHit sets the record's frame on the blended result.
    d.wave = nullptr;
    return d;
}

double clampVelocity(double v) noexcept
{
    return clampedOr(v, 0.0, 1.0, 0.0);
}
} // namespace

BodyHit buildBodyHit(const BodyKnobs& k, const CornerWeights& w, int note, const float* waveFrame) noexcept
{
    BodyHit h;
    h.mat[0] = typeIndex(k.b_mat_a);
    h.mat[1] = typeIndex(k.b_mat_b);
    h.mat[2] = typeIndex(k.b_mat_c);
    h.mat[3] = typeIndex(k.b_mat_d);
    // Bilinear weights give the position back: x = wB + wD, y = wC + wD.
    h.x = float(w.w[1] + w.w[3]);
    h.y = float(w.w[2] + w.w[3]);
    // Note 36 keeps the knob tune, while note 48 adds 12 semitones. The sum is held to ±96 only
    // later, in sanitized.
    h.tune = k.b_tune + float(note - 36);
    h.decay = k.b_decay;
    h.tone = k.b_tone;
    h.fm = k.b_fm;
    h.punch = k.b_punch;
    h.noise = k.b_noise;
    h.drive = k.b_drive;
    h.level = k.b_level;
    h.wave = waveFrame;
    return h;
}

DrumHit cornerDrumHit(int type, const BodyHit& hit, double velocity) noexcept
{
    return voiceCorner(std::clamp(type, 0, kBodyTypeCount - 1), sanitized(hit), clampVelocity(velocity));
}

DrumHit blendBodyHit(const BodyHit& hit, double velocity) noexcept
{
    const BodyHit h = sanitized(hit);
    const double v = clampVelocity(velocity);
    const CornerWeights w = cornerWeights(h.x, h.y);

    DrumHit c[4];
    // All four corners share the sanitised record and velocity; only their drum types differ.
    for (int k = 0; k < 4; ++k) c[k] = voiceCorner(h.mat[k], h, v);

    // Fields not blended below keep this corner's value.
    DrumHit out = c[heaviestCorner(w)]; // algorithm, noiseMode, clapCount, clapSpacing

    // Each helper takes a pointer to a double member and writes the weighted blend of the four
    // corners' values into out.
    const auto geometric = [&](double DrumHit::*field)
    {
        const double vals[4] = {c[0].*field, c[1].*field, c[2].*field, c[3].*field};
        out.*field = blendGeometric(w, vals);
    };
    const auto linear = [&](double DrumHit::*field)
    {
        const double vals[4] = {c[0].*field, c[1].*field, c[2].*field, c[3].*field};
        out.*field = blendLinear(w, vals);
    };
    for (auto f :
         {&DrumHit::freq, &DrumHit::op3Ratio, &DrumHit::op2Ratio, &DrumHit::pitchTime, &DrumHit::fmDecay,
          &DrumHit::noiseHz, &DrumHit::noiseQ, &DrumHit::noiseDecay, &DrumHit::decay, &DrumHit::hpHz})
        geometric(f);
    for (auto f : {&DrumHit::pitchDepth, &DrumHit::fmDepth, &DrumHit::feedback, &DrumHit::fold,
                   &DrumHit::noiseMix, &DrumHit::noiseLevel, &DrumHit::drive, &DrumHit::level})
        linear(f);

    out.wave = h.wave;
    return out;
}

} // namespace aytumbo
