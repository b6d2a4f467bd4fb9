/*
 * Draws a small picture of a single-cycle wave. drawWaveThumb strokes one or two frames of 128
 * samples through waveThumbPoints, which turns a frame into 49 points across the area. When the
 * frames are missing or too few, it strokes a computed picture from waveThumbPlaceholder instead.
 */
#include "editor/widgets/WaveThumb.h"

#include "engine/dsp/Dsp.h"

#include <cmath>

std::array<float, kThumbFrameLength> waveThumbPlaceholder(int waveId)
{
    std::array<float, kThumbFrameLength> v{};
    // Seeded from the wave id, so each id draws the same noise on every paint.
    uint32_t state = uint32_t(waveId) * 977u + 0x1234567u; // wraps as 32-bit unsigned
    constexpr double twoPi = 6.283185307179586;
    for (int i = 0; i < kThumbFrameLength; ++i)
    {
        const double f = double(i) / kThumbFrameLength;
        double s;
        if (waveId <= 1)
        {
            const double n = aytumbo::noiseBipolar(aytumbo::xorshift32(state));
            // Wave 0 is steady noise. Any other id up to 1, negative ones included, plays the
            // noise loud for the first half of each sixth of the cycle and near silent for the
            // second half, which gives six bursts.
            s = waveId == 0 ? 0.7 * n : n * (f * 6.0 - std::floor(f * 6.0) < 0.5 ? 0.9 : 0.08);
        }
        else if (waveId == 2)
            s = i % 32 <= 2 ? 0.95 - 0.3 * (i % 32) : 0.05 * std::sin(60.0 * f);
        else
            s = 0.8 * std::sin(twoPi * f * (2.0 * std::sin(twoPi * f) + 4.0));
        v[size_t(i)] = float(s);
    }
    return v;
}

std::vector<juce::Point<float>> waveThumbPoints(juce::Rectangle<float> area, const float* frame)
{
    constexpr int points = 49;
    std::vector<juce::Point<float>> p;
    p.reserve(points);
    for (int i = 0; i < points; ++i)
    {
        // The index steps 128/48 samples per point, so point 3 reads sample 8. The 49th point
        // wraps to sample 0, so the line ends where it began.
        const float sample = juce::jlimit(-1.0f, 1.0f, frame[(i * kThumbFrameLength / 48) % kThumbFrameLength]);
        p.push_back({area.getX() + float(i) * area.getWidth() / 48.0f,
                     area.getY() + area.getHeight() / 2.0f - 0.42f * area.getHeight() * sample});
    }
    return p;
}

void drawWaveThumb(juce::Graphics& g, juce::Rectangle<float> area, int waveId, const std::vector<float>& frames,
                   int frameCount, juce::Colour colour)
{
    const auto drawWavePath = [&](const float* frame, float alpha, float thickness)
    {
        const auto points = waveThumbPoints(area, frame);
        juce::Path path;
        path.startNewSubPath(points.front());
        for (size_t i = 1; i < points.size(); ++i) path.lineTo(points[i]);
        g.setColour(colour.withAlpha(alpha));
        g.strokePath(path, juce::PathStrokeType(thickness, juce::PathStrokeType::mitered,
                                                juce::PathStrokeType::butt));
    };

    // Needs at least frameCount whole frames in the vector. The faint copy of the last frame
    // starts 128 x (frameCount - 1) values in.
    if (frameCount > 0 && frames.size() / kThumbFrameLength >= size_t(frameCount))
    {
        if (frameCount > 1) drawWavePath(frames.data() + kThumbFrameLength * size_t(frameCount - 1), 0.3f, 1.0f);
        drawWavePath(frames.data(), 1.0f, 1.6f);
        return;
    }
    const auto placeholder = waveThumbPlaceholder(waveId);
    drawWavePath(placeholder.data(), 0.75f, 1.2f);
}
