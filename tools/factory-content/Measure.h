#pragma once

// Renders a state with the instrument's own clock running and measures the output.

#include <juce_core/juce_core.h>

#include <array>

namespace factory
{

struct Loudness
{
    double rmsDb = -200;    // RMS of both channels over the render
    double windowDb = -200; // the loudest 50 ms window's RMS
    double peak = 0;        // largest magnitude
    bool finite = true;
};

// The state played for `beats` beats at its own tempo with only `soloLane` sounding (-1: all).
Loudness renderLoudness(const juce::MemoryBlock& state, double beats, int soloLane);

struct KitLoudness
{
    Loudness mix;
    std::array<Loudness, 5> lanes;
};

KitLoudness measureKit(const juce::MemoryBlock& state, double beats);

} // namespace factory
