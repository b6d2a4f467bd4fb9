#pragma once

// The little picture of a single-cycle wave that the MACHINE corner thumbnails, the lane source
// choosers and the wave picker draw.

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

constexpr int kThumbFrameLength = 128;

// Draws into `area`: `frames` holds `frameCount` frames of 128 samples one after the other. With
// several frames the last is drawn faint behind the first; with none (or too few values) a picture
// chosen by `waveId` stands in.
void drawWaveThumb(juce::Graphics&, juce::Rectangle<float> area, int waveId, const std::vector<float>& frames,
                   int frameCount, juce::Colour colour);

// The stand-in picture of a wave without frames: 0 noise, 1 six bursts of noise, 2 a click every
// 32 samples over a faint ripple, 3 and above a swept tone.
std::array<float, kThumbFrameLength> waveThumbPlaceholder(int waveId);

// The 49 points of one frame's line in `area`, samples clamped to -1..1.
std::vector<juce::Point<float>> waveThumbPoints(juce::Rectangle<float> area, const float* frame);
