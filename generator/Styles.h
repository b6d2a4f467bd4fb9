#pragma once

// The generator's styles: each is a fixed recipe (tempo, swing limit, step rate, written pattern
// variants, corner sounds per lane, knob ranges, sends, fill densities, note offsets) from which a
// whole kit is drawn. The table is read-only after it is built.

#include <cstdint>
#include <vector>

namespace aytumbo::seq
{

struct Style
{
    const char* name; // shown on the style's button; the kit becomes "Generated " + name
    float bpm;        // the style's tempo, copied into the generator's tempo when the style is picked
    float swingMax;   // upper bound of the random swing (0..1); used only when rate is 2
    int32_t rate;     // lane rate index (0..4: "1/8", "1/8T", "1/16", "1/16T", "1/32")

    // Written pattern variants (three each; all variants of one list have the same number of steps).
    std::vector<const char*> bodyPatterns, snarePatterns, hatPatterns;

    // Corner sound names from which the generator draws (a name listed twice is twice as likely).
    std::vector<const char*> bodyCorners;    // four BODY types; corners B, C, D come from them
    std::vector<const char*> snareCorners;   // four SNARE materials
    std::vector<const char*> machineCorners; // six MACHINE materials, four are drawn
    std::vector<const char*> metalCorners;   // four METAL materials

    float bodyDecayMin, bodyDecayMax; // range of "b_decay"
    float growlMax;                   // base of the upper bound of the random growl
    float grind;                      // scale of the random GRIND amount
    float machineDecayMin, machineDecayMax;
    float machineAttack; // scale of the random "m_attack"
    float machineSpace;  // scale of the random "space"
    float shimmer;       // "shimmer", and 0.6 of it for "reverb_shimmer"
    float metalDecayMin, metalDecayMax;
    float snareRoom; // scale of the random "s_room"
    float snareGate; // "s_gate"
    float reverbSend, delaySend, tapeSend;
    float machineDensity, metalDensity; // fill of the Euclidean MACHINE and METAL lanes

    std::vector<int32_t> pitches; // semitone offsets of the Euclidean notes; [0] is the root, never empty
    bool waves;                   // BODY, SNARE and HIHAT always take the Wave source; more crush
};

// The twelve styles in button order, built once (safe when two threads ask first at once).
const std::vector<Style>& styles();

// The style at an index clamped to the table.
const Style& styleAt(int index);

} // namespace aytumbo::seq
