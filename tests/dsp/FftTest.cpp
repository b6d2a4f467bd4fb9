#include "engine/dsp/Fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

using namespace aytumbo;

namespace
{
using Complex = std::complex<double>;
constexpr double kPiD = 3.14159265358979323846;

// X[k] = sum x[n] exp(-2 pi i k n / N), the twiddle taken from k n mod N so it stays exact.
std::vector<Complex> directDft(const std::vector<Complex>& x)
{
    const size_t n = x.size();
    std::vector<Complex> out(n);
    for (size_t k = 0; k < n; ++k)
    {
        Complex sum = 0.0;
        for (size_t j = 0; j < n; ++j)
            sum += x[j] * std::polar(1.0, -2.0 * kPiD * double((k * j) % n) / double(n));
        out[k] = sum;
    }
    return out;
}

std::vector<Complex> randomSignal(size_t n, std::mt19937& rng)
{
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    std::vector<Complex> x(n);
    for (Complex& v : x) v = {d(rng), d(rng)};
    return x;
}
} // namespace

TEST(Fft, MatchesTheDirectTransformOverSizesAndRandomInputs)
{
    std::mt19937 rng(20261212);
    for (size_t n : {1u, 2u, 4u, 8u, 16u, 128u, 1024u, 4096u})
        for (int trial = 0; trial < 3; ++trial)
        {
            SCOPED_TRACE(testing::Message() << "N " << n << " trial " << trial);
            const std::vector<Complex> x = randomSignal(n, rng);
            const std::vector<Complex> expected = directDft(x);
            std::vector<Complex> y = x;
            fft(y);
            double worst = 0.0;
            for (size_t k = 0; k < n; ++k) worst = std::max(worst, std::abs(y[k] - expected[k]));
            // Both sums are of N terms of size about 1; rounding grows no faster than N eps.
            EXPECT_LT(worst, 1e-13 * double(n) + 1e-14);
        }
}

TEST(Fft, ForwardDirectionWithoutScaling)
{
    // A single cycle of exp(+2 pi i n / N) lands in bin 1 with magnitude N; no other bin holds energy.
    const size_t n = 64;
    std::vector<Complex> x(n);
    for (size_t j = 0; j < n; ++j) x[j] = std::polar(1.0, 2.0 * kPiD * double(j) / double(n));
    fft(x);
    EXPECT_NEAR(x[1].real(), double(n), 1e-10);
    EXPECT_NEAR(x[1].imag(), 0.0, 1e-10);
    for (size_t k = 0; k < n; ++k)
        if (k != 1) { EXPECT_LT(std::abs(x[k]), 1e-10) << "bin " << k; }
}

TEST(Fft, LengthsThatAreNotPowersOfTwoAreLeftAsTheyAre)
{
    std::mt19937 rng(7);
    for (size_t n : {0u, 3u, 6u, 100u, 4095u})
    {
        const std::vector<Complex> x = randomSignal(n, rng);
        std::vector<Complex> y = x;
        fft(y);
        EXPECT_EQ(y, x) << "N " << n;
    }
}
