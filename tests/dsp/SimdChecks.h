// Every helper of the vector layer against its scalar form, slot by slot, to the bit, over special
// values (both zeros, denormals, huge values, infinities, NaNs) and many random ones. Included by
// one test file per build of the layer (SSE2 and the plain fallback); SIMD_SUITE names the suite.
#pragma once

#ifndef SIMD_SUITE
#error "define SIMD_SUITE before including this file"
#endif

#include "engine/dsp/Dsp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
using namespace aytumbo;

// Reinterprets the bytes of x as another type of the same width. It is used one way to compare
// exact bit patterns and the other way to build NaNs with chosen payloads. The static_assert
// rejects a width mismatch at compile time.
template <typename To, typename From>
To bitsAs(From x)
{
    static_assert(sizeof(To) == sizeof(From), "same size");
    To t;
    std::memcpy(&t, &x, sizeof t);
    return t;
}

// Same bits; with `anyNaN`, any NaN also matches any NaN (which NaN an operation on two NaNs
// returns depends on the operand order the compiler picks, for the scalar form as for the vector).
bool same(float a, float b, bool anyNaN)
{
    // Bit equality, unlike ==, tells +0 from -0 and counts two NaNs with the same bits as equal.
    // The any-NaN escape applies only when the case asks for it, so a wrong sign of zero is still
    // caught.
    return bitsAs<uint32_t>(a) == bitsAs<uint32_t>(b) || (anyNaN && std::isnan(a) && std::isnan(b));
}
bool same(double a, double b, bool anyNaN)
{
    return bitsAs<uint64_t>(a) == bitsAs<uint64_t>(b) || (anyNaN && std::isnan(a) && std::isnan(b));
}

// Seventeen significant digits are enough to print any double, and any float after widening,
// without loss, so a failure message shows the exact input and outputs.
template <typename T>
std::string show(T x)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", double(x));
    return text;
}

// The list with random values after it: ordinary ones near the ranges the engine uses, then any
// bit pattern at all (NaNs with payloads, denormals, huge values).
template <typename Bits, typename T, typename Rng>
std::vector<T> withRandom(std::vector<T> v, Rng rng)
{
    // The generator arrives by value. Each call with a freshly seeded engine therefore rebuilds
    // the same list, and every test that calls the input functions sees identical values in the
    // same order.
    std::uniform_real_distribution<T> near(T(-8), T(8));
    for (int i = 0; i < 3000; ++i) v.push_back(near(rng));
    // Bits must be as wide as T (bitsAs asserts it). Each random integer is taken as a raw float
    // or double pattern, so NaNs, infinities and denormals turn up among these inputs.
    for (int i = 0; i < 3000; ++i) v.push_back(bitsAs<T>(Bits(rng())));
    return v;
}

std::vector<float> floatInputs()
{
    using L = std::numeric_limits<float>;
    // 8388608 is 2^23, above which floats hold no fraction, and 8388607.5 lies just below it.
    // 16777217 is not a float and rounds on the way in. The values around ±2147483648 bracket the
    // int32 range that truncToInt must respect. 0xffc01234 and 0x7fa00001 are NaNs with payloads.
    std::vector<float> v = {0.0f, -0.0f, L::denorm_min(), -L::denorm_min(), 1e-40f, -1e-40f, L::min(), -L::min(),
                            1e-30f, 0.25f, -0.25f, 0.49999997f, 0.5f, -0.5f, 1.0f, -1.0f, 1.5f, -1.5f, 2.5f, -2.5f,
                            4.97f, -4.97f, 5.0f, -5.0f, 8388607.5f, 8388608.0f, -8388609.0f, 16777217.0f,
                            2147483520.0f, 2147483648.0f, -2147483648.0f, -2147483904.0f, 1e10f, -1e10f,
                            L::max(), -L::max(), L::infinity(), -L::infinity(), L::quiet_NaN(),
                            bitsAs<float>(0xffc01234u), bitsAs<float>(0x7fa00001u)};
    return withRandom<uint32_t>(v, std::mt19937(12345));
}

std::vector<double> doubleInputs()
{
    using L = std::numeric_limits<double>;
    // 4503599627370496 is 2^52, where doubles stop holding fractions, which is the top of the
    // floorNonNegative2 range. 3.4028235677973366e38 and 1e-46 sit at the upper and lower edges of
    // float range for the double-to-float conversion.
    std::vector<double> v = {0.0, -0.0, L::denorm_min(), -L::denorm_min(), 1e-310, L::min(), 1e-30, -1e-31,
                             0.25, kHalfRoundsUp, 0.5, -0.5, std::nextafter(1.0, 0.0), 1.0, -1.0, 1.5, -1.5, 2.5,
                             4.97, -4.97, 5.0, 4503599627370495.5, 4503599627370496.0, -4503599627370497.0,
                             1e300, -1e300, 3.4028235677973366e38, 1e-46, L::max(), -L::max(), L::infinity(),
                             -L::infinity(), L::quiet_NaN(), bitsAs<double>(0xfff8000000012345u),
                             bitsAs<double>(0x7ff4000000000001u)};
    return withRandom<uint64_t>(v, std::mt19937_64(6789));
}

std::vector<int32_t> intInputs()
{
    // The extremes exercise wrap-around, 0xffff and 0x10000 sit at the edge of the 0xFFFF mask,
    // and 16777217 has no exact float.
    std::vector<int32_t> v = {0, 1, -1, 2, 13, 0xffff, 0x10000, INT32_MAX, INT32_MIN, INT32_MAX - 1, INT32_MIN + 1,
                              16777217, -16777217};
    std::mt19937 rng(24680);
    for (int i = 0; i < 3000; ++i) v.push_back(int32_t(rng()));
    // Values from -100 to 99 make equal and neighbouring pairs common once the list is shuffled,
    // so ==, != and select see both outcomes often.
    for (int i = 0; i < 1000; ++i) v.push_back(int32_t(rng() % 200) - 100);
    return v;
}

// Input k of a vector: slot s of vector i takes value (i + 3 s) of the list, so every value meets
// every slot and neighbours differ.
template <typename T>
T pick(const std::vector<T>& v, size_t i, int s)
{
    // For example, with 10 values, vector 8 takes value (8 + 6) % 10 = 4 in slot 2. Because i runs
    // over every index, each value appears once in each slot.
    return v[(i + 3 * size_t(s)) % v.size()];
}

Float4 float4At(const std::vector<float>& v, size_t i)
{
    // Slot s must hold pick(v, i, s), because the checks compare got[s] with that same pick. The
    // constructor's arguments are taken to fill slots 0 to 3 in order.
    return Float4(pick(v, i, 0), pick(v, i, 1), pick(v, i, 2), pick(v, i, 3));
}
Double2 double2At(const std::vector<double>& v, size_t i)
{
    return Double2(pick(v, i, 0), pick(v, i, 1));
}
Int4 int4At(const std::vector<int32_t>& v, size_t i)
{
    return Int4(pick(v, i, 0), pick(v, i, 1), pick(v, i, 2), pick(v, i, 3));
}

// Second operands: the list again, in another order, so specials meet specials.
template <typename T>
std::vector<T> shuffled(std::vector<T> v, unsigned seed)
{
    // The seed is fixed, so the pairing is the same on every run. The list comes in by value,
    // which leaves the caller's copy in its original order.
    std::shuffle(v.begin(), v.end(), std::mt19937(seed));
    return v;
}

float truncRef(float x)
{
    // This is the scalar model of truncToInt followed by toFloat. In-range values truncate toward
    // zero. Anything outside [-2^31, 2^31), and NaN (where both comparisons fail), gives
    // INT32_MIN. The range test also keeps the scalar cast away from out-of-range conversions,
    // which C++ leaves undefined.
    return float(x >= -2147483648.0f && x < 2147483648.0f ? int32_t(x) : INT32_MIN);
}

int32_t wrap(int64_t x)
{
    // The 64-bit result is reduced modulo 2^32 through unsigned casts, so the reference never
    // overflows a signed int. For example, INT32_MAX + 1 = 2147483648 becomes 0x80000000, which is
    // INT32_MIN.
    return int32_t(uint32_t(uint64_t(x)));
}

// Vectors of the two element types, for the runners below.
template <typename T>
struct Slots;
// Maps an element type to its vector type, slot count and loader, so checkUnary and checkBinary
// are each written once for float and double.
template <>
struct Slots<float>
{
    using V = Float4;
    static constexpr int kSlots = 4;
    static V at(const std::vector<float>& v, size_t i) { return float4At(v, i); }
};
template <>
struct Slots<double>
{
    using V = Double2;
    static constexpr int kSlots = 2;
    static V at(const std::vector<double>& v, size_t i) { return double2At(v, i); }
};

template <typename T>
struct UnaryCase
{
    const char* name;
    // Captureless lambdas convert to these plain function pointers, which is what lets the case
    // tables hold lambdas.
    typename Slots<T>::V (*vec)(typename Slots<T>::V);
    T (*ref)(T);
    T lo, hi; // inputs outside are skipped (NaN is kept, and +0 when lo is above it)
    // Set only where the operation may pick between NaN operands. Otherwise NaNs must match bit
    // for bit.
    bool anyNaN;
};

template <typename T>
struct BinaryCase
{
    const char* name;
    typename Slots<T>::V (*vec)(typename Slots<T>::V, typename Slots<T>::V);
    T (*ref)(T, T);
    bool anyNaN;
};

// Every vector i is run in full. Each slot's result is then judged against the scalar form applied
// to the same input that pick placed in that slot.
template <typename T>
void checkUnary(const UnaryCase<T>& c, const std::vector<T>& in)
{
    int mismatches = 0;
    for (size_t i = 0; i < in.size(); ++i)
    {
        const auto got = c.vec(Slots<T>::at(in, i));
        for (int s = 0; s < Slots<T>::kSlots; ++s)
        {
            const T x = pick(in, i, s);
            // +0 is kept even when lo is above it. For example, floorNonNegative2 with lo =
            // denorm_min is still checked at +0 while -0 is skipped, since signbit marks it.
            const bool plusZero = x == T(0) && !std::signbit(x) && c.lo > T(0);
            // NaN fails every range comparison, so it is kept explicitly. Skipped slots were still
            // computed inside the vector but go unchecked.
            if (!plusZero && !std::isnan(x) && !(x >= c.lo && x <= c.hi)) continue;
            // The && evaluates the increment only on a mismatch. Every mismatch is counted, but
            // only the first three produce a detailed failure.
            if (!same(got[s], c.ref(x), c.anyNaN) && ++mismatches <= 3)
                ADD_FAILURE() << c.name << "(" << show(x) << ") = " << show(got[s]) << ", scalar " << show(c.ref(x));
        }
    }
    EXPECT_EQ(mismatches, 0) << c.name;
}

// Unlike the unary runner there is no range filter. Every pair of the list and its shuffled copy
// is checked.
template <typename T>
void checkBinary(const BinaryCase<T>& c, const std::vector<T>& in, const std::vector<T>& other)
{
    int mismatches = 0;
    for (size_t i = 0; i < in.size(); ++i)
    {
        const auto got = c.vec(Slots<T>::at(in, i), Slots<T>::at(other, i));
        for (int s = 0; s < Slots<T>::kSlots; ++s)
        {
            const T a = pick(in, i, s), b = pick(other, i, s);
            if (!same(got[s], c.ref(a, b), c.anyNaN) && ++mismatches <= 3)
                ADD_FAILURE() << c.name << "(" << show(a) << ", " << show(b) << ") = " << show(got[s]) << ", scalar "
                              << show(c.ref(a, b));
        }
    }
    EXPECT_EQ(mismatches, 0) << c.name;
}

} // namespace

TEST(SIMD_SUITE, FloatSlotFunctionsMatchTheirScalarForms)
{
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // fastSinNear4 is held to -1.5..1.5, plus NaNs. truncToInt is compared through toFloat, and
    // with the NaN escape off, since truncRef never returns NaN.
    const UnaryCase<float> cases[] = {
        {"abs4", [](Float4 x) { return abs4(x); }, [](float x) { return std::fabs(x); }, -kInf, kInf, false},
        {"negate", [](Float4 x) { return -x; }, [](float x) { return -x; }, -kInf, kInf, false},
        {"floor4", [](Float4 x) { return floor4(x); }, [](float x) { return std::floor(x); }, -kInf, kInf, true},
        {"fastSin4", [](Float4 x) { return fastSin4(x); }, [](float x) { return fastSin(x); }, -kInf, kInf, true},
        {"fastSinNear4", [](Float4 x) { return fastSinNear4(x); }, [](float x) { return fastSin(x); }, -1.5f, 1.5f,
         true},
        {"tanhPade4", [](Float4 x) { return tanhPade4(x); }, [](float x) { return tanhPade(x); }, -kInf, kInf, true},
        {"truncToInt", [](Float4 x) { return toFloat(truncToInt(x)); }, truncRef, -kInf, kInf, false},
    };
    const std::vector<float> in = floatInputs();
    for (const auto& c : cases) checkUnary(c, in);
}

TEST(SIMD_SUITE, DoubleSlotFunctionsMatchTheirScalarForms)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // floorNonNegative2 is checked only from the smallest denormal up to 2^52, with +0 and NaNs
    // added by the runner.
    const UnaryCase<double> cases[] = {
        {"abs2", [](Double2 x) { return abs2(x); }, [](double x) { return std::fabs(x); }, -kInf, kInf, false},
        {"negate", [](Double2 x) { return -x; }, [](double x) { return -x; }, -kInf, kInf, false},
        {"floor2", [](Double2 x) { return floor2(x); }, [](double x) { return std::floor(x); }, -kInf, kInf, true},
        {"floorNonNegative2", [](Double2 x) { return floorNonNegative2(x); }, [](double x) { return std::floor(x); },
         std::numeric_limits<double>::denorm_min(), 4503599627370496.0, true},
        {"wrapPhase2", [](Double2 x) { return wrapPhase2(x); }, [](double x) { return wrapPhase(x); }, -kInf, kInf,
         true},
        {"fastSin2", [](Double2 x) { return fastSin2(x); }, [](double x) { return fastSin(x); }, -kInf, kInf, true},
        {"fastSinWrapped2", [](Double2 x) { return fastSinWrapped2(x); }, [](double x) { return fastSinWrapped(x); },
         -kInf, kInf, true},
        {"tanhPade2", [](Double2 x) { return tanhPade2(x); }, [](double x) { return tanhPade(x); }, -kInf, kInf,
         true},
    };
    const std::vector<double> in = doubleInputs();
    for (const auto& c : cases) checkUnary(c, in);
}

TEST(SIMD_SUITE, FloatPairOperationsMatchTheScalarOnes)
{
    // The scalar-operand cases ignore their second vector. minOf and maxOf are held to the ternary
    // forms without the NaN escape. When the comparison fails, for NaN or for +0 against -0, the
    // second operand must come back with its exact bits. keepSlots must give +0 where the mask is
    // clear.
    const BinaryCase<float> cases[] = {
        {"+", [](Float4 a, Float4 b) { return a + b; }, [](float a, float b) { return a + b; }, true},
        {"-", [](Float4 a, Float4 b) { return a - b; }, [](float a, float b) { return a - b; }, true},
        {"*", [](Float4 a, Float4 b) { return a * b; }, [](float a, float b) { return a * b; }, true},
        {"/", [](Float4 a, Float4 b) { return a / b; }, [](float a, float b) { return a / b; }, true},
        {"+ 0.5", [](Float4 a, Float4) { return a + 0.5f; }, [](float a, float) { return a + 0.5f; }, true},
        {"1 -", [](Float4 a, Float4) { return 1.0f - a; }, [](float a, float) { return 1.0f - a; }, true},
        {"3 *", [](Float4 a, Float4) { return 3.0f * a; }, [](float a, float) { return 3.0f * a; }, true},
        {"/ 7", [](Float4 a, Float4) { return a / 7.0f; }, [](float a, float) { return a / 7.0f; }, true},
        {"minOf", [](Float4 a, Float4 b) { return minOf(a, b); }, [](float a, float b) { return a < b ? a : b; },
         false},
        {"maxOf", [](Float4 a, Float4 b) { return maxOf(a, b); }, [](float a, float b) { return a > b ? a : b; },
         false},
        {"orSignOf", [](Float4 a, Float4 b) { return orSignOf(a, b); },
         [](float a, float b) { return bitsAs<float>(bitsAs<uint32_t>(a) | (bitsAs<uint32_t>(b) & 0x80000000u)); },
         false},
        {"keepSlots", [](Float4 a, Float4 b) { return keepSlots(a, b < 0.5f); },
         [](float a, float b) { return b < 0.5f ? a : 0.0f; }, false},
        {"select", [](Float4 a, Float4 b) { return select(b > a, a, b); }, [](float a, float b) { return b > a ? a : b; },
         false},
        {"clampSlots", [](Float4 a, Float4) { return clampSlots(a, Float4(-2.5f), Float4(4.0f)); },
         [](float a, float) { return std::clamp(a, -2.5f, 4.0f); }, false},
        {"clampSlots from +0", [](Float4 a, Float4) { return clampSlots(a, Float4{}, Float4(4095.0f)); },
         [](float a, float) { return std::clamp(a, 0.0f, 4095.0f); }, false},
    };
    // Each case pairs the list with a copy shuffled by seed 99, so special values meet other
    // special values.
    const std::vector<float> in = floatInputs(), other = shuffled(in, 99);
    for (const auto& c : cases) checkBinary(c, in, other);
}

TEST(SIMD_SUITE, DoublePairOperationsMatchTheScalarOnes)
{
    // For "select !=", equal operands return b, so +0 against -0 must come back with b's sign. NaN
    // is never equal to anything, so it returns a.
    const BinaryCase<double> cases[] = {
        {"+", [](Double2 a, Double2 b) { return a + b; }, [](double a, double b) { return a + b; }, true},
        {"-", [](Double2 a, Double2 b) { return a - b; }, [](double a, double b) { return a - b; }, true},
        {"*", [](Double2 a, Double2 b) { return a * b; }, [](double a, double b) { return a * b; }, true},
        {"/", [](Double2 a, Double2 b) { return a / b; }, [](double a, double b) { return a / b; }, true},
        {"* 0.3", [](Double2 a, Double2) { return a * 0.3; }, [](double a, double) { return a * 0.3; }, true},
        {"1 -", [](Double2 a, Double2) { return 1.0 - a; }, [](double a, double) { return 1.0 - a; }, true},
        {"minOf", [](Double2 a, Double2 b) { return minOf(a, b); }, [](double a, double b) { return a < b ? a : b; },
         false},
        {"maxOf", [](Double2 a, Double2 b) { return maxOf(a, b); }, [](double a, double b) { return a > b ? a : b; },
         false},
        {"orSignOf", [](Double2 a, Double2 b) { return orSignOf(a, b); },
         [](double a, double b) {
             return bitsAs<double>(bitsAs<uint64_t>(a) | (bitsAs<uint64_t>(b) & 0x8000000000000000u));
         },
         false},
        {"select", [](Double2 a, Double2 b) { return select(a <= b, a, b); },
         [](double a, double b) { return a <= b ? a : b; }, false},
        {"select !=", [](Double2 a, Double2 b) { return select(a != b, a, b); },
         [](double a, double b) { return a != b ? a : b; }, false},
        {"clampSlots", [](Double2 a, Double2) { return clampSlots(a, Double2(-1.0), Double2(1.0)); },
         [](double a, double) { return std::clamp(a, -1.0, 1.0); }, false},
    };
    // Same pairing as the float operations, with seed 77.
    const std::vector<double> in = doubleInputs(), other = shuffled(in, 77);
    for (const auto& c : cases) checkBinary(c, in, other);
}
TEST(SIMD_SUITE, ComparisonsGiveAllOnesOrAllZerosAsTheScalarComparisonHolds)
{
    struct Case
    {
        const char* name;
        Int4 (*f4)(Float4, Float4);
        Int64x2 (*d2)(Double2, Double2);
        // One double reference serves both widths. Widening float to double is exact, so every
        // comparison keeps its float outcome.
        bool (*ref)(double, double);
    };
    const Case cases[] = {
        {"<", [](Float4 a, Float4 b) { return a < b; }, [](Double2 a, Double2 b) { return a < b; },
         [](double a, double b) { return a < b; }},
        {"<=", [](Float4 a, Float4 b) { return a <= b; }, [](Double2 a, Double2 b) { return a <= b; },
         [](double a, double b) { return a <= b; }},
        {">", [](Float4 a, Float4 b) { return a > b; }, [](Double2 a, Double2 b) { return a > b; },
         [](double a, double b) { return a > b; }},
        {">=", [](Float4 a, Float4 b) { return a >= b; }, [](Double2 a, Double2 b) { return a >= b; },
         [](double a, double b) { return a >= b; }},
        {"==", [](Float4 a, Float4 b) { return a == b; }, [](Double2 a, Double2 b) { return a == b; },
         [](double a, double b) { return a == b; }},
        {"!=", [](Float4 a, Float4 b) { return a != b; }, [](Double2 a, Double2 b) { return a != b; },
         [](double a, double b) { return a != b; }},
    };
    // Fixed seeds 5 and 6 give each element type its own fixed partner order.
    const std::vector<float> fa = floatInputs(), fb = shuffled(fa, 5);
    const std::vector<double> da = doubleInputs(), db = shuffled(da, 6);
    for (const Case& c : cases)
    {
        int mismatches = 0;
        for (size_t i = 0; i < fa.size(); ++i)
        {
            // A true slot must be all ones, which reads as -1 in a signed slot, and a false slot
            // must be 0.
            const Int4 m = c.f4(float4At(fa, i), float4At(fb, i));
            for (int s = 0; s < 4; ++s)
                if (m[s] != (c.ref(pick(fa, i, s), pick(fb, i, s)) ? -1 : 0)) ++mismatches;
            // A float-beside-scalar comparison takes the scalar in every slot.
            const Int4 lt = float4At(fa, i) < pick(fb, i, 0);
            for (int s = 0; s < 4; ++s)
                if (lt[s] != (pick(fa, i, s) < pick(fb, i, 0) ? -1 : 0)) ++mismatches;
        }
        for (size_t i = 0; i < da.size(); ++i)
        {
            // Int64x2 slots are 64 bits wide, so a true result must read as -1 across the whole
            // 64-bit slot.
            const Int64x2 m = c.d2(double2At(da, i), double2At(db, i));
            for (int s = 0; s < 2; ++s)
                if (m[s] != (c.ref(pick(da, i, s), pick(db, i, s)) ? -1 : 0)) ++mismatches;
        }
        EXPECT_EQ(mismatches, 0) << c.name;
    }
}

TEST(SIMD_SUITE, IntegerOperationsWrapAndShiftAsThe32BitScalarOnes)
{
    struct Case
    {
        const char* name;
        Int4 (*vec)(Int4, Int4);
        int32_t (*ref)(int32_t, int32_t);
    };
    // The references stay in defined behaviour: sums go through wrap, and the left shift is done
    // on unsigned. The right shift of a negative value is built as complement, logical shift,
    // complement, which fills with ones. For example, -1 becomes 0, shifts to 0, and comes back as
    // -1.
    const Case cases[] = {
        {"+", [](Int4 a, Int4 b) { return a + b; }, [](int32_t a, int32_t b) { return wrap(int64_t(a) + b); }},
        {"-", [](Int4 a, Int4 b) { return a - b; }, [](int32_t a, int32_t b) { return wrap(int64_t(a) - b); }},
        {"&", [](Int4 a, Int4 b) { return a & b; }, [](int32_t a, int32_t b) { return a & b; }},
        {"|", [](Int4 a, Int4 b) { return a | b; }, [](int32_t a, int32_t b) { return a | b; }},
        {"^", [](Int4 a, Int4 b) { return a ^ b; }, [](int32_t a, int32_t b) { return a ^ b; }},
        {"~", [](Int4 a, Int4) { return ~a; }, [](int32_t a, int32_t) { return ~a; }},
        {"<", [](Int4 a, Int4 b) { return a < b; }, [](int32_t a, int32_t b) { return a < b ? -1 : 0; }},
        {">", [](Int4 a, Int4 b) { return a > b; }, [](int32_t a, int32_t b) { return a > b ? -1 : 0; }},
        {"<=", [](Int4 a, Int4 b) { return a <= b; }, [](int32_t a, int32_t b) { return a <= b ? -1 : 0; }},
        {">=", [](Int4 a, Int4 b) { return a >= b; }, [](int32_t a, int32_t b) { return a >= b ? -1 : 0; }},
        {"==", [](Int4 a, Int4 b) { return a == b; }, [](int32_t a, int32_t b) { return a == b ? -1 : 0; }},
        {"!=", [](Int4 a, Int4 b) { return a != b; }, [](int32_t a, int32_t b) { return a != b ? -1 : 0; }},
        {"select", [](Int4 a, Int4 b) { return select(a < b, b, a); }, [](int32_t a, int32_t b) { return a < b ? b : a; }},
        {"<< 13", [](Int4 a, Int4) { return a << 13; }, [](int32_t a, int32_t) { return int32_t(uint32_t(a) << 13); }},
        {">> 17", [](Int4 a, Int4) { return a >> 17; },
         [](int32_t a, int32_t) { return a < 0 ? ~int32_t(~uint32_t(a) >> 17) : int32_t(uint32_t(a) >> 17); }},
        {"& scalar", [](Int4 a, Int4) { return a & 0xFFFF; }, [](int32_t a, int32_t) { return a & 0xFFFF; }},
        {"scalar +", [](Int4 a, Int4) { return 7 + a; }, [](int32_t a, int32_t) { return wrap(int64_t(a) + 7); }},
    };
    const std::vector<int32_t> in = intInputs(), other = shuffled(in, 3);
    for (const Case& c : cases)
    {
        int mismatches = 0;
        for (size_t i = 0; i < in.size(); ++i)
        {
            // Each pair is formed slot by slot from the list and its shuffled copy, exactly as the
            // reference receives them.
            const Int4 got = c.vec(int4At(in, i), int4At(other, i));
            for (int s = 0; s < 4; ++s)
                if (got[s] != c.ref(pick(in, i, s), pick(other, i, s)) && ++mismatches <= 3)
                    ADD_FAILURE() << c.name << "(" << pick(in, i, s) << ", " << pick(other, i, s) << ") = " << got[s];
        }
        EXPECT_EQ(mismatches, 0) << c.name;
    }
}

TEST(SIMD_SUITE, ConversionsRoundAsTheScalarCasts)
{
    // int -> float rounds to nearest (16777217 is not a float); double -> float rounds too and
    // overflows to infinity, keeps NaN and the sign of zero.
    const std::vector<int32_t> ints = intInputs();
    const std::vector<double> ds = doubleInputs();
    int mismatches = 0;
    for (size_t i = 0; i < ints.size(); ++i)
    {
        const Float4 f = toFloat(int4At(ints, i));
        for (int s = 0; s < 4; ++s)
            if (!same(f[s], float(pick(ints, i, s)), false)) ++mismatches;
    }
    for (size_t i = 0; i < ds.size(); ++i)
    {
        // lo and hi come from neighbouring vectors. toFloat packs lo into slots 0 and 1 and hi
        // into slots 2 and 3, as the want array spells out.
        const Double2 lo = double2At(ds, i), hi = double2At(ds, i + 1);
        const Float4 f = toFloat(lo, hi);
        const float want[4] = {float(lo[0]), float(lo[1]), float(hi[0]), float(hi[1])};
        for (int s = 0; s < 4; ++s)
            if (!same(f[s], want[s], false)) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0);
    // Truncation toward zero, and the one out-of-range answer for NaN and what does not fit.
    // (Read at run time: the compiler may fold a constant conversion by other rules.)
    volatile float raw[4] = {-1.75f, 2147483648.0f, std::numeric_limits<float>::quiet_NaN(), -0.5f};
    // Expected results: -1.75 truncates to -1, -0.5 to 0, and both 2^31 and NaN give INT32_MIN.
    const Int4 t = truncToInt(Float4(raw[0], raw[1], raw[2], raw[3]));
    EXPECT_EQ(t[0], -1);
    EXPECT_EQ(t[1], INT32_MIN);
    EXPECT_EQ(t[2], INT32_MIN);
    EXPECT_EQ(t[3], 0);
}

TEST(SIMD_SUITE, NoiseStatesStepAndTurnToNoiseAsTheScalarGenerator)
{
    std::mt19937 rng(4242);
    int mismatches = 0;
    for (int i = 0; i < 20000; ++i)
    {
        const auto next = [&] { return uint32_t(rng()) | 1u; }; // xorshift32 states are never 0
        // On the first pass, slots 2 and 3 hold the top-bit-only and all-ones states, so the
        // shifts move bits across the word edges.
        uint32_t s[4] = {next(), next(), i == 0 ? 0x80000000u : next(), i == 0 ? 0xffffffffu : next()};
        Uint4 v = loadUint4(s);
        // The vector step and the four scalar steps must reach the same states. Both the raw
        // states and the noise drawn from them are compared slot by slot.
        xorshift32x4(v);
        for (int k = 0; k < 4; ++k) xorshift32(s[k]);
        const Double2 a = noiseBipolar2(v, 0), b = noiseBipolar2(v, 1);
        const double got[4] = {a[0], a[1], b[0], b[1]};
        for (int k = 0; k < 4; ++k)
        {
            if (v[k] != s[k]) ++mismatches;
            if (!same(got[k], noiseBipolar(s[k]), false)) ++mismatches;
        }
        uint32_t back[4];
        storeUint4(back, v);
        // Storing must give back exactly the four scalar states, in slot order.
        if (std::memcmp(back, s, sizeof back) != 0) ++mismatches;
        // The bit operations and shifts the generator is made of.
        const Uint4 x(s[0], s[1], s[2], s[3]);
        // Uint4 shifts must be logical, like the uint32_t ones in the reference. A vector shifted
        // by 29 must leave no stray top bits.
        const Uint4 mix = ((x << 3) ^ (x >> 29)) | (x & 0x00ff00ffu);
        for (int k = 0; k < 4; ++k)
            if (mix[k] != (((s[k] << 3) ^ (s[k] >> 29)) | (s[k] & 0x00ff00ffu))) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(SIMD_SUITE, LoadsStoresGathersAndSlotAccessMoveValuesUnchanged)
{
    // Values whose bits must survive: NaN payloads, -0, denormals.
    const std::vector<float> in = floatInputs();
    const std::vector<double> din = doubleInputs();
    // Starting at four successive offsets moves each load and store across every float position
    // relative to the buffer start. The buffer sizes cover offset plus one vector.
    for (int offset = 0; offset < 4; ++offset)
    {
        float out[12] = {};
        const Float4 v = load4(in.data() + offset);
        store4(out + offset, v);
        for (int s = 0; s < 4; ++s)
        {
            EXPECT_TRUE(same(v[s], in[size_t(offset + s)], false));
            EXPECT_TRUE(same(out[offset + s], in[size_t(offset + s)], false));
        }
        double dout[6] = {};
        const Double2 d = load2(din.data() + offset);
        store2(dout + offset, d);
        for (int s = 0; s < 2; ++s) EXPECT_TRUE(same(dout[offset + s], din[size_t(offset + s)], false));
    }
    // Index 7 appears twice to show that a gather may repeat a source. Index 39 of the float list
    // is a NaN with a payload, whose bits must come through.
    const Int4 at(7, 0, 39, 7);
    const Float4 g = gather4(in.data(), at);
    for (int s = 0; s < 4; ++s) EXPECT_TRUE(same(g[s], in[size_t(at[s])], false));

    Float4 f(1.0f, 2.0f, 3.0f, 4.0f);
    // Setting one slot must leave the others as they were.
    f.set(2, -0.0f);
    EXPECT_TRUE(same(f[2], -0.0f, false));
    EXPECT_EQ(f[3], 4.0f);
    Int4 i4{};
    i4.set(1, -5);
    EXPECT_EQ(i4[1], -5);
    Int64x2 m{};
    m.set(1, -1);
    EXPECT_EQ(m[0], 0);
    EXPECT_EQ(m[1], -1);
    Double2 run[2] = {};
    // Slot k of a run of Double2 lives in run[k / 2][k % 2], so slot 3 is run[1][1], as the last
    // check confirms. Untouched slots stay +0.
    setSlot(run, 3, din[32]); // a NaN
    setSlot(run, 0, -0.0);
    EXPECT_TRUE(same(getSlot(run, 3), din[32], false));
    EXPECT_TRUE(same(getSlot(run, 0), -0.0, false));
    EXPECT_TRUE(same(getSlot(run, 1), 0.0, false));
    EXPECT_TRUE(same(run[1][1], din[32], false));
}

TEST(SIMD_SUITE, TransposeTurnsRowsIntoColumns)
{
    const std::vector<float> in = floatInputs();
    // Blocks of sixteen are taken every 509 values, starting at the specials at the front. For any
    // block, the check reads the whole block of sixteen, r[0..3][0..3].
    for (size_t i = 0; i + 16 <= in.size(); i += 509)
    {
        Float4 r[4] = {load4(&in[i]), load4(&in[i + 4]), load4(&in[i + 8]), load4(&in[i + 12])};
        // Afterwards row r holds slot r of the four original vectors. For example, r[1][2] = in[i
        // + 9].
        transpose4(r[0], r[1], r[2], r[3]);
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col)
                EXPECT_TRUE(same(r[row][col], in[i + size_t(4 * col + row)], false)) << row << "," << col;
    }
}

TEST(SIMD_SUITE, MaskQueriesSeeEverySlot)
{
    struct Case
    {
        Int4 i;
        bool any, consecutive;
    };
    // The expected flags show the rule: consecutive means each slot is one more than the one
    // before. That includes the step from INT32_MAX to INT32_MIN, and excludes equal or gapped
    // slots.
    const Case cases[] = {
        {Int4(0, 0, 0, 0), false, false},   {Int4(0, 0, 0, -1), true, false},
        {Int4(-1, 0, 0, 0), true, false},   {Int4(5, 6, 7, 8), false, true},
        {Int4(5, 6, 8, 8), false, false},   {Int4(INT32_MAX, INT32_MIN, INT32_MIN + 1, INT32_MIN + 2), true, true},
        {Int4(-1, -1, -1, -1), true, false}, {Int4(-3, -2, -1, 0), true, true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(any(c.i < 0), c.any) << c.i[0] << " " << c.i[3];
        EXPECT_EQ(consecutive(c.i), c.consecutive) << c.i[0] << " " << c.i[3];
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(all(Double2(0.5, -3.0) < 1.0));
    EXPECT_FALSE(all(Double2(0.5, 1.0) < 1.0));
    // A comparison with NaN is false, so one NaN slot is enough to make all fail. In the any
    // checks below, NaN likewise never counts as true.
    EXPECT_FALSE(all(Double2(nan, 0.0) < 1.0));
    EXPECT_TRUE(any(Double2(nan, 2.0) > 1.0));
    EXPECT_FALSE(any(Double2(nan, -0.0) > 0.0));
    // Masks combine with |, & and ~ before the query, as the engine builds compound conditions.
    EXPECT_TRUE(any((Double2(1.0, 0.0) < 0.5) | (Double2(0.0, 1.0) > 2.0)));
    EXPECT_FALSE(any((Double2(1.0, 0.0) < 0.5) & (Double2(0.0, 1.0) > 2.0)));
    EXPECT_TRUE(any(~(Double2(1.0, 3.0) < 2.0)));
    EXPECT_FALSE(any(~(Double2(1.0, 0.0) < 2.0)));
}

TEST(SIMD_SUITE, AnyNotBelowFindsEveryLoudOrBadSampleWherever)
{
    const float bad[] = {2.0f, -2.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                         1.0f};
    // Lengths 0 to 13 include every remainder modulo 4, so a sample in a partial tail is also
    // found. The base values, 0.5 and -0.999, all lie below 1.0 in magnitude.
    for (int n = 0; n <= 13; ++n)
    {
        float x[13];
        for (int k = 0; k < 13; ++k) x[k] = k % 2 == 0 ? 0.5f : -0.999f;
        EXPECT_FALSE(anyNotBelow(x, n, 1.0f)) << n;
        for (int at = 0; at < n; ++at)
            for (float b : bad)
            {
                const float keep = x[at];
                // Each bad value is planted at every position within the length and then restored.
                // It includes -2.0, so the limit applies to magnitude, and 1.0 itself, which is
                // not below the limit. Infinity and NaN must also be caught.
                x[at] = b;
                EXPECT_TRUE(anyNotBelow(x, n, 1.0f)) << n << " " << at << " " << b;
                x[at] = keep;
            }
    }
}
