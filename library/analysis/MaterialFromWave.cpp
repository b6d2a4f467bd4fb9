/*
 * Turns one cycle of a wave into a METAL material: a direct DFT measures each harmonic, the
 * strongest are kept and ordered by number, and each becomes a mode spaced like a stiff string.
 * The Bar material comes back when nothing usable is found.
 */
#include "library/analysis/MaterialFromWave.h"

#include "engine/dsp/Dsp.h"
#include "engine/dsp/Finite.h"
#include "library/analysis/SoundSamples.h"

#include <algorithm>
#include <cmath>

namespace aytumbo
{

namespace
{
// Harmonics examined: up to 63 (all of a 128-sample wave below its Nyquist bin).
constexpr int kMaxHarmonics = 63;
} // namespace

MetalMaterial materialFromWave(const float* wave, int length, float stretch)
{
    MetalMaterial m = makeMaterial(kMaterialBar, 1);
    if (wave == nullptr || length <= 0) return m;

    // A 10-sample wave gives 4 harmonics and 128 or more samples give 63; a length of 1 or 2 gives
    // a count of at most 0, so the loop is skipped.
    const int count = length / 2 < 64 ? length / 2 - 1 : kMaxHarmonics;
    WaveHarmonic harmonics[kMaxHarmonics];
    for (int n = 1; n <= count; ++n)
    {
        double re = 0.0, im = 0.0;
        for (int j = 0; j < length; ++j)
        {
            const double x = finiteSample(wave[j]);
            const double phase = kTwoPi * double(n) * double(j) / double(length);
            re += x * std::cos(phase);
            im -= x * std::sin(phase);
        }
        harmonics[n - 1] = {n, float(std::sqrt(re * re + im * im))};
    }
    if (count <= 0) return m;

    std::stable_sort(harmonics, harmonics + count,
                     [](const WaveHarmonic& a, const WaveHarmonic& b) { return a.magnitude > b.magnitude; });
    const float g = std::max(harmonics[0].magnitude, 1e-9f);
    int taken = 0;
    while (taken < std::min(count, kMetalModes) && harmonics[taken].magnitude >= 0.004f * g) ++taken;
    if (taken == 0) return m;

    std::sort(harmonics, harmonics + taken,
              [](const WaveHarmonic& a, const WaveHarmonic& b) { return a.number < b.number; });

    const double s = clampedOr(double(stretch), 0.0, 1.0, 0.0);
    const double b = 0.06 * s * s;
    auto stiff = [b](double n) { return n * std::sqrt(1.0 + b * n * n); };
    const double n0 = harmonics[0].number;
    // With stretch 1 (B = 0.06), harmonic 2 over harmonic 1 gives 2 sqrt(1.24) / sqrt(1.06), about
    // 2.16.
    const double u = stiff(n0);
    for (int j = 0; j < kMetalModes; ++j)
    {
        if (j < taken)
        {
            const double n = harmonics[j].number;
            m.ratio[j] = float(stiff(n) / u);
            m.decayMul[j] = float(std::pow(n0 / n, 0.45));
            m.amp[j] = float(std::sqrt(double(harmonics[j].magnitude) / g));
        }
        else
        {
            // taken is at least 1 here, so slot j - 1 is always filled.
            m.ratio[j] = m.ratio[j - 1] * 1.07f;
            m.decayMul[j] = 0.1f;
            m.amp[j] = 0.0f;
        }
    }
    return m;
}

} // namespace aytumbo
