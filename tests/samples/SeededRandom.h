#pragma once

// The same pseudo-random numbers on every run and compiler (a 64-bit LCG's top half), for tests
// whose files are drawn from a seed.

#include <cstddef>
#include <cstdint>

namespace soundfiles
{

struct SeededRandom
{
    uint64_t state;

    uint32_t next()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(state >> 32);
    }

    // A number from 0 to n - 1.
    uint32_t below(uint32_t n) { return next() % n; }

    template <typename T, size_t N>
    const T& pick(const T (&options)[N])
    {
        return options[below(uint32_t(N))];
    }
};

} // namespace soundfiles
