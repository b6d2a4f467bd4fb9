#include "engine/machine/MachineSteps.h"

#include <algorithm>

namespace aytumbo
{

namespace
{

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
        s1 = select(abs2(s1) < 1e-30, Double2{}, s1);
        s2 = select(abs2(s2) < 1e-30, Double2{}, s2);
    }
};

// Filters filter[0..count-1] (count <= 2 G) in G vectors; a slot beyond count runs on the rows'
// values and is not written back.
template <int G>
void loadFilters(Svf2 (&f)[G], Svf* const* filter, int count) noexcept
{
    for (int l = 0; l < count; ++l)
    {
        f[l >> 1].s1.set(l & 1, filter[l]->s1);
        f[l >> 1].s2.set(l & 1, filter[l]->s2);
        f[l >> 1].k.set(l & 1, filter[l]->k);
    }
}

template <int G>
void storeFilters(const Svf2 (&f)[G], Svf* const* filter, int count) noexcept
{
    for (int l = 0; l < count; ++l)
    {
        filter[l]->s1 = f[l >> 1].s1[l & 1];
        filter[l]->s2 = f[l >> 1].s2[l & 1];
    }
}

// The chains the first block of the bank takes along in its sample loop, so that they overlap
// with its filters instead of running alone: Grind's second filters (high-pass, fixed
// coefficients), filter k fed by bank slot k, and the Steam voices' 9 Hz low-passes.
struct BankExtras
{
    Svf* const* highPass = nullptr;
    int highPassCount = 0;
    MachineVoice* const* steam = nullptr;
    int steamCount = 0;
};

// Bank slots first..first+count-1 (count <= 2 G). Rows: g and a from the rows, else the
// filters' own (a slot beyond count then runs with 0).
template <int G, bool Rows>
void bankBlock(const MachineBankSlot* slots, int first, int count, MachineScratch& s, int m,
               const BankExtras& extra) noexcept
{
    Svf* filter[2 * G] = {}; // slots from count on stay null
    Svf2 f[G];
    for (int l = 0; l < count; ++l) filter[l] = slots[first + l].filter;
    loadFilters(f, filter, count);
    Double2 fixedG[G] = {}, fixedA[G] = {};
    if (!Rows)
        for (int l = 0; l < count; ++l)
        {
            setSlot(fixedG, l, filter[l]->g);
            setSlot(fixedA, l, filter[l]->a);
        }

    // Grind's slots come first in the bank, so high-pass group q takes the band output of group q.
    constexpr int kHighPassGroups = G < 3 ? G : 3;
    const int hpGroups = (extra.highPassCount + 1) / 2, steamGroups = (extra.steamCount + 1) / 2;
    Svf2 hp[kHighPassGroups];
    Double2 hpG[kHighPassGroups] = {}, hpA[kHighPassGroups] = {}, slow[3] = {}, slowCoeff[3] = {};
    loadFilters(hp, extra.highPass, extra.highPassCount);
    for (int l = 0; l < extra.highPassCount; ++l)
    {
        setSlot(hpG, l, extra.highPass[l]->g);
        setSlot(hpA, l, extra.highPass[l]->a);
    }
    for (int l = 0; l < extra.steamCount; ++l)
    {
        setSlot(slow, l, extra.steam[l]->steamLp);
        setSlot(slowCoeff, l, kTwoPi * 9.0 * (1.0 / extra.steam[l]->sampleRate));
    }

    for (int i = 0; i < m; ++i)
    {
        Double2 band[G];
        for (int q = 0; q < G; ++q)
        {
            const int c = first + 2 * q;
            Double2 high, lowOut;
            if (Rows)
                f[q].tick(load2(&s.input[i][c]), load2(&s.g[i][c]), load2(&s.a[i][c]), high, band[q], lowOut);
            else
                f[q].tick(load2(&s.input[i][c]), fixedG[q], fixedA[q], high, band[q], lowOut);
            store2(&s.output[i][c], band[q]);
            store2(&s.lowOutput[i][c], lowOut);
        }
        for (int q = 0; q < kHighPassGroups; ++q)
            if (q < hpGroups)
            {
                Double2 high, bp, lp;
                hp[q].tick(band[q], hpG[q], hpA[q], high, bp, lp);
                store2(&s.highPass[i][2 * q], high);
            }
        for (int q = 0; q < 3; ++q)
            if (q < steamGroups)
            {
                slow[q] += (load2(&s.steamNoise[i][2 * q]) - slow[q]) * slowCoeff[q];
                store2(&s.steamMod[i][2 * q], 2.0 * slow[q] + 0.7);
            }
    }
    storeFilters(f, filter, count);
    storeFilters(hp, extra.highPass, extra.highPassCount);
    for (int l = 0; l < extra.steamCount; ++l) extra.steam[l]->steamLp = slow[l >> 1][l & 1];
}
} // namespace

void runMachineBank(const MachineBankSlot* slots, int count, Svf* const* highPass, int highPassCount,
                    MachineVoice* const* steam, int steamCount, MachineScratch& s, int m,
                    bool coefficientRows) noexcept
{
    // Blocks of up to eight filters: four independent chains per sample keep the processor busy
    // while each waits for its own previous step. The first block takes the extra chains along.
    BankExtras extra{highPass, highPassCount, steam, steamCount};
    for (int first = 0; first < count; first += 8)
    {
        const int c = std::min(8, count - first);
        switch ((c + 1) / 2)
        {
        case 1:
            if (coefficientRows)
                bankBlock<1, true>(slots, first, c, s, m, extra);
            else
                bankBlock<1, false>(slots, first, c, s, m, extra);
            break;
        case 2:
            if (coefficientRows)
                bankBlock<2, true>(slots, first, c, s, m, extra);
            else
                bankBlock<2, false>(slots, first, c, s, m, extra);
            break;
        case 3:
            if (coefficientRows)
                bankBlock<3, true>(slots, first, c, s, m, extra);
            else
                bankBlock<3, false>(slots, first, c, s, m, extra);
            break;
        default:
            if (coefficientRows)
                bankBlock<4, true>(slots, first, c, s, m, extra);
            else
                bankBlock<4, false>(slots, first, c, s, m, extra);
            break;
        }
        extra = BankExtras{};
    }
}

} // namespace aytumbo
