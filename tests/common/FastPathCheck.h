#pragma once

// Comparing a unit's fast renderer with a plain per-sample reference: the block splits to render
// in, rendering cut at note events, and comparisons that name the first differing sample.

#include "engine/dsp/Dsp.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fastpath
{

// Lengths of consecutive render calls, cycled; empty: one call for the whole render.
struct Split
{
    const char* name;
    std::vector<int> lengths;
};

// One big block, sample by sample, and odd lengths that cross every chunk and vector boundary.
inline const std::vector<Split>& splits()
{
    static const std::vector<Split> all = {
        {"one block", {}}, {"sample by sample", {1}}, {"odd splits", {1, 7, 61, 128, 333}}};
    return all;
}

// Renders n samples as render(from, length) calls following `split`, cut at every event so that
// trigger(k) runs just before sample at[k] (at sorted, all below n), as the audio callback cuts
// its blocks at note-ons.
template <typename Trigger, typename Render>
void play(size_t n, const std::vector<size_t>& at, const Split& split, Trigger trigger, Render render)
{
    size_t done = 0, event = 0, call = 0;
    while (done < n)
    {
        while (event < at.size() && at[event] <= done) trigger(event++);
        size_t m = split.lengths.empty() ? n - done : size_t(split.lengths[call++ % split.lengths.size()]);
        m = std::min(m, n - done);
        if (event < at.size()) m = std::min(m, at[event] - done);
        render(done, m);
        done += m;
    }
}

// First index where a and b differ, -1 when they agree everywhere (sizes included). Samples
// compare with ==: +0 and -0 count as the same, NaN never matches.
inline long firstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (!(a[i] == b[i])) return long(i);
    return a.size() == b.size() ? -1 : long(n);
}

// Largest |a[i] - b[i]| (infinite where either is not finite, or the sizes differ).
inline double maxDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size()) return INFINITY;
    double worst = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        const double d = std::fabs(double(a[i]) - double(b[i]));
        worst = std::isfinite(d) ? std::max(worst, d) : INFINITY;
    }
    return worst;
}

// Keeps the first difference of state seen between a unit's voices and their references, as
// "field of voice k after sample s" (empty: none seen).
struct StateWatch
{
    std::string first;
    void check(const char* field, int voice, size_t after)
    {
        if (first.empty() && field != nullptr)
            first = std::string(field) + " of voice " + std::to_string(voice) + " after sample " +
                    std::to_string(after);
    }
};

// A small reproducible generator for the cases' random settings (xorshift32, never 0).
struct Dice
{
    uint32_t state;
    explicit Dice(uint32_t seed) : state(seed == 0 ? 1u : seed) {}
    uint32_t next() { return aytumbo::xorshift32(state); }
    // Uniform in lo..hi.
    float uniform(float lo, float hi) { return lo + (hi - lo) * float(next() >> 8) * (1.0f / 16777216.0f); }
    // An integer in 0..count-1.
    int pick(int count) { return int(next() % uint32_t(count)); }
    // lo, hi or a value between: the ends are where clamps and special cases sit.
    float corner(float lo, float hi)
    {
        const int k = pick(4);
        return k == 0 ? lo : k == 1 ? hi : uniform(lo, hi);
    }
};

} // namespace fastpath
