/*
 * Renders a saved instrument state offline at 48 kHz in 512-sample blocks and reduces the stereo
 * output to loudness figures. renderLoudness loads the state, optionally solos one lane, starts
 * the clock, renders enough blocks to cover the requested beats at the state's own tempo, and
 * hands both channels to measure. measureKit makes six such renders: the full mix and then each of
 * the five lanes soloed.
 */
#include "Measure.h"

#include "plugin/AyTumboProcessor.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace factory
{

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

double toDb(double power)
{
    // Flooring power at 1e-20 makes silence read -200 dB, the same as Loudness's defaults.
    return 10.0 * std::log10(std::max(power, 1e-20));
}

Loudness measure(const std::vector<float>& left, const std::vector<float>& right)
{
    Loudness result;
    // 0.05 s at 48000 Hz gives windows of 2400 samples.
    const size_t window = size_t(kRate * 0.05);
    double total = 0, windowSum = 0, loudestWindow = 0;
    for (size_t i = 0; i < left.size(); ++i)
    {
        const double power = 0.5 * (double(left[i]) * left[i] + double(right[i]) * right[i]);
        // Once any sample is NaN or infinite the flag stays false for the rest of the render.
        result.finite = result.finite && std::isfinite(left[i]) && std::isfinite(right[i]);
        result.peak = std::max({result.peak, double(std::abs(left[i])), double(std::abs(right[i]))});
        total += power;
        windowSum += power;
        // Only complete windows are compared, so a trailing partial window never counts toward
        // windowDb.
        if ((i + 1) % window == 0)
        {
            loudestWindow = std::max(loudestWindow, windowSum / double(window));
            windowSum = 0;
        }
    }
    // Dividing by at least 1 keeps an empty render from dividing by zero.
    result.rmsDb = toDb(total / double(std::max<size_t>(left.size(), 1)));
    result.windowDb = toDb(loudestWindow);
    return result;
}
} // namespace

Loudness renderLoudness(const juce::MemoryBlock& state, double beats, int soloLane)
{
    AyTumboProcessor processor;
    processor.setStateInformation(state.getData(), int(state.getSize()));
    if (soloLane >= 0) processor.setParam(aytumbo::kLaneIds[soloLane].solo, 1.0f);
    processor.prepareToPlay(kRate, kBlock);
    processor.setClockRunning(true);

    const double bpm = processor.paramValue("bpm");
    // Example: 4 beats at 120 bpm is 2 s, or 96000 samples; the loop then rounds up to whole
    // blocks, 188 blocks of 512 = 96256 samples.
    const long total = long(beats * 60.0 / bpm * kRate);
    std::vector<float> left, right;
    juce::AudioBuffer<float> buffer(2, kBlock);
    juce::MidiBuffer midi;
    for (long done = 0; done < total; done += kBlock)
    {
        buffer.clear();
        midi.clear();
        processor.processBlock(buffer, midi);
        left.insert(left.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + kBlock);
        right.insert(right.end(), buffer.getReadPointer(1), buffer.getReadPointer(1) + kBlock);
    }
    return measure(left, right);
}

KitLoudness measureKit(const juce::MemoryBlock& state, double beats)
{
    KitLoudness result;
    result.mix = renderLoudness(state, beats, -1);
    for (int lane = 0; lane < 5; ++lane) result.lanes[size_t(lane)] = renderLoudness(state, beats, lane);
    return result;
}

} // namespace factory
