/*
 * Renders the active MACHINE voices, each batch of up to kMachineBatch samples handled by steps of
 * at most kMachineMaxVoices voices. renderMachineVoices cuts the block into batches and gathers
 * the non-null active voices. renderStep gives each voice's used textures their filter-bank slots.
 * It then has machineVoiceInputs fill the scratch rows two voices at a time, runs every filter
 * together through runMachineBank, and last mixes each voice's texture outputs into out. One
 * MachineScratch is reused by every step, so its rows only hold the current step's values.
 */
#include "engine/machine/MachineVoices.h"

#include "engine/machine/MachineSteps.h"

#include <algorithm>

namespace aytumbo
{

namespace
{
// Column c of rows i and i + 1.
template <int N>
inline Double2 pair(const double (*rows)[N], int i, int c) noexcept
{
    // Feeds the two-sample sum loop; rows must hold at least i + 2 rows.
    return Double2{rows[i][c], rows[i + 1][c]};
}

// m samples of the voices voice[0..count-1] (all active, count <= kMachineMaxVoices).
void renderStep(MachineVoice* const* voice, int count, float* out, int m, MachineScratch& s) noexcept
{
    // Bank slots: the Grind filters first, so that Grind's second filters line up with bank slots
    // 0, 1, ...; then the other textures, voice by voice.
    MachineSlots at[kMachineMaxVoices];
    // At most five slots per voice, so six voices use at most 30 of the 32 slots, which leaves
    // room for the spare.
    MachineBankSlot bank[kMachineFilterSlots];
    Svf* highPass[kMachineMaxVoices] = {};
    MachineVoice* steamVoices[kMachineMaxVoices] = {};
    // slots counts bank entries; grinds counts highPass columns; steams counts Steam voices and
    // names their steamNoise and steamMod columns.
    int slots = 0, grinds = 0, steams = 0;
    for (int k = 0; k < count; ++k)
    {
        MachineVoice& v = *voice[k];
        std::fill(std::begin(at[k].slot), std::end(at[k].slot), -1);
        at[k].steam = -1;
        // A texture with weight 0 keeps slot -1 and is skipped both by the bank and by the sum
        // below.
        if (v.texWeight[kMachineGrind] > 0.0f)
        {
            at[k].slot[kTextureGrind] = slots;
            bank[slots++] = {&v.grindFilter1};
            // Because Grind slots are handed out first, a voice's Grind bank slot equals its
            // highPass column, which lets the sum read s.highPass with grindSlot: Grind voices 0
            // and 2 get slot 0 and column 0, then slot 1 and column 1.
            highPass[grinds++] = &v.grindFilter2;
        }
    }
    for (int k = 0; k < count; ++k)
    {
        MachineVoice& v = *voice[k];
        if (v.texWeight[kMachineSteam] > 0.0f)
        {
            at[k].slot[kTextureSteam] = slots;
            bank[slots++] = {&v.steamFilter};
            // Column of this voice in steamMod, read by the sum through at[k].steam.
            at[k].steam = steams;
            steamVoices[steams++] = &v;
        }
        if (v.texWeight[kMachinePulse] > 0.0f)
        {
            at[k].slot[kTexturePulse] = slots;
            bank[slots++] = {&v.pulseFilter};
        }
        if (v.texWeight[kMachineSqueal] > 0.0f)
        {
            at[k].slot[kTextureSqueal] = slots;
            bank[slots++] = {&v.squealFilter};
        }
        // The wave part is keyed on waveNorm, not on a texture weight.
        if (v.waveNorm > 0.0)
        {
            at[k].slot[kTextureWave] = slots;
            bank[slots++] = {&v.waveFilter};
        }
    }

    // Without a sweep the filters keep their coefficients all through the step: the bank then
    // holds them in registers instead of reading them from rows.
    bool coefficientRows = false;
    // One sweeping voice is enough to make every voice of the step use coefficient rows.
    for (int k = 0; k < count; ++k) coefficientRows = coefficientRows || voice[k]->hit.sweep != 0.0f;
    int length[kMachineMaxVoices];
    // Voices go in pairs, the last one alone when count is odd: count 5 gives calls at k = 0 and 2
    // with two voices and at k = 4 with one. Each call writes the sample count of its voices into
    // length.
    for (int k = 0; k < count; k += 2)
        machineVoiceInputs(voice + k, at + k, s, k, std::min(2, count - k), m, coefficientRows, length + k);
    // With an odd slot count the last vector holds one unused slot; zeroing it gives that lane
    // defined values, e.g. 3 slots zero slot 3.
    if ((slots & 1) != 0)
        for (int i = 0; i < m; ++i) s.input[i][slots] = s.g[i][slots] = s.a[i][slots] = 0.0; // the spare slot
    if ((steams & 1) != 0)
        for (int i = 0; i < m; ++i) s.steamNoise[i][steams] = 0.0; // the spare slot
    // After this call output, lowOutput, highPass and steamMod hold the filtered rows the sum
    // reads.
    runMachineBank(bank, slots, highPass, grinds, steamVoices, steams, s, m, coefficientRows);

    // Each voice's textures summed in their fixed order, then added voice after voice; two samples
    // side by side in a vector, each slot the scalar arithmetic of its sample.
    for (int k = 0; k < count; ++k)
    {
        MachineVoice& v = *voice[k];
        const int* slot = at[k].slot;
        const double gain = v.gain;
        const double steamW = double(v.texWeight[kMachineSteam]) * 2.2;
        const double grindW = double(v.texWeight[kMachineGrind]) * 3.0;
        const double pulseW = v.texWeight[kMachinePulse];
        const double squealW = double(v.texWeight[kMachineSqueal]) * 0.6;
        const double waveW = v.waveNorm * 1.1;
        const int steamSlot = slot[kTextureSteam], steamAt = at[k].steam, grindSlot = slot[kTextureGrind];
        const int pulseSlot = slot[kTexturePulse], squealSlot = slot[kTextureSqueal],
                  waveSlot = slot[kTextureWave];
        // A voice that ended inside the batch has len < m and adds nothing to the remaining
        // samples.
        const int len = length[k];
        int i = 0;
        // Pairs of samples first, then the odd last sample in scalar code with the same
        // operations.
        for (; i + 2 <= len; i += 2)
        {
            Double2 sum = {0.0, 0.0};
            // Both loops add the textures in the same order, Steam, Grind, Pulse, Squeal, wave, so
            // the pair and scalar paths round alike.
            if (steamSlot >= 0) sum += steamW * pair(s.output, i, steamSlot) * pair(s.steamMod, i, steamAt);
            if (grindSlot >= 0) sum += grindW * pair(s.highPass, i, grindSlot);
            if (pulseSlot >= 0)
                sum += pulseW * (8.0 * pair(s.output, i, pulseSlot) + 0.3 * pair(s.input, i, pulseSlot));
            if (squealSlot >= 0) sum += squealW * pair(s.lowOutput, i, squealSlot);
            if (waveSlot >= 0) sum += waveW * pair(s.lowOutput, i, waveSlot);
            const Double2 level = {s.level[k][i], s.level[k][i + 1]};
            // The running output is widened to double, added to, then rounded back to float once
            // per sample.
            const Double2 r = Double2{double(out[i]), double(out[i + 1])} + level * gain * sum;
            out[i] = float(r[0]);
            out[i + 1] = float(r[1]);
        }
        for (; i < len; ++i)
        {
            double sum = 0.0;
            if (steamSlot >= 0) sum += steamW * s.output[i][steamSlot] * s.steamMod[i][steamAt];
            if (grindSlot >= 0) sum += grindW * s.highPass[i][grindSlot];
            if (pulseSlot >= 0) sum += pulseW * (8.0 * s.output[i][pulseSlot] + 0.3 * s.input[i][pulseSlot]);
            if (squealSlot >= 0) sum += squealW * s.lowOutput[i][squealSlot];
            if (waveSlot >= 0) sum += waveW * s.lowOutput[i][waveSlot];
            out[i] = float(double(out[i]) + s.level[k][i] * gain * sum);
        }
        // Marking the voice inactive here keeps it out of the next batch's group.
        if (length[k] < m) v.active = false;
    }
}
} // namespace

void renderMachineVoices(MachineVoice* const* voices, int count, float* out, int n,
                         MachineScratch& scratch) noexcept
{
    // A null buffer or empty block renders nothing; null entries in voices are skipped below.
    if (voices == nullptr || out == nullptr || n <= 0) return;
    // n = 70 runs batches of 32, 32 and 6 samples.
    for (int done = 0; done < n;)
    {
        const int m = std::min(kMachineBatch, n - done);
        MachineVoice* group[kMachineMaxVoices];
        int k = 0;
        for (int v = 0; v < count; ++v)
        {
            // The active list is rebuilt each batch, so voices ended by the last batch drop out.
            if (voices[v] == nullptr || !voices[v]->active) continue;
            group[k++] = voices[v];
            // Beyond six active voices the next six run in a further step, all adding into the
            // same slice of out in list order.
            if (k == kMachineMaxVoices)
            {
                renderStep(group, k, out + done, m, scratch);
                k = 0;
            }
        }
        if (k > 0) renderStep(group, k, out + done, m, scratch);
        done += m;
    }
}

} // namespace aytumbo
