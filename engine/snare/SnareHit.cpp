/*
 * Builds one snare hit's parameters from the lane's knobs. Each of the four corners picks one of
 * six preset rows from a table. The corners' values are blended by the corner weights, and the
 * knobs then shift or scale that blend. Pitch comes from the note and the tune knob.
 * snareMaterialIndex turns a parameter value into a row index, snareMaterial copies that row into
 * a SnareHit, and buildSnareHit does the blending and knob work.
 */
#include "engine/snare/SnareHit.h"
#include "engine/dsp/Finite.h"

#include <algorithm>
#include <cmath>

namespace aytumbo
{

namespace
{
// hz, body, bodyDecay, punch, snap, wires, length, tone, buzz, drive of the six corner sounds.
constexpr float kMaterials[kSnareMaterialCount][10] = {
    {185.0f, 0.6f, 0.2f, 0.4f, 0.5f, 0.7f, 0.6f, 0.55f, 0.3f, 0.0f},     // Classic
    {140.0f, 0.85f, 0.35f, 0.55f, 0.35f, 0.6f, 1.2f, 0.4f, 0.45f, 0.1f}, // Fat
    {290.0f, 0.45f, 0.12f, 0.25f, 0.8f, 0.75f, 0.35f, 0.8f, 0.2f, 0.0f}, // Piccolo
    {170.0f, 0.7f, 0.25f, 0.7f, 0.7f, 0.8f, 2.0f, 0.6f, 0.8f, 0.6f},     // Industrial
    {230.0f, 0.4f, 0.5f, 0.3f, 0.9f, 0.9f, 0.8f, 0.9f, 1.0f, 0.85f},     // Trash
    {200.0f, 0.15f, 0.1f, 0.0f, 0.05f, 0.9f, 0.5f, 0.35f, 0.0f, 0.0f},   // Brush
};

} // namespace

SnareHit snareMaterial(int index) noexcept
{
    // Clamping keeps any index inside the table, so -3 reads Classic and 9 reads Brush.
    const float* m = kMaterials[std::clamp(index, 0, kSnareMaterialCount - 1)];
    SnareHit hit;
    hit.hz = m[0];
    hit.body = m[1];
    hit.bodyDecay = m[2];
    hit.punch = m[3];
    hit.snap = m[4];
    hit.wires = m[5];
    hit.length = m[6];
    hit.tone = m[7];
    hit.buzz = m[8];
    hit.drive = m[9];
    return hit;
}

int snareMaterialIndex(float value) noexcept
{
    // The negated test also catches NaN, which fails every comparison, so NaN and negative values
    // both give row 0.
    if (!(value >= 0.0f)) return 0;
    // Catches large values and infinity before the int conversion. For example, 7.0 gives 5, and
    // 2.7 falls through to 2 (Piccolo).
    if (value >= float(kSnareMaterialCount - 1)) return kSnareMaterialCount - 1;
    return int(value);
}

SnareHit buildSnareHit(const SnareKnobs& knobs, const CornerWeights& weights, int note, uint32_t seed,
                       const float* wave) noexcept
{
    const SnareHit defaults;
    const float mats[4] = {knobs.s_mat_a, knobs.s_mat_b, knobs.s_mat_c, knobs.s_mat_d};
    float hz[4], body[4], bodyDecay[4], punch[4], snap[4], wires[4], length[4], tone[4], buzz[4], drive[4];
    for (int c = 0; c < 4; ++c)
    {
        const SnareHit m = snareMaterial(snareMaterialIndex(mats[c]));
        hz[c] = m.hz;
        body[c] = m.body;
        bodyDecay[c] = m.bodyDecay;
        punch[c] = m.punch;
        snap[c] = m.snap;
        wires[c] = m.wires;
        length[c] = m.length;
        tone[c] = m.tone;
        buzz[c] = m.buzz;
        drive[c] = m.drive;
    }

    // Amount knobs shift the blend by their distance from their default.
    auto shifted = [&weights](float knob, const float(&v)[4], double knobDefault)
    { return float(shiftAmount(finiteOr(knob, knobDefault), blendLinear(weights, v), knobDefault)); };

    SnareHit hit;
    // Note 48 at tune 0 plays the blend's own pitch. Note 60 adds 12 semitones, so exp2(1) doubles
    // the blended hz.
    const double semitones = finiteOr(knobs.s_tune, 0.0) + double(note) - 48.0;
    hit.hz = float(std::exp2(semitones / 12.0) * blendGeometric(weights, hz));
    hit.body = shifted(knobs.s_body, body, defaults.body);
    hit.punch = shifted(knobs.s_punch, punch, defaults.punch);
    hit.snap = shifted(knobs.s_snap, snap, defaults.snap);
    hit.wires = shifted(knobs.s_wires, wires, defaults.wires);
    hit.tone = shifted(knobs.s_tone, tone, defaults.tone);
    hit.buzz = shifted(knobs.s_buzz, buzz, defaults.buzz);
    // Drive is added, not shifted: its knob default is 0, so the default knob leaves the blended
    // drive unchanged.
    hit.drive = float(clampUnit(finiteOr(knobs.s_drive, 0.0) + blendLinear(weights, drive)));
    // Time knobs scale the blended time by knob / the Classic corner's value (the knob's default),
    // so the knob at its default leaves the blend exactly as it is.
    hit.bodyDecay = float(std::clamp(finiteOr(knobs.s_body_decay, defaults.bodyDecay) *
                                         blendGeometric(weights, bodyDecay) / defaults.bodyDecay,
                                     0.02, 2.0));
    // Knob 1.2 doubles the blended length. With a 2.0 s blend, knob 3.0 would give 10 s, which the
    // clamp limits to 5.
    hit.length = float(std::clamp(finiteOr(knobs.s_length, defaults.length) *
                                      blendGeometric(weights, length) / defaults.length,
                                  0.04, 5.0));
    // Level is not blended; it comes from the knob alone.
    hit.level = float(finiteOr(knobs.s_level, defaults.level));
    hit.seed = seed;
    hit.wave = wave;
    return hit;
}

} // namespace aytumbo
