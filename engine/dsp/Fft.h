#pragma once

// In-place complex FFT in double precision, shared by the library's sound analysis and the tests'
// spectrum measurements. Message thread or tests; never called from the audio callback.

#include <complex>
#include <vector>

namespace aytumbo
{

// Forward transform, no scaling: X[k] = sum x[n] exp(-2 pi i k n / N). Iterative radix-2
// decimation in time. N must be a power of two; any other length (including 0) is left as it is.
void fft(std::vector<std::complex<double>>& data);

} // namespace aytumbo
