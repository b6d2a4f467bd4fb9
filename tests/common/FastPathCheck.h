#pragma once

// Comparing a unit's fast renderer with a plain per-sample reference: the rates, seeds and block
// splits to render at, rendering both in lock step cut at note events, and comparisons that name
// the first differing sample or state.

#include "engine/dsp/Dsp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// The rates every comparison runs at.
constexpr double kRates[] = {44100.0, 48000.0, 96000.0};

// A case's name in a failure message.
inline std::string where(const Split& split, double rate, uint32_t seed)
{
    return std::string(split.name) + ", rate " + std::to_string(int(rate)) + ", seed " + std::to_string(seed);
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

// First index where the bit patterns of a and b differ, -1 when they are the same to the bit (sizes
// included): for units that claim exactly the reference's arithmetic, signs of zero and NaN
// passed through included.
template <typename T>
long firstBitDifference(const std::vector<T>& a, const std::vector<T>& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(T)) != 0) return long(i);
    return a.size() == b.size() ? -1 : long(n);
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

// A small reproducible generator for the cases' random settings.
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
    // Note times from 0 to `within` seconds, at most `maxGap` seconds apart (several may share a
    // sample).
    std::vector<size_t> noteTimes(double rate, double within, float maxGap)
    {
        std::vector<size_t> at;
        for (size_t t = 0; t < size_t(within * rate); t += size_t(uniform(0.0f, maxGap) * float(rate)))
            at.push_back(t);
        return at;
    }
};

// body(rate, seed, dice) for every rate and the seeds 1..6, the dice seeded from both and `salt`.
template <typename Body>
void forEachCase(uint32_t salt, Body body)
{
    for (double rate : kRates)
        for (uint32_t seed = 1; seed <= 6; ++seed)
        {
            Dice dice(seed * salt + uint32_t(rate));
            body(rate, seed, dice);
        }
}

// Reference voices taken in strict round robin, as the lanes take theirs. A lane adds its voices
// sample by sample in index order; rendering each voice's whole call in turn gives the same sums.
template <typename Voice, int N>
struct RoundRobin
{
    Voice voices[N];
    int next = 0;

    Voice& take()
    {
        Voice& v = voices[next];
        next = (next + 1) % N;
        return v;
    }
    void render(float* out, int n)
    {
        for (Voice& v : voices) v.render(out, n);
    }
};

// What a unit and its reference rendered in lock step.
struct Run
{
    std::vector<float> got, want;
    StateWatch state;
};

// Renders n samples of a unit and its reference in lock step over `split`: trigger(k) starts event
// k on both, render(got, want, m) renders m samples of each, check(state, after) compares their
// voices after each call.
template <typename Trigger, typename Render, typename Check>
Run lockstep(size_t n, const std::vector<size_t>& at, const Split& split, Trigger trigger, Render render,
             Check check)
{
    Run run{std::vector<float>(n, 0.0f), std::vector<float>(n, 0.0f), {}};
    play(n, at, split, trigger,
         [&](size_t from, size_t m)
         {
             render(run.got.data() + from, run.want.data() + from, int(m));
             check(run.state, from + m);
         });
    return run;
}

// The unit agreed with its reference to the bit, output and state, and the reference made sound.
inline void expectAgree(const Run& run, const std::string& where)
{
    double peak = 0.0;
    for (float x : run.want) peak = std::max(peak, double(std::fabs(x)));
    EXPECT_GT(peak, 0.01) << where;
    EXPECT_EQ(firstDifference(run.got, run.want), -1) << where;
    EXPECT_EQ(run.state.first, "") << where;
}

} // namespace fastpath
