/*
 * A plain chorus. Each sample's mono sum goes into a 65536-sample ring buffer and is read back by
 * up to three voices, whose delays are a smoothed base time scaled by sine LFOs. A slow drift LFO
 * pulls the left and right read points apart. reset, which the constructor runs at 48 kHz, arms
 * the next setParams to jump straight to its targets; later calls only move the targets, and
 * process glides towards them.
 */
#include "ChorusReference.h"

#include "engine/dsp/Dsp.h"

#include <algorithm>
#include <cmath>

namespace chorusref
{

namespace
{
constexpr float kRateTable[11] = {0.0001f, 0.01f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 1.0f};
constexpr float kDepthTable[11] = {0.0001f, 0.001f, 0.01f, 0.02f, 0.05f, 0.07f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
constexpr int kTableSize = 8192;

// A knob 0..1 read at knob x 10 with linear interpolation.
float tableAt(const float (&table)[11], float x)
{
    if (!(x >= 0.0f)) return table[0];
    if (x >= 1.0f) return table[10];
    const float pos = x * 10.0f;
    const int i = std::min(int(pos), 9);
    return table[i] + (table[i + 1] - table[i]) * (pos - float(i));
}

float towards(float value, float target, float step)
{
    return value < target ? std::min(value + step, target) : std::max(value - step, target);
}
} // namespace

// The sine table has one extra entry repeating the first, so interpolating at the last index still
// has a neighbour. Depth entries run from 0.25 at index 0, through 1 at 4095, to nearly 4 at the
// top.
ChorusReference::ChorusReference()
    : buffer(65536, 0.0f), sineTable(kTableSize + 1), depthTable(kTableSize)
{
    for (int i = 0; i < kTableSize; ++i)
    {
        sineTable[size_t(i)] = float(std::sin(aytumbo::kTwoPi * i / kTableSize));
        depthTable[size_t(i)] = float(std::pow(4.0, i / 4095.0 - 1.0));
    }
    sineTable[kTableSize] = sineTable[0];
    reset(48000.0);
}

void ChorusReference::reset(double rate)
{
    samplesPerMs = float(rate * 0.001);
    smoothCoef = float(1.0 - std::exp(-1.0 / (0.04 * rate)));
    gainStep = float(1.0 / (0.01 * rate));
    wetTarget = dryTarget = wet = dry = 0.5f;
    std::fill(buffer.begin(), buffer.end(), 0.0f);
    writeIndex = 0;
    baseMs = 5.0f;
    for (auto& l : lfo) l = {float(1.0 / rate), 0.0f, 0.015f, 0.0f};
    depth = 0.5f;
    std::fill(std::begin(mod), std::end(mod), 0.0f);
    driftDepth = 0.1f;
    driftLeftMs = driftRightMs = 0.0f;
    snapNext = true;
}

void ChorusReference::setParams(float rate, float depthKnob, float mix, float typeValue)
{
    mix = aytumbo::clampUnit(mix);
    wetTarget = mix;
    dryTarget = 1.0f - mix;
    if (!std::isfinite(typeValue)) typeValue = 0.0f;
    // The type sets how many voices play: one below the first threshold, two below the second, and
    // three above it. A non-finite type counts as 0, which gives one voice.
    type = typeValue < 0.23333335f ? 0 : (typeValue < 0.56666666f ? 1 : 2);
    depthTarget = std::min(tableAt(kDepthTable, depthKnob), 1.0f);
    const float r = tableAt(kRateTable, rate);
    lfo[0].rateHz = std::max(r, 1e-6f);
    lfo[1].rateHz = std::max(0.707106f * r, 1e-6f);
    lfo[2].rateHz = std::max(0.353553f * r, 1e-6f);
    lfo[3].rateHz = 0.02f;
    driftDepth = 0.05f;
    if (snapNext)
    {
        wet = wetTarget;
        dry = dryTarget;
        depth = depthTarget;
        baseMs = 20.0f;
        voiceGain[1] = type >= 1 ? 1.0f : 0.0f;
        voiceGain[2] = type == 2 ? 1.0f : 0.0f;
        driftLeftMs = driftDepth * 50.0f * (1.0f + lfo[3].value);
        driftRightMs = driftDepth * 50.0f * (1.0f - lfo[3].value);
        snapNext = false;
    }
}

float ChorusReference::advance(Lfo& l) const
{
    // Phase counts table entries: with an increment of one over a 48 kHz rate and 1 Hz, it gains
    // about 0.17 per sample. The wrap keeps phase at most 8191, so i + 1 reaches the guard entry
    // at most.
    l.phase += l.increment * float(kTableSize) * l.rateHz;
    while (l.phase > float(kTableSize) - 1.0f) l.phase -= float(kTableSize);
    const int i = int(l.phase);
    l.value = sineTable[size_t(i)] + (sineTable[size_t(i) + 1] - sineTable[size_t(i)]) * (l.phase - float(i));
    return l.value;
}

float ChorusReference::depthFactor(float sine) const
{
    // A sine of 0 lands on index 4095, a factor of 1. At full depth, +1 reaches index 8190 (about
    // 4) and -1 reaches index 0 (0.25). i is capped at 8190 so that i + 1 stays in the table.
    const float x = std::min(std::max(sine * depth * 4095.0f + 4095.0f, 0.0f), float(kTableSize) - 1.0f);
    const int i = std::min(int(x), kTableSize - 2);
    return depthTable[size_t(i)] + (depthTable[size_t(i) + 1] - depthTable[size_t(i)]) * (x - float(i));
}

float ChorusReference::readVoice(float d) const
{
    // The three weights sum to 1 for any f. The uint16_t casts wrap j, j - 1 and j - 2 around the
    // 65536-sample buffer, and the clamp keeps the oldest read inside it. The result is negated.
    d = std::min(std::max(d, 0.0f), 65532.0f);
    const int k = int(d);
    const float f = d - float(k);
    const uint16_t j = uint16_t(writeIndex - k);
    return -(0.5f * (1.0f - f) * (1.0f - f) * buffer[j] + (0.5f + f - f * f) * buffer[uint16_t(j - 1)] +
             0.5f * f * f * buffer[uint16_t(j - 2)]);
}

float ChorusReference::voice(int v, float driftMs) const
{
    return readVoice((mod[v] * baseMs + driftMs) * samplesPerMs);
}

void ChorusReference::step(float& left, float& right)
{
    if (smoothing)
    {
        wet += (wetTarget - wet) * smoothCoef;
        dry += (dryTarget - dry) * smoothCoef;
        depth += (depthTarget - depth) * smoothCoef;
        baseMs += (20.0f - baseMs) * smoothCoef;
    }
    // The order of steps matters: the sample is written before the voices read it, the voice LFOs
    // advance after the reads so that mod holds the next sample's delays, and writeIndex moves
    // last.
    buffer[writeIndex] = (left + right) * 0.5f;

    float wetL = voice(0, driftLeftMs), wetR = voice(0, driftRightMs);
    voiceGain[1] = towards(voiceGain[1], type >= 1 ? 1.0f : 0.0f, gainStep);
    voiceGain[2] = towards(voiceGain[2], type == 2 ? 1.0f : 0.0f, gainStep);
    for (int v = 1; v < 3; ++v)
        if (voiceGain[v] > 0.0f)
        {
            wetL += voiceGain[v] * voice(v, driftLeftMs);
            wetR += voiceGain[v] * voice(v, driftRightMs);
        }

    // The delays of the next sample: the LFOs of the playing voices, the last one first.
    for (int v = 2; v >= 0; --v)
        if (v == 0 || voiceGain[v] > 0.0f) mod[v] = depthFactor(advance(lfo[v]));

    left = wetL * wet + left * dry;
    right = wetR * wet + right * dry;

    const float drift = advance(lfo[3]);
    ++writeIndex;
    driftLeftMs = driftDepth * 50.0f * (1.0f + drift);
    driftRightMs = driftDepth * 50.0f * (1.0f - drift);
}

void ChorusReference::process(float* left, float* right, int n)
{
    // Smoothing is decided once per block, so a glide that settles mid-block keeps being smoothed
    // to the block's end. Within the thresholds, the values jump to their targets instead.
    smoothing = std::fabs(wet - wetTarget) > 1e-4f || std::fabs(depth - depthTarget) > 1e-4f ||
                std::fabs(baseMs - 20.0f) > 0.01f;
    if (!smoothing)
    {
        wet = wetTarget;
        dry = dryTarget;
        depth = depthTarget;
        baseMs = 20.0f;
    }
    for (int i = 0; i < n; ++i) step(left[i], right[i]);
}

} // namespace chorusref
