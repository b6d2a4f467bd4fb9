#pragma once

// Samples compared bit for bit, a difference reported by how many, the first and the largest
// rather than by printing every sample.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <vector>

namespace soundfiles
{

// Compared as far as both go, so a wrong length still shows whether the values are right.
inline void expectSameSamples(const std::vector<float>& got, const std::vector<float>& expected,
                              const char* what)
{
    EXPECT_EQ(got.size(), expected.size()) << what;
    const size_t n = std::min(got.size(), expected.size());
    size_t differ = 0, first = 0;
    float largest = 0.0f; // the largest difference
    for (size_t i = 0; i < n; ++i)
        if (std::memcmp(&got[i], &expected[i], sizeof(float)) != 0)
        {
            if (differ++ == 0) first = i;
            largest = std::max(largest, std::abs(got[i] - expected[i]));
        }
    EXPECT_EQ(differ, 0u) << std::setprecision(9) << what << ": " << differ << " of " << n
                          << " differ, the first at " << first << " (read "
                          << (differ > 0 ? got[first] : 0.0f) << ", expected "
                          << (differ > 0 ? expected[first] : 0.0f) << "); the largest difference " << largest;
}

} // namespace soundfiles
