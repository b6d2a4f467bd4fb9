#include "engine/dsp/Fft.h"

#include "engine/dsp/Dsp.h"

#include <cmath>
#include <utility>

namespace aytumbo
{

namespace
{
bool isPowerOfTwo(size_t n) noexcept
{
    return n != 0 && (n & (n - 1)) == 0;
}

// The plain product: std::complex's operator* also repairs infinite and NaN results, which
// finite input never produces, at several times the cost.
std::complex<double> times(std::complex<double> a, std::complex<double> b) noexcept
{
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

void bitReverse(std::vector<std::complex<double>>& a) noexcept
{
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
}
} // namespace

void fft(std::vector<std::complex<double>>& data)
{
    const size_t n = data.size();
    if (!isPowerOfTwo(n)) return;
    bitReverse(data);
    for (size_t len = 2; len <= n; len <<= 1)
    {
        // Twiddle exp(-2 pi i / len), advanced by repeated multiplication along each butterfly.
        const double angle = -kTwoPi / double(len);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        const size_t half = len / 2;
        for (size_t i = 0; i < n; i += len)
        {
            std::complex<double> w(1.0, 0.0);
            for (size_t j = 0; j < half; ++j)
            {
                const std::complex<double> u = data[i + j];
                const std::complex<double> v = times(data[i + j + half], w);
                data[i + j] = u + v;
                data[i + j + half] = u - v;
                w = times(w, step);
            }
        }
    }
}

} // namespace aytumbo
