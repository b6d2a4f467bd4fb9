/*
 * Runs banks of state-variable filters two at a time in Double2 vectors over m samples held in
 * MachineScratch. runMachineBank splits the lanes into blocks of up to eight. bankBlock copies
 * each block's filter states into vectors and ticks them per sample with that sample's g and a
 * from the scratch rows. It then writes the low-pass or band-pass into the output rows and copies
 * the states back. runMachineGrindHighPass does the same with each filter's own fixed g and a,
 * reading the output rows from column 0 and writing the high-pass rows.
 */
#include "engine/MachineSteps.h"

#include <algorithm>
#include <cstring>

namespace aytumbo
{

namespace
{
inline Double2 load(const double* p) noexcept
{
    Double2 v;
    // memcpy reads two adjacent doubles without needing the address to be aligned for Double2.
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store(double* p, Double2 v) noexcept
{
    std::memcpy(p, &v, sizeof v);
}

// Svf::tickFlushed of two filters side by side.
struct Svf2
{
    Double2 s1{}, s2{}, k{};

    void tick(Double2 x, Double2 g, Double2 a, Double2& hp, Double2& bp, Double2& lp) noexcept
    {
        hp = (x - (g + k) * s1 - s2) * a;
        bp = s1 + g * hp;
        lp = s2 + g * bp;
        s1 = bp + g * hp;
        s2 = lp + g * bp;
        // States under 1e-30 are flushed to zero, so a decaying filter does not keep running on
        // vanishing values.
        s1 = abs2(s1) < 1e-30 ? Double2{} : s1;
        s2 = abs2(s2) < 1e-30 ? Double2{} : s2;
    }
};

// Filters filter[0..count-1] (count <= 2 G) in G vectors; a lane beyond count runs on the rows'
// values and is not written back.
template <int G>
void loadFilters(Svf2 (&f)[G], Svf* const* filter, int count) noexcept
{
    for (int l = 0; l < count; ++l)
    {
        // Filter l goes to vector l >> 1, element l & 1, so filter 5 lands in f[2], element 1.
        f[l >> 1].s1[l & 1] = filter[l]->s1;
        f[l >> 1].s2[l & 1] = filter[l]->s2;
        f[l >> 1].k[l & 1] = filter[l]->k;
    }
}

template <int G>
void storeFilters(const Svf2 (&f)[G], Svf* const* filter, int count) noexcept
{
    for (int l = 0; l < count; ++l)
    {
        // Only the two states go back, since ticking does not change k.
        filter[l]->s1 = f[l >> 1].s1[l & 1];
        filter[l]->s2 = f[l >> 1].s2[l & 1];
    }
}

// Bank lanes first..first+count-1.
template <int G>
void bankBlock(const MachineBankLane* lanes, int first, int count, MachineScratch& s, int m) noexcept
{
    Svf* filter[2 * G];
    Svf2 f[G];
    Int64x2 low[G] = {};
    for (int l = 0; l < count; ++l)
    {
        filter[l] = lanes[first + l].filter;
        // An all-ones mask picks the low-pass output for that lane; zero picks the band-pass.
        low[l >> 1][l & 1] = lanes[first + l].lowPass ? -1 : 0;
    }
    loadFilters(f, filter, count);
    for (int i = 0; i < m; ++i)
        for (int q = 0; q < G; ++q)
        {
            const int c = first + 2 * q;
            Double2 hp, bp, lp;
            // Each vector reads scratch columns first + 2q and first + 2q + 1 of row i, so every
            // sample uses its own coefficients.
            f[q].tick(load(&s.input[i][c]), load(&s.g[i][c]), load(&s.a[i][c]), hp, bp, lp);
            store(&s.output[i][c], low[q] != 0 ? lp : bp);
        }
    storeFilters(f, filter, count);
}

template <int G>
void highPassBlock(Svf* const* filters, int count, MachineScratch& s, int m) noexcept
{
    Svf2 f[G];
    Double2 g[G] = {}, a[G] = {};
    loadFilters(f, filters, count);
    for (int l = 0; l < count; ++l)
    {
        g[l >> 1][l & 1] = filters[l]->g;
        a[l >> 1][l & 1] = filters[l]->a;
    }
    for (int i = 0; i < m; ++i)
        for (int q = 0; q < G; ++q)
        {
            Double2 hp, bp, lp;
            f[q].tick(load(&s.output[i][2 * q]), g[q], a[q], hp, bp, lp);
            store(&s.highPass[i][2 * q], hp);
        }
    storeFilters(f, filters, count);
}
} // namespace

void runMachineBank(const MachineBankLane* lanes, int count, MachineScratch& s, int m) noexcept
{
    // Blocks of up to eight filters: four independent chains per sample keep the processor busy
    // while each waits for its own previous step.
    for (int first = 0; first < count; first += 8)
    {
        const int c = std::min(8, count - first);
        // Each block uses (c + 1) / 2 vectors: 8 filters use 4, and 5 filters use 3 with one spare
        // lane. For example, 11 lanes run as a block of 8 and a block of 3 in 2 vectors.
        switch ((c + 1) / 2)
        {
        case 1:
            bankBlock<1>(lanes, first, c, s, m);
            break;
        case 2:
            bankBlock<2>(lanes, first, c, s, m);
            break;
        case 3:
            bankBlock<3>(lanes, first, c, s, m);
            break;
        default:
            bankBlock<4>(lanes, first, c, s, m);
            break;
        }
    }
}

void runMachineGrindHighPass(Svf* const* filters, int count, MachineScratch& s, int m) noexcept
{
    switch ((count + 1) / 2)
    {
    case 0:
        break;
    case 1:
        highPassBlock<1>(filters, count, s, m);
        break;
    case 2:
        highPassBlock<2>(filters, count, s, m);
        break;
    default:
        highPassBlock<3>(filters, count, s, m);
        break;
    }
}

} // namespace aytumbo
