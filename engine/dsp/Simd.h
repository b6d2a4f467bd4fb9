#pragma once

// Four floats, four 32-bit integers or two doubles processed side by side, for independent channels
// of one unit (resonator modes, reverb lines, the voices of one lane, left and right). Every slot
// does exactly the IEEE operation the scalar code would, so a slot's result is the scalar result
// to the bit. Built on SSE2 where the compiler has it (every x86-64 compiler, MSVC included), else
// on plain arrays that compute the same bits. Masks from comparisons hold all ones (true) or all
// zeros (false) in each slot, and select() picks by them. As with plain floats, `Float4 x;` is
// left unset and `Float4{}` (or `= {}`) is all +0.

#include <cmath>
#include <cstdint>
#include <cstring>

#if !defined(AYTUMBO_SIMD_SCALAR) && (defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2))
#define AYTUMBO_SIMD_SSE2 1
#include <emmintrin.h>
#else
#define AYTUMBO_SIMD_SSE2 0
#endif

#if defined(_MSC_VER) && !defined(__clang__)
#define AYTUMBO_SIMD_INLINE __forceinline
#else
#define AYTUMBO_SIMD_INLINE inline __attribute__((always_inline))
#endif

namespace aytumbo
{

// The smallest double p for which p + 0.5 rounds to at least 1 (0.5 - 2^-54; see fastSinWrapped).
constexpr double kHalfRoundsUp = 0.5 - 1.0 / 18014398509481984.0;

// The two builds keep their types apart, so a program may hold both (the tests do).
#if AYTUMBO_SIMD_SSE2
inline namespace simd_sse2
#else
inline namespace simd_scalar
#endif
{

#define SIMD_FN AYTUMBO_SIMD_INLINE

#if AYTUMBO_SIMD_SSE2
// ---------------------------------------------------------------------------------------------
// SSE2

namespace simd_detail
{
// Slot i of a register seen as elements E. Read from a copy (a constant slot of a register becomes
// one shuffle), written in place (a vector in memory gets one scalar store).
template <typename E, typename R>
SIMD_FN E slotOf(R r, int i) noexcept
{
    alignas(16) E s[sizeof(R) / sizeof(E)];
    std::memcpy(s, &r, sizeof r);
    return s[i];
}
template <typename E, typename R>
SIMD_FN void setSlotOf(R& r, int i, E x) noexcept
{
    std::memcpy(reinterpret_cast<unsigned char*>(&r) + size_t(i) * sizeof(E), &x, sizeof x);
}
} // namespace simd_detail

struct Int4
{
    __m128i v;
    Int4() = default;
    SIMD_FN explicit Int4(__m128i x) noexcept : v(x) {}
    SIMD_FN explicit Int4(int32_t x) noexcept : v(_mm_set1_epi32(x)) {}
    SIMD_FN Int4(int32_t a, int32_t b, int32_t c, int32_t d) noexcept : v(_mm_setr_epi32(a, b, c, d)) {}
    SIMD_FN int32_t operator[](int i) const noexcept { return simd_detail::slotOf<int32_t>(v, i); }
    SIMD_FN void set(int i, int32_t x) noexcept { simd_detail::setSlotOf(v, i, x); }
};

struct Uint4
{
    __m128i v;
    Uint4() = default;
    SIMD_FN explicit Uint4(__m128i x) noexcept : v(x) {}
    SIMD_FN Uint4(uint32_t a, uint32_t b, uint32_t c, uint32_t d) noexcept
        : v(_mm_setr_epi32(int32_t(a), int32_t(b), int32_t(c), int32_t(d)))
    {
    }
    SIMD_FN uint32_t operator[](int i) const noexcept { return simd_detail::slotOf<uint32_t>(v, i); }
};

struct Int64x2
{
    __m128i v;
    Int64x2() = default;
    SIMD_FN explicit Int64x2(__m128i x) noexcept : v(x) {}
    SIMD_FN int64_t operator[](int i) const noexcept { return simd_detail::slotOf<int64_t>(v, i); }
    SIMD_FN void set(int i, int64_t x) noexcept { simd_detail::setSlotOf(v, i, x); }
};

struct Float4
{
    __m128 v;
    Float4() = default;
    SIMD_FN explicit Float4(__m128 x) noexcept : v(x) {}
    SIMD_FN explicit Float4(float x) noexcept : v(_mm_set1_ps(x)) {}
    SIMD_FN Float4(float a, float b, float c, float d) noexcept : v(_mm_setr_ps(a, b, c, d)) {}
    SIMD_FN float operator[](int i) const noexcept { return simd_detail::slotOf<float>(v, i); }
    SIMD_FN void set(int i, float x) noexcept { simd_detail::setSlotOf(v, i, x); }
};

struct Double2
{
    __m128d v;
    Double2() = default;
    SIMD_FN explicit Double2(__m128d x) noexcept : v(x) {}
    SIMD_FN explicit Double2(double x) noexcept : v(_mm_set1_pd(x)) {}
    SIMD_FN Double2(double a, double b) noexcept : v(_mm_setr_pd(a, b)) {}
    SIMD_FN double operator[](int i) const noexcept { return simd_detail::slotOf<double>(v, i); }
    SIMD_FN void set(int i, double x) noexcept { simd_detail::setSlotOf(v, i, x); }
};

// Float4 arithmetic and comparisons.
SIMD_FN Float4 operator+(Float4 a, Float4 b) noexcept { return Float4(_mm_add_ps(a.v, b.v)); }
SIMD_FN Float4 operator-(Float4 a, Float4 b) noexcept { return Float4(_mm_sub_ps(a.v, b.v)); }
SIMD_FN Float4 operator*(Float4 a, Float4 b) noexcept { return Float4(_mm_mul_ps(a.v, b.v)); }
SIMD_FN Float4 operator/(Float4 a, Float4 b) noexcept { return Float4(_mm_div_ps(a.v, b.v)); }
SIMD_FN Float4 operator-(Float4 a) noexcept { return Float4(_mm_xor_ps(a.v, _mm_set1_ps(-0.0f))); }
SIMD_FN Int4 operator<(Float4 a, Float4 b) noexcept { return Int4(_mm_castps_si128(_mm_cmplt_ps(a.v, b.v))); }
SIMD_FN Int4 operator<=(Float4 a, Float4 b) noexcept { return Int4(_mm_castps_si128(_mm_cmple_ps(a.v, b.v))); }
SIMD_FN Int4 operator>(Float4 a, Float4 b) noexcept { return Int4(_mm_castps_si128(_mm_cmpgt_ps(a.v, b.v))); }
SIMD_FN Int4 operator>=(Float4 a, Float4 b) noexcept { return Int4(_mm_castps_si128(_mm_cmpge_ps(a.v, b.v))); }
SIMD_FN Int4 operator==(Float4 a, Float4 b) noexcept { return Int4(_mm_castps_si128(_mm_cmpeq_ps(a.v, b.v))); }
SIMD_FN Int4 operator!=(Float4 a, Float4 b) noexcept { return Int4(_mm_castps_si128(_mm_cmpneq_ps(a.v, b.v))); }

// Double2 arithmetic and comparisons.
SIMD_FN Double2 operator+(Double2 a, Double2 b) noexcept { return Double2(_mm_add_pd(a.v, b.v)); }
SIMD_FN Double2 operator-(Double2 a, Double2 b) noexcept { return Double2(_mm_sub_pd(a.v, b.v)); }
SIMD_FN Double2 operator*(Double2 a, Double2 b) noexcept { return Double2(_mm_mul_pd(a.v, b.v)); }
SIMD_FN Double2 operator/(Double2 a, Double2 b) noexcept { return Double2(_mm_div_pd(a.v, b.v)); }
SIMD_FN Double2 operator-(Double2 a) noexcept { return Double2(_mm_xor_pd(a.v, _mm_set1_pd(-0.0))); }
SIMD_FN Int64x2 operator<(Double2 a, Double2 b) noexcept { return Int64x2(_mm_castpd_si128(_mm_cmplt_pd(a.v, b.v))); }
SIMD_FN Int64x2 operator<=(Double2 a, Double2 b) noexcept { return Int64x2(_mm_castpd_si128(_mm_cmple_pd(a.v, b.v))); }
SIMD_FN Int64x2 operator>(Double2 a, Double2 b) noexcept { return Int64x2(_mm_castpd_si128(_mm_cmpgt_pd(a.v, b.v))); }
SIMD_FN Int64x2 operator>=(Double2 a, Double2 b) noexcept { return Int64x2(_mm_castpd_si128(_mm_cmpge_pd(a.v, b.v))); }
SIMD_FN Int64x2 operator==(Double2 a, Double2 b) noexcept { return Int64x2(_mm_castpd_si128(_mm_cmpeq_pd(a.v, b.v))); }
SIMD_FN Int64x2 operator!=(Double2 a, Double2 b) noexcept { return Int64x2(_mm_castpd_si128(_mm_cmpneq_pd(a.v, b.v))); }

// Int4: wrapping arithmetic, bits, shifts (right shifts keep the sign), signed comparisons.
SIMD_FN Int4 operator+(Int4 a, Int4 b) noexcept { return Int4(_mm_add_epi32(a.v, b.v)); }
SIMD_FN Int4 operator-(Int4 a, Int4 b) noexcept { return Int4(_mm_sub_epi32(a.v, b.v)); }
SIMD_FN Int4 operator&(Int4 a, Int4 b) noexcept { return Int4(_mm_and_si128(a.v, b.v)); }
SIMD_FN Int4 operator|(Int4 a, Int4 b) noexcept { return Int4(_mm_or_si128(a.v, b.v)); }
SIMD_FN Int4 operator^(Int4 a, Int4 b) noexcept { return Int4(_mm_xor_si128(a.v, b.v)); }
SIMD_FN Int4 operator~(Int4 a) noexcept { return Int4(_mm_xor_si128(a.v, _mm_set1_epi32(-1))); }
SIMD_FN Int4 operator<<(Int4 a, int n) noexcept { return Int4(_mm_slli_epi32(a.v, n)); }
SIMD_FN Int4 operator>>(Int4 a, int n) noexcept { return Int4(_mm_srai_epi32(a.v, n)); }
SIMD_FN Int4 operator<(Int4 a, Int4 b) noexcept { return Int4(_mm_cmplt_epi32(a.v, b.v)); }
SIMD_FN Int4 operator>(Int4 a, Int4 b) noexcept { return Int4(_mm_cmpgt_epi32(a.v, b.v)); }
SIMD_FN Int4 operator==(Int4 a, Int4 b) noexcept { return Int4(_mm_cmpeq_epi32(a.v, b.v)); }
SIMD_FN Int4 operator<=(Int4 a, Int4 b) noexcept { return ~(a > b); }
SIMD_FN Int4 operator>=(Int4 a, Int4 b) noexcept { return ~(a < b); }
SIMD_FN Int4 operator!=(Int4 a, Int4 b) noexcept { return ~(a == b); }

// Uint4: bits and logical shifts (for xorshift states).
SIMD_FN Uint4 operator&(Uint4 a, Uint4 b) noexcept { return Uint4(_mm_and_si128(a.v, b.v)); }
SIMD_FN Uint4 operator|(Uint4 a, Uint4 b) noexcept { return Uint4(_mm_or_si128(a.v, b.v)); }
SIMD_FN Uint4 operator^(Uint4 a, Uint4 b) noexcept { return Uint4(_mm_xor_si128(a.v, b.v)); }
SIMD_FN Uint4 operator<<(Uint4 a, int n) noexcept { return Uint4(_mm_slli_epi32(a.v, n)); }
SIMD_FN Uint4 operator>>(Uint4 a, int n) noexcept { return Uint4(_mm_srli_epi32(a.v, n)); }
SIMD_FN Uint4 operator&(Uint4 a, uint32_t b) noexcept { return Uint4(_mm_and_si128(a.v, _mm_set1_epi32(int32_t(b)))); }
SIMD_FN Uint4 operator|(Uint4 a, uint32_t b) noexcept { return Uint4(_mm_or_si128(a.v, _mm_set1_epi32(int32_t(b)))); }

// Int64x2: bits of masks.
SIMD_FN Int64x2 operator&(Int64x2 a, Int64x2 b) noexcept { return Int64x2(_mm_and_si128(a.v, b.v)); }
SIMD_FN Int64x2 operator|(Int64x2 a, Int64x2 b) noexcept { return Int64x2(_mm_or_si128(a.v, b.v)); }
SIMD_FN Int64x2 operator~(Int64x2 a) noexcept { return Int64x2(_mm_xor_si128(a.v, _mm_set1_epi32(-1))); }

// Loads and stores of four floats or two doubles at any address.
SIMD_FN Float4 load4(const float* p) noexcept { return Float4(_mm_loadu_ps(p)); }
SIMD_FN void store4(float* p, Float4 x) noexcept { _mm_storeu_ps(p, x.v); }
SIMD_FN Double2 load2(const double* p) noexcept { return Double2(_mm_loadu_pd(p)); }
SIMD_FN void store2(double* p, Double2 x) noexcept { _mm_storeu_pd(p, x.v); }
SIMD_FN Uint4 loadUint4(const uint32_t* p) noexcept { return Uint4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))); }
SIMD_FN void storeUint4(uint32_t* p, Uint4 x) noexcept { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), x.v); }

// Slot by slot: m ? a : b (m a mask).
SIMD_FN Float4 select(Int4 m, Float4 a, Float4 b) noexcept
{
    const __m128 mf = _mm_castsi128_ps(m.v);
    return Float4(_mm_or_ps(_mm_and_ps(mf, a.v), _mm_andnot_ps(mf, b.v)));
}
SIMD_FN Double2 select(Int64x2 m, Double2 a, Double2 b) noexcept
{
    const __m128d md = _mm_castsi128_pd(m.v);
    return Double2(_mm_or_pd(_mm_and_pd(md, a.v), _mm_andnot_pd(md, b.v)));
}
SIMD_FN Int4 select(Int4 m, Int4 a, Int4 b) noexcept
{
    return Int4(_mm_or_si128(_mm_and_si128(m.v, a.v), _mm_andnot_si128(m.v, b.v)));
}

// Slots of x where keep is all ones; +0 elsewhere.
SIMD_FN Float4 keepSlots(Float4 x, Int4 keep) noexcept { return Float4(_mm_and_ps(x.v, _mm_castsi128_ps(keep.v))); }

// a > b ? a : b and a < b ? a : b, slot by slot: b where they compare false (NaN, +0 against -0).
SIMD_FN Float4 maxOf(Float4 a, Float4 b) noexcept { return Float4(_mm_max_ps(a.v, b.v)); }
SIMD_FN Float4 minOf(Float4 a, Float4 b) noexcept { return Float4(_mm_min_ps(a.v, b.v)); }
SIMD_FN Double2 maxOf(Double2 a, Double2 b) noexcept { return Double2(_mm_max_pd(a.v, b.v)); }
SIMD_FN Double2 minOf(Double2 a, Double2 b) noexcept { return Double2(_mm_min_pd(a.v, b.v)); }

// std::fabs: the sign bits cleared.
SIMD_FN Float4 abs4(Float4 x) noexcept { return Float4(_mm_and_ps(x.v, _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)))); }
SIMD_FN Double2 abs2(Double2 x) noexcept
{
    return Double2(_mm_and_pd(x.v, _mm_castsi128_pd(_mm_set_epi32(0x7fffffff, -1, 0x7fffffff, -1))));
}

// int32_t(x) slot by slot (toward zero); out of range and NaN give INT32_MIN.
SIMD_FN Int4 truncToInt(Float4 x) noexcept { return Int4(_mm_cvttps_epi32(x.v)); }
// float(i) slot by slot.
SIMD_FN Float4 toFloat(Int4 i) noexcept { return Float4(_mm_cvtepi32_ps(i.v)); }
// float(d) of the four slots of lo then hi.
SIMD_FN Float4 toFloat(Double2 lo, Double2 hi) noexcept
{
    return Float4(_mm_movelh_ps(_mm_cvtpd_ps(lo.v), _mm_cvtpd_ps(hi.v)));
}

// t with the sign bit of x added (or-ed in), slot by slot.
SIMD_FN Float4 orSignOf(Float4 t, Float4 x) noexcept { return Float4(_mm_or_ps(t.v, _mm_and_ps(x.v, _mm_set1_ps(-0.0f)))); }
SIMD_FN Double2 orSignOf(Double2 t, Double2 x) noexcept { return Double2(_mm_or_pd(t.v, _mm_and_pd(x.v, _mm_set1_pd(-0.0)))); }

// Some slot, or every slot, of a mask is true.
SIMD_FN bool any(Int4 m) noexcept { return _mm_movemask_ps(_mm_castsi128_ps(m.v)) != 0; }
SIMD_FN bool any(Int64x2 m) noexcept { return _mm_movemask_pd(_mm_castsi128_pd(m.v)) != 0; }
SIMD_FN bool all(Int64x2 m) noexcept { return _mm_movemask_pd(_mm_castsi128_pd(m.v)) == 3; }

// True when the slots of i are i[0], i[0] + 1, i[0] + 2, i[0] + 3 (wrapping), so one vector load
// fetches what a gather by i would.
SIMD_FN bool consecutive(Int4 i) noexcept
{
    const __m128i first = _mm_shuffle_epi32(i.v, 0);
    const __m128i run = _mm_add_epi32(first, _mm_setr_epi32(0, 1, 2, 3));
    return _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(run, i.v))) == 15;
}

// The four slots of four vectors exchanged: rows become columns.
SIMD_FN void transpose4(Float4& a, Float4& b, Float4& c, Float4& d) noexcept
{
    const __m128 t0 = _mm_unpacklo_ps(a.v, b.v), t1 = _mm_unpackhi_ps(a.v, b.v);
    const __m128 t2 = _mm_unpacklo_ps(c.v, d.v), t3 = _mm_unpackhi_ps(c.v, d.v);
    a = Float4(_mm_movelh_ps(t0, t2));
    b = Float4(_mm_movehl_ps(t2, t0));
    c = Float4(_mm_movelh_ps(t1, t3));
    d = Float4(_mm_movehl_ps(t3, t1));
}

// The doubles made of 32-bit halves (low half first): slots 0, 1 of lo and hi for half 0, slots
// 2, 3 for half 1.
SIMD_FN Double2 joinHalves(Uint4 lo, Uint4 hi, int half) noexcept
{
    return Double2(_mm_castsi128_pd(half == 0 ? _mm_unpacklo_epi32(lo.v, hi.v) : _mm_unpackhi_epi32(lo.v, hi.v)));
}

#else
// ---------------------------------------------------------------------------------------------
// Plain arrays: the same results to the bit. Integer arithmetic wraps as the vector's does.

struct Int4
{
    int32_t s[4];
    Int4() = default;
    explicit Int4(int32_t x) noexcept : s{x, x, x, x} {}
    Int4(int32_t a, int32_t b, int32_t c, int32_t d) noexcept : s{a, b, c, d} {}
    int32_t operator[](int i) const noexcept { return s[i]; }
    void set(int i, int32_t x) noexcept { s[i] = x; }
};

struct Uint4
{
    uint32_t s[4];
    Uint4() = default;
    Uint4(uint32_t a, uint32_t b, uint32_t c, uint32_t d) noexcept : s{a, b, c, d} {}
    uint32_t operator[](int i) const noexcept { return s[i]; }
};

struct Int64x2
{
    int64_t s[2];
    Int64x2() = default;
    int64_t operator[](int i) const noexcept { return s[i]; }
    void set(int i, int64_t x) noexcept { s[i] = x; }
};

struct Float4
{
    float s[4];
    Float4() = default;
    explicit Float4(float x) noexcept : s{x, x, x, x} {}
    Float4(float a, float b, float c, float d) noexcept : s{a, b, c, d} {}
    float operator[](int i) const noexcept { return s[i]; }
    void set(int i, float x) noexcept { s[i] = x; }
};

struct Double2
{
    double s[2];
    Double2() = default;
    explicit Double2(double x) noexcept : s{x, x} {}
    Double2(double a, double b) noexcept : s{a, b} {}
    double operator[](int i) const noexcept { return s[i]; }
    void set(int i, double x) noexcept { s[i] = x; }
};

namespace simd_detail
{
template <typename To, typename From>
inline To bits(From x) noexcept
{
    static_assert(sizeof(To) == sizeof(From), "same size");
    To t;
    std::memcpy(&t, &x, sizeof t);
    return t;
}
inline int32_t mask32(bool b) noexcept { return b ? -1 : 0; }
inline int64_t mask64(bool b) noexcept { return b ? -1 : 0; }
inline int32_t wrapAdd(int32_t a, int32_t b) noexcept { return int32_t(uint32_t(a) + uint32_t(b)); }
inline int32_t wrapSub(int32_t a, int32_t b) noexcept { return int32_t(uint32_t(a) - uint32_t(b)); }
} // namespace simd_detail

#define AYTUMBO_SIMD_MAP4(T, expr)                                                                    \
    T r;                                                                                               \
    for (int i = 0; i < 4; ++i) r.s[i] = (expr);                                                       \
    return r
#define AYTUMBO_SIMD_MAP2(T, expr)                                                                       \
    T r;                                                                                               \
    for (int i = 0; i < 2; ++i) r.s[i] = (expr);                                                       \
    return r

inline Float4 operator+(Float4 a, Float4 b) noexcept { AYTUMBO_SIMD_MAP4(Float4, a.s[i] + b.s[i]); }
inline Float4 operator-(Float4 a, Float4 b) noexcept { AYTUMBO_SIMD_MAP4(Float4, a.s[i] - b.s[i]); }
inline Float4 operator*(Float4 a, Float4 b) noexcept { AYTUMBO_SIMD_MAP4(Float4, a.s[i] * b.s[i]); }
inline Float4 operator/(Float4 a, Float4 b) noexcept { AYTUMBO_SIMD_MAP4(Float4, a.s[i] / b.s[i]); }
inline Float4 operator-(Float4 a) noexcept { AYTUMBO_SIMD_MAP4(Float4, -a.s[i]); }
inline Int4 operator<(Float4 a, Float4 b) noexcept { AYTUMBO_SIMD_MAP4(Int4, simd_detail::mask32(a.s[i] < b.s[i])); }
inline Int4 operator<=(Float4 a, Float4 b) noexcept { AYTUMBO_SIMD_MAP4(Int4, simd_detail::mask32(a.s[i] <= b.s[i])); }
inline Int4 operator>(Float4 a, Float4 b) noexcept { AYTUMBO_SIMD_MAP4(Int4, simd_detail::mask32(a.s[i] > b.s[i])); }
inline Int4 operator>=(Float4 a, Float4 b) noexcept { AYTUMBO_SIMD_MAP4(Int4, simd_detail::mask32(a.s[i] >= b.s[i])); }
inline Int4 operator==(Float4 a, Float4 b) noexcept { AYTUMBO_SIMD_MAP4(Int4, simd_detail::mask32(a.s[i] == b.s[i])); }
inline Int4 operator!=(Float4 a, Float4 b) noexcept { AYTUMBO_SIMD_MAP4(Int4, simd_detail::mask32(a.s[i] != b.s[i])); }

inline Double2 operator+(Double2 a, Double2 b) noexcept { AYTUMBO_SIMD_MAP2(Double2, a.s[i] + b.s[i]); }
inline Double2 operator-(Double2 a, Double2 b) noexcept { AYTUMBO_SIMD_MAP2(Double2, a.s[i] - b.s[i]); }
inline Double2 operator*(Double2 a, Double2 b) noexcept { AYTUMBO_SIMD_MAP2(Double2, a.s[i] * b.s[i]); }
inline Double2 operator/(Double2 a, Double2 b) noexcept { AYTUMBO_SIMD_MAP2(Double2, a.s[i] / b.s[i]); }
inline Double2 operator-(Double2 a) noexcept { AYTUMBO_SIMD_MAP2(Double2, -a.s[i]); }
inline Int64x2 operator<(Double2 a, Double2 b) noexcept { AYTUMBO_SIMD_MAP2(Int64x2, simd_detail::mask64(a.s[i] < b.s[i])); }
inline Int64x2 operator<=(Double2 a, Double2 b) noexcept { AYTUMBO_SIMD_MAP2(Int64x2, simd_detail::mask64(a.s[i] <= b.s[i])); }
inline Int64x2 operator>(Double2 a, Double2 b) noexcept { AYTUMBO_SIMD_MAP2(Int64x2, simd_detail::mask64(a.s[i] > b.s[i])); }
inline Int64x2 operator>=(Double2 a, Double2 b) noexcept { AYTUMBO_SIMD_MAP2(Int64x2, simd_detail::mask64(a.s[i] >= b.s[i])); }
inline Int64x2 operator==(Double2 a, Double2 b) noexcept { AYTUMBO_SIMD_MAP2(Int64x2, simd_detail::mask64(a.s[i] == b.s[i])); }
inline Int64x2 operator!=(Double2 a, Double2 b) noexcept { AYTUMBO_SIMD_MAP2(Int64x2, simd_detail::mask64(a.s[i] != b.s[i])); }

inline Int4 operator+(Int4 a, Int4 b) noexcept { AYTUMBO_SIMD_MAP4(Int4, simd_detail::wrapAdd(a.s[i], b.s[i])); }
inline Int4 operator-(Int4 a, Int4 b) noexcept { AYTUMBO_SIMD_MAP4(Int4, simd_detail::wrapSub(a.s[i], b.s[i])); }
inline Int4 operator&(Int4 a, Int4 b) noexcept { AYTUMBO_SIMD_MAP4(Int4, a.s[i] & b.s[i]); }
inline Int4 operator|(Int4 a, Int4 b) noexcept { AYTUMBO_SIMD_MAP4(Int4, a.s[i] | b.s[i]); }
inline Int4 operator^(Int4 a, Int4 b) noexcept { AYTUMBO_SIMD_MAP4(Int4, a.s[i] ^ b.s[i]); }
inline Int4 operator~(Int4 a) noexcept { AYTUMBO_SIMD_MAP4(Int4, ~a.s[i]); }
inline Int4 operator<<(Int4 a, int n) noexcept
{
    AYTUMBO_SIMD_MAP4(Int4, n > 31 ? 0 : int32_t(uint32_t(a.s[i]) << n));
}
inline Int4 operator>>(Int4 a, int n) noexcept
{
    AYTUMBO_SIMD_MAP4(Int4, a.s[i] < 0 ? int32_t(~(~uint32_t(a.s[i]) >> (n > 31 ? 31 : n)))
                                                : int32_t(uint32_t(a.s[i]) >> (n > 31 ? 31 : n)));
}
inline Int4 operator<(Int4 a, Int4 b) noexcept { AYTUMBO_SIMD_MAP4(Int4, simd_detail::mask32(a.s[i] < b.s[i])); }
inline Int4 operator>(Int4 a, Int4 b) noexcept { AYTUMBO_SIMD_MAP4(Int4, simd_detail::mask32(a.s[i] > b.s[i])); }
inline Int4 operator==(Int4 a, Int4 b) noexcept { AYTUMBO_SIMD_MAP4(Int4, simd_detail::mask32(a.s[i] == b.s[i])); }
inline Int4 operator<=(Int4 a, Int4 b) noexcept { AYTUMBO_SIMD_MAP4(Int4, simd_detail::mask32(a.s[i] <= b.s[i])); }
inline Int4 operator>=(Int4 a, Int4 b) noexcept { AYTUMBO_SIMD_MAP4(Int4, simd_detail::mask32(a.s[i] >= b.s[i])); }
inline Int4 operator!=(Int4 a, Int4 b) noexcept { AYTUMBO_SIMD_MAP4(Int4, simd_detail::mask32(a.s[i] != b.s[i])); }

inline Uint4 operator&(Uint4 a, Uint4 b) noexcept { AYTUMBO_SIMD_MAP4(Uint4, a.s[i] & b.s[i]); }
inline Uint4 operator|(Uint4 a, Uint4 b) noexcept { AYTUMBO_SIMD_MAP4(Uint4, a.s[i] | b.s[i]); }
inline Uint4 operator^(Uint4 a, Uint4 b) noexcept { AYTUMBO_SIMD_MAP4(Uint4, a.s[i] ^ b.s[i]); }
inline Uint4 operator<<(Uint4 a, int n) noexcept { AYTUMBO_SIMD_MAP4(Uint4, n > 31 ? 0u : a.s[i] << n); }
inline Uint4 operator>>(Uint4 a, int n) noexcept { AYTUMBO_SIMD_MAP4(Uint4, n > 31 ? 0u : a.s[i] >> n); }
inline Uint4 operator&(Uint4 a, uint32_t b) noexcept { AYTUMBO_SIMD_MAP4(Uint4, a.s[i] & b); }
inline Uint4 operator|(Uint4 a, uint32_t b) noexcept { AYTUMBO_SIMD_MAP4(Uint4, a.s[i] | b); }

inline Int64x2 operator&(Int64x2 a, Int64x2 b) noexcept { AYTUMBO_SIMD_MAP2(Int64x2, a.s[i] & b.s[i]); }
inline Int64x2 operator|(Int64x2 a, Int64x2 b) noexcept { AYTUMBO_SIMD_MAP2(Int64x2, a.s[i] | b.s[i]); }
inline Int64x2 operator~(Int64x2 a) noexcept { AYTUMBO_SIMD_MAP2(Int64x2, ~a.s[i]); }

inline Float4 load4(const float* p) noexcept { return Float4(p[0], p[1], p[2], p[3]); }
inline void store4(float* p, Float4 x) noexcept { std::memcpy(p, x.s, sizeof x.s); }
inline Double2 load2(const double* p) noexcept { return Double2(p[0], p[1]); }
inline void store2(double* p, Double2 x) noexcept { std::memcpy(p, x.s, sizeof x.s); }
inline Uint4 loadUint4(const uint32_t* p) noexcept { return Uint4(p[0], p[1], p[2], p[3]); }
inline void storeUint4(uint32_t* p, Uint4 x) noexcept { std::memcpy(p, x.s, sizeof x.s); }

inline Float4 select(Int4 m, Float4 a, Float4 b) noexcept
{
    using simd_detail::bits;
    AYTUMBO_SIMD_MAP4(Float4,
                      bits<float>((uint32_t(m.s[i]) & bits<uint32_t>(a.s[i])) | (~uint32_t(m.s[i]) & bits<uint32_t>(b.s[i]))));
}
inline Double2 select(Int64x2 m, Double2 a, Double2 b) noexcept
{
    using simd_detail::bits;
    AYTUMBO_SIMD_MAP2(Double2,
                      bits<double>((uint64_t(m.s[i]) & bits<uint64_t>(a.s[i])) | (~uint64_t(m.s[i]) & bits<uint64_t>(b.s[i]))));
}
inline Int4 select(Int4 m, Int4 a, Int4 b) noexcept { AYTUMBO_SIMD_MAP4(Int4, (m.s[i] & a.s[i]) | (~m.s[i] & b.s[i])); }

inline Float4 keepSlots(Float4 x, Int4 keep) noexcept
{
    using simd_detail::bits;
    AYTUMBO_SIMD_MAP4(Float4, bits<float>(bits<uint32_t>(x.s[i]) & uint32_t(keep.s[i])));
}

inline Float4 maxOf(Float4 a, Float4 b) noexcept { AYTUMBO_SIMD_MAP4(Float4, a.s[i] > b.s[i] ? a.s[i] : b.s[i]); }
inline Float4 minOf(Float4 a, Float4 b) noexcept { AYTUMBO_SIMD_MAP4(Float4, a.s[i] < b.s[i] ? a.s[i] : b.s[i]); }
inline Double2 maxOf(Double2 a, Double2 b) noexcept { AYTUMBO_SIMD_MAP2(Double2, a.s[i] > b.s[i] ? a.s[i] : b.s[i]); }
inline Double2 minOf(Double2 a, Double2 b) noexcept { AYTUMBO_SIMD_MAP2(Double2, a.s[i] < b.s[i] ? a.s[i] : b.s[i]); }

inline Float4 abs4(Float4 x) noexcept
{
    using simd_detail::bits;
    AYTUMBO_SIMD_MAP4(Float4, bits<float>(bits<uint32_t>(x.s[i]) & 0x7fffffffu));
}
inline Double2 abs2(Double2 x) noexcept
{
    using simd_detail::bits;
    AYTUMBO_SIMD_MAP2(Double2, bits<double>(bits<uint64_t>(x.s[i]) & 0x7fffffffffffffffu));
}

inline Int4 truncToInt(Float4 x) noexcept
{
    AYTUMBO_SIMD_MAP4(Int4, x.s[i] >= -2147483648.0f && x.s[i] < 2147483648.0f ? int32_t(x.s[i]) : INT32_MIN);
}
inline Float4 toFloat(Int4 i4) noexcept
{
    Float4 r;
    for (int i = 0; i < 4; ++i) r.s[i] = float(i4.s[i]);
    return r;
}
inline Float4 toFloat(Double2 lo, Double2 hi) noexcept
{
    return Float4(float(lo.s[0]), float(lo.s[1]), float(hi.s[0]), float(hi.s[1]));
}

inline Float4 orSignOf(Float4 t, Float4 x) noexcept
{
    using simd_detail::bits;
    AYTUMBO_SIMD_MAP4(Float4, bits<float>(bits<uint32_t>(t.s[i]) | (bits<uint32_t>(x.s[i]) & 0x80000000u)));
}
inline Double2 orSignOf(Double2 t, Double2 x) noexcept
{
    using simd_detail::bits;
    AYTUMBO_SIMD_MAP2(Double2, bits<double>(bits<uint64_t>(t.s[i]) | (bits<uint64_t>(x.s[i]) & 0x8000000000000000u)));
}

inline bool any(Int4 m) noexcept { return ((m.s[0] | m.s[1] | m.s[2] | m.s[3]) & INT32_MIN) != 0; }
inline bool any(Int64x2 m) noexcept { return ((m.s[0] | m.s[1]) & INT64_MIN) != 0; }
inline bool all(Int64x2 m) noexcept { return (m.s[0] & m.s[1] & INT64_MIN) != 0; }

inline bool consecutive(Int4 i) noexcept
{
    for (int k = 1; k < 4; ++k)
        if (i.s[k] != simd_detail::wrapAdd(i.s[0], k)) return false;
    return true;
}

inline void transpose4(Float4& a, Float4& b, Float4& c, Float4& d) noexcept
{
    const Float4 ra = a, rb = b, rc = c, rd = d;
    a = Float4(ra.s[0], rb.s[0], rc.s[0], rd.s[0]);
    b = Float4(ra.s[1], rb.s[1], rc.s[1], rd.s[1]);
    c = Float4(ra.s[2], rb.s[2], rc.s[2], rd.s[2]);
    d = Float4(ra.s[3], rb.s[3], rc.s[3], rd.s[3]);
}

inline Double2 joinHalves(Uint4 lo, Uint4 hi, int half) noexcept
{
    const int o = 2 * half;
    return Double2(simd_detail::bits<double>(uint64_t(lo.s[o]) | uint64_t(hi.s[o]) << 32),
                   simd_detail::bits<double>(uint64_t(lo.s[o + 1]) | uint64_t(hi.s[o + 1]) << 32));
}

#undef AYTUMBO_SIMD_MAP4
#undef AYTUMBO_SIMD_MAP2
#endif

// ---------------------------------------------------------------------------------------------
// Both builds: a scalar beside a vector means that scalar in every slot.

SIMD_FN Float4 operator+(Float4 a, float b) noexcept { return a + Float4(b); }
SIMD_FN Float4 operator+(float a, Float4 b) noexcept { return Float4(a) + b; }
SIMD_FN Float4 operator-(Float4 a, float b) noexcept { return a - Float4(b); }
SIMD_FN Float4 operator-(float a, Float4 b) noexcept { return Float4(a) - b; }
SIMD_FN Float4 operator*(Float4 a, float b) noexcept { return a * Float4(b); }
SIMD_FN Float4 operator*(float a, Float4 b) noexcept { return Float4(a) * b; }
SIMD_FN Float4 operator/(Float4 a, float b) noexcept { return a / Float4(b); }
SIMD_FN Float4 operator/(float a, Float4 b) noexcept { return Float4(a) / b; }
SIMD_FN Int4 operator<(Float4 a, float b) noexcept { return a < Float4(b); }
SIMD_FN Int4 operator<=(Float4 a, float b) noexcept { return a <= Float4(b); }
SIMD_FN Int4 operator>(Float4 a, float b) noexcept { return a > Float4(b); }
SIMD_FN Int4 operator>=(Float4 a, float b) noexcept { return a >= Float4(b); }
SIMD_FN Float4& operator+=(Float4& a, Float4 b) noexcept { return a = a + b; }
SIMD_FN Float4& operator-=(Float4& a, Float4 b) noexcept { return a = a - b; }
SIMD_FN Float4& operator*=(Float4& a, Float4 b) noexcept { return a = a * b; }

SIMD_FN Double2 operator+(Double2 a, double b) noexcept { return a + Double2(b); }
SIMD_FN Double2 operator+(double a, Double2 b) noexcept { return Double2(a) + b; }
SIMD_FN Double2 operator-(Double2 a, double b) noexcept { return a - Double2(b); }
SIMD_FN Double2 operator-(double a, Double2 b) noexcept { return Double2(a) - b; }
SIMD_FN Double2 operator*(Double2 a, double b) noexcept { return a * Double2(b); }
SIMD_FN Double2 operator*(double a, Double2 b) noexcept { return Double2(a) * b; }
SIMD_FN Double2 operator/(Double2 a, double b) noexcept { return a / Double2(b); }
SIMD_FN Double2 operator/(double a, Double2 b) noexcept { return Double2(a) / b; }
SIMD_FN Int64x2 operator<(Double2 a, double b) noexcept { return a < Double2(b); }
SIMD_FN Int64x2 operator<=(Double2 a, double b) noexcept { return a <= Double2(b); }
SIMD_FN Int64x2 operator>(Double2 a, double b) noexcept { return a > Double2(b); }
SIMD_FN Int64x2 operator>=(Double2 a, double b) noexcept { return a >= Double2(b); }
SIMD_FN Int64x2 operator==(Double2 a, double b) noexcept { return a == Double2(b); }
SIMD_FN Double2& operator+=(Double2& a, Double2 b) noexcept { return a = a + b; }
SIMD_FN Double2& operator-=(Double2& a, Double2 b) noexcept { return a = a - b; }
SIMD_FN Double2& operator*=(Double2& a, Double2 b) noexcept { return a = a * b; }

SIMD_FN Int4 operator+(Int4 a, int32_t b) noexcept { return a + Int4(b); }
SIMD_FN Int4 operator+(int32_t a, Int4 b) noexcept { return Int4(a) + b; }
SIMD_FN Int4 operator-(Int4 a, int32_t b) noexcept { return a - Int4(b); }
SIMD_FN Int4 operator&(Int4 a, int32_t b) noexcept { return a & Int4(b); }
SIMD_FN Int4 operator<(Int4 a, int32_t b) noexcept { return a < Int4(b); }
SIMD_FN Int4& operator|=(Int4& a, Int4 b) noexcept { return a = a | b; }
SIMD_FN Int64x2& operator|=(Int64x2& a, Int64x2 b) noexcept { return a = a | b; }
SIMD_FN Uint4& operator^=(Uint4& a, Uint4 b) noexcept { return a = a ^ b; }

// Slot s of a run of Double2 (slot s sits in vector s / 2, at s % 2), read and written in place.
static_assert(sizeof(Double2) == 2 * sizeof(double), "two doubles, nothing else");
SIMD_FN double getSlot(const Double2* run, int s) noexcept
{
    double x;
    std::memcpy(&x, reinterpret_cast<const unsigned char*>(run) + size_t(s) * sizeof x, sizeof x);
    return x;
}
SIMD_FN void setSlot(Double2* run, int s, double x) noexcept
{
    std::memcpy(reinterpret_cast<unsigned char*>(run) + size_t(s) * sizeof x, &x, sizeof x);
}

// v < lo ? lo : (hi < v ? hi : v), slot by slot, for lo < hi: NaN and both zeros pass unchanged.
SIMD_FN Float4 clampSlots(Float4 v, Float4 lo, Float4 hi) noexcept { return minOf(hi, maxOf(lo, v)); }
SIMD_FN Double2 clampSlots(Double2 v, Double2 lo, Double2 hi) noexcept { return minOf(hi, maxOf(lo, v)); }

// Four floats from base[i[0]], base[i[1]], base[i[2]], base[i[3]].
SIMD_FN Float4 gather4(const float* base, Int4 i) noexcept { return Float4(base[i[0]], base[i[1]], base[i[2]], base[i[3]]); }

// std::floor of four floats, to the bit (SSE2 has no rounding instruction: the integer round trip
// below is what the compiler emits for the scalar std::floor too).
SIMD_FN Float4 floor4(Float4 x) noexcept
{
    const Float4 mag = abs4(x);
    Float4 t = toFloat(truncToInt(x));
    t -= select(t > x, Float4(1.0f), Float4());
    t = orSignOf(t, x); // -0 stays -0; (-1, 0) gives -1
    return select(mag < 8388608.0f, t, x); // 2^23 and up (and NaN) are whole already
}

// fastSin and tanhPade (float) of four values, slot by slot, to the bit.
SIMD_FN Float4 fastSin4(Float4 p) noexcept
{
    const Float4 x = p - floor4(p + 0.5f);
    const Float4 y = 8.0f * x - 16.0f * x * abs4(x);
    return y + 0.225f * (y * abs4(y) - y);
}

// fastSin4 of phases within -1.5..1.5: floor(p + 0.5) is then -1, 0 or 1, found by two
// comparisons of the same rounded p + 0.5 instead of floor4's integer round trip. A NaN compares
// false both ways and p - 0 keeps it, as p - floor4(NaN) does.
SIMD_FN Float4 fastSinNear4(Float4 p) noexcept
{
    const Float4 q = p + 0.5f;
    const Float4 x = p - (select(q >= 1.0f, Float4(1.0f), Float4()) + select(q < 0.0f, Float4(-1.0f), Float4()));
    const Float4 y = 8.0f * x - 16.0f * x * abs4(x);
    return y + 0.225f * (y * abs4(y) - y);
}

SIMD_FN Float4 tanhPade4(Float4 t) noexcept
{
    const Float4 t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
    const Float4 r = t * (t6 + 378.0f * t4 + 17325.0f * t2 + 135135.0f) /
                     (28.0f * t6 + 3150.0f * t4 + 62370.0f * t2 + 135135.0f);
    return select(t > 4.97f, Float4(1.0f), select(t < -4.97f, Float4(-1.0f), r));
}

// True when some sample's magnitude is not below `limit` (NaN counts, as it compares false).
// For the checks that let a unit skip its per-sample work when a block is quiet.
inline bool anyNotBelow(const float* x, int n, float limit) noexcept
{
    Int4 hit{};
    int i = 0;
    for (; i + 4 <= n; i += 4) hit |= ~(abs4(load4(x + i)) < limit);
    bool found = any(hit);
    for (; i < n; ++i) found = found || !(std::fabs(x[i]) < limit);
    return found;
}

// std::floor of two doubles, slot by slot, to the bit (-0 stays -0, NaN and |x| >= 2^52 pass):
// |x| rounded to a whole number by adding and taking away 2^52, the sign put back, then one
// taken off where that rounded up.
SIMD_FN Double2 floor2(Double2 x) noexcept
{
    constexpr double kTwo52 = 4503599627370496.0;
    const Double2 mag = abs2(x);
    Double2 r = orSignOf((mag + kTwo52) - kTwo52, x);
    r -= select(r > x, Double2(1.0), Double2());
    return select(mag < kTwo52, r, x);
}

// std::floor of two doubles known to lie in 0 .. 2^52 (+0, not -0), to the bit, in fewer steps:
// rounded by adding and taking away 2^52, then one taken off where that rounded up.
SIMD_FN Double2 floorNonNegative2(Double2 x) noexcept
{
    constexpr double kTwo52 = 4503599627370496.0;
    const Double2 r = (x + kTwo52) - kTwo52;
    return r - select(r > x, Double2(1.0), Double2());
}

// wrapPhase and fastSin (double) of two phases, slot by slot, to the bit.
SIMD_FN Double2 wrapPhase2(Double2 p) noexcept
{
    return p - floor2(p);
}

SIMD_FN Double2 fastSin2(Double2 p) noexcept
{
    const Double2 x = p - floor2(p + 0.5);
    const Double2 y = 8.0 * x - 16.0 * x * abs2(x);
    return y + 0.225 * (y * abs2(y) - y);
}

// fastSin2 of phases in 0..1, as wrapPhase leaves them: floor(p + 0.5) is then 0 or 1, and 1
// exactly where p + 0.5 >= 1, that is where p >= kHalfRoundsUp (see fastSinWrapped). Written as
// "not below" so the comparison can take the constant from memory; for a NaN p that takes 1 away
// instead of 0, which leaves the same NaN (a NaN operand is what the subtraction returns).
SIMD_FN Double2 fastSinWrapped2(Double2 p) noexcept
{
    const Double2 x = p - select(p < kHalfRoundsUp, Double2(), Double2(1.0));
    const Double2 y = 8.0 * x - 16.0 * x * abs2(x);
    return y + 0.225 * (y * abs2(y) - y);
}

// tanhPade (double) of two values, slot by slot, to the bit.
SIMD_FN Double2 tanhPade2(Double2 t) noexcept
{
    const Double2 t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
    const Double2 r =
        t * (t6 + 378.0 * t4 + 17325.0 * t2 + 135135.0) / (28.0 * t6 + 3150.0 * t4 + 62370.0 * t2 + 135135.0);
    return select(t > 4.97, Double2(1.0), select(t < -4.97, Double2(-1.0), r));
}

// xorshift32 of four states at once.
SIMD_FN Uint4 xorshift32x4(Uint4& x) noexcept
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

// noiseBipolar of slots 2 half and 2 half + 1 of x. The top 24 bits u of each state are placed as
// the top of the mantissa under the exponent of 2, which makes the double 2 + u 2^-23 exactly;
// taking 3 away is exact too (both lie in 2..4) and leaves u 2^-23 - 1, noiseBipolar's value, in
// one subtraction.
SIMD_FN Double2 noiseBipolar2(Uint4 x, int half) noexcept
{
    const Uint4 lo = (x << 20) & 0xf0000000u; // the low 4 of the 24 bits, at mantissa bits 28..31
    const Uint4 hi = (x >> 12) | 0x40000000u; // the high 20 bits under the exponent of 2
    return joinHalves(lo, hi, half) - 3.0;
}

#undef SIMD_FN
} // namespace simd_*

} // namespace aytumbo
