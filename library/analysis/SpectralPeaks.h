#pragma once

// Peak picking on the summed magnitude spectrum of a sound analysis. Message thread.

#include "library/analysis/SoundAnalysis.h"

#include <vector>

namespace aytumbo
{

// The local maxima of `spectrum` (kAnalysisBins bins of an FFT of kAnalysisFftSize points at
// sampleRate) between minHz and maxHz (bins 2..2046) that reach 0.003 of the largest bin there
// and that no bin within two exceeds, strongest first; a peak within half a semitone
// (|ln ratio| < 0.03) of a stronger one is dropped; at most maxCount. A band with no energy, or
// none within 100 dB of the loudest bin anywhere, gives none.
std::vector<SpectralPeak> strongestDistinctPeaks(const std::vector<float>& spectrum, double sampleRate,
                                                 float minHz, float maxHz, int maxCount);

} // namespace aytumbo
