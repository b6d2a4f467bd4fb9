#pragma once

// The generator's random draws, written out by hand on one std::mt19937 so that a seed gives the
// same kit with any compiler and standard library: the standard distributions are
// implementation-defined, and std::shuffle may draw differently from the Fisher-Yates below.
//
// All arithmetic here and in the generator is single precision with float literals, so a
// comparison such as "wild > 0.3f" or "p > u" is decided the same way on every compiler (no
// double intermediate that could round a borderline case the other way).

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace aytumbo::seq
{

class GeneratorRandom
{
public:
    explicit GeneratorRandom(uint32_t seed) : engine(seed) {}

    // The next raw 32-bit output.
    uint32_t raw() { return uint32_t(engine()); }

    // A unit draw in [0, 1): the top 24 bits of one output times 2^-24 (exact in a float).
    float unit() { return float(raw() >> 8) * (1.0f / 16777216.0f); }

    // True with probability p: one unit draw u, taken when p > u. Draws even when p is 0 or 1,
    // so the sequence of draws never depends on the amounts.
    bool chance(float p) { return p > unit(); }

    // a + (b - a) * u, one unit draw.
    float uniform(float a, float b) { return a + (b - a) * unit(); }

    // An unbiased integer in 0 .. n - 1 by Lemire's multiply-and-reject on 32-bit outputs. Refuses
    // n <= 0 (returns 0 without drawing): the rejection threshold would divide by zero.
    int randomIndex(int n)
    {
        if (n <= 0) return 0;
        const uint32_t range = uint32_t(n);
        uint64_t m = uint64_t(raw()) * range;
        if (uint32_t(m) < range)
        {
            const uint32_t threshold = uint32_t(0u - range) % range; // (2^32 - n) mod n
            while (uint32_t(m) < threshold) m = uint64_t(raw()) * range;
        }
        return int(m >> 32);
    }

    // Fisher-Yates from the front: for i = 1 .. n - 1, j = randomIndex(i + 1), swap when j != i.
    template <typename T>
    void shuffle(std::vector<T>& list)
    {
        for (size_t i = 1; i < list.size(); ++i)
        {
            const size_t j = size_t(randomIndex(int(i + 1)));
            if (j != i) std::swap(list[i], list[j]);
        }
    }

private:
    std::mt19937 engine;
};

} // namespace aytumbo::seq
