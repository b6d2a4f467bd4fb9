#pragma once

// Frames cut from test sounds and what a MACHINE note on them sounds like.

#include "FrameSounds.h"
#include "common/ProcessorHarness.h"
#include "common/Signal.h"
#include "engine/waves/FramesFromSound.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace wavetest
{

struct CutFrames
{
    std::vector<float> frames;
    int count = 0;
    double hz = 0.0;
};

inline CutFrames cut(const std::vector<float>& sound, int maxFrames = 32)
{
    CutFrames c;
    c.count = aytumbo::framesFromSound(sound, 48000.0, c.frames, maxFrames, &c.hz);
    return c;
}

inline void install(AyTumboProcessor& p, const CutFrames& c, const char* name)
{
    p.installWaveFileFrames(c.frames, c.count, name, juce::String("/sounds/") + name + ".wav", c.hz);
}

// The lane plays only the "From file" wave part: every corner on material 4, "m_wave" 95 and an
// open filter, without the lane's space reverb. A note falls 60 dB in 0.5 s and its voice ends 80 dB down,
// after about 0.67 s.
inline void playWavePartOnly(testproc::ProcessorHarness& h)
{
    for (const char* id : {"m_mat_a", "m_mat_b", "m_mat_c", "m_mat_d"}) h.set(id, 4.0f);
    h.set("m_wave", 95.0f);
    h.set("m_decay", 0.5f);
    h.set("m_tone", 1.0f);
    h.set("space", 0.0f);
}

// Largest magnitude within 3 % of hz.
inline double levelNear(const std::vector<double>& spectrum, double hz, size_t fftSize, double rate = 48000.0)
{
    const double bin = hz * double(fftSize) / rate;
    const size_t lo = size_t(bin * 0.97), hi = std::min(spectrum.size() - 1, size_t(bin * 1.03) + 1);
    double m = 0.0;
    for (size_t i = lo; i <= hi; ++i) m = std::max(m, spectrum[i]);
    return m;
}

struct NoteSound
{
    double fundamental = 0.0;    // spectral peak, Hz
    double secondHarmonic = 0.0; // level at twice the note's pitch relative to the pitch
};

// One MACHINE note (60..71) rendered for 0.5 s: its spectral peak and the level of its second harmonic.
inline NoteSound playNote(testproc::ProcessorHarness& h, int note)
{
    const auto r = h.render(24000, {{0, note}});
    const double pitch = 220.0 * std::pow(2.0, (note - 60) / 12.0);
    const auto spectrum = testsig::magnitudeSpectrum(r.left, 2400, 16384);
    NoteSound s;
    s.fundamental = testsig::spectralPeak(r.left, 2400, 16384, 48000.0, 50.0, 5000.0);
    s.secondHarmonic = levelNear(spectrum, 2.0 * pitch, 16384) / levelNear(spectrum, pitch, 16384);
    return s;
}

} // namespace wavetest
