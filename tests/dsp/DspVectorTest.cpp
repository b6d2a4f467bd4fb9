// The shortcut forms of Dsp.h and Simd.h (vector slots, wrapped phases) must give the bits of the plain forms
// they stand in for, since voices switch between them freely.
#include "engine/dsp/Dsp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

using namespace aytumbo;

namespace
{

uint64_t bitsOf(double x)
{
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

bool sameDouble(double a, double b)
{
    return bitsOf(a) == bitsOf(b);
}

double nanWithBits(uint64_t bits)
{
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

} // namespace

TEST(DspVector, NoiseBipolar2GivesNoiseBipolarForEveryTwentyFourBitValue)
{
    // Every value of the 24 bits that count, in each of the four slots, with low bytes that vary
    // (they must be ignored).
    int64_t mismatches = 0;
    for (uint32_t u = 0; u < (1u << 24); ++u)
    {
        const uint32_t low = (u * 2654435761u) >> 24;
        const Uint4 x{(u << 8) | low, ((u ^ 0xffffffu) << 8) | (low ^ 0x5au),
                      (((u + 4096u) & 0xffffffu) << 8) | 0xffu, ((u * 7u) & 0xffffffu) << 8};
        const Double2 a = noiseBipolar2(x, 0), b = noiseBipolar2(x, 1);
        const double got[4] = {a[0], a[1], b[0], b[1]};
        for (int l = 0; l < 4; ++l)
            if (bitsOf(got[l]) != bitsOf(noiseBipolar(x[l]))) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(noiseBipolar2(Uint4{0u, 0xffffffffu, 0x80000000u, 0x800000ffu}, 1)[0], 0.0);
    EXPECT_FALSE(std::signbit(noiseBipolar2(Uint4{0u, 0u, 0x80000000u, 0u}, 1)[0])); // +0, not -0
}

TEST(DspVector, HalfRoundsUpIsWhereAddingAHalfReachesOne)
{
    EXPECT_EQ(kHalfRoundsUp + 0.5, 1.0);
    const double below = std::nextafter(kHalfRoundsUp, 0.0);
    EXPECT_LT(below + 0.5, 1.0);
    EXPECT_EQ(std::nextafter(0.5, 0.0), kHalfRoundsUp);
}

TEST(DspVector, FastSinWrappedGivesFastSinAroundEveryBranchPoint)
{
    // The comparison replaces floor(p + 0.5) for wrapped phases: checked for every double within
    // 2^20 steps of each place the choice could flip or the floor changes (0, 0.5, 1), and on a
    // fine grid over the whole -0.5..1.5 it is used on, in the scalar and the vector form.
    int64_t mismatches = 0;
    auto check = [&](double p)
    {
        const double want = fastSin(p);
        if (!sameDouble(fastSinWrapped(p), want)) ++mismatches;
        const Double2 v = fastSinWrapped2(Double2{p, -p});
        if (!sameDouble(v[0], want) || !sameDouble(v[1], fastSinWrapped(-p))) ++mismatches;
    };
    const double centres[] = {-0.5, 0.0, kHalfRoundsUp, 0.5, 1.0, 1.5};
    for (double c : centres)
    {
        double up = c, down = c;
        for (int k = 0; k < (1 << 20); ++k)
        {
            check(up);
            check(down);
            up = std::nextafter(up, 2.0);
            down = std::nextafter(down, -1.0);
        }
    }
    for (int k = 0; k <= (1 << 22); ++k) check(-0.5 + 2.0 * double(k) / double(1 << 22));
    const double specials[] = {-0.0,
                               std::numeric_limits<double>::denorm_min(),
                               0.25,
                               0.75,
                               std::numeric_limits<double>::quiet_NaN(),
                               nanWithBits(0xfff8000000012345u),
                               std::numeric_limits<double>::infinity()};
    for (double p : specials) check(p);
    EXPECT_EQ(mismatches, 0);
}
