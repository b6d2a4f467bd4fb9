// The SOUNDS half of a generator run: resets the five lanes, then draws corner sounds and knob
// values within the style, the lanes' sends, the send effects and GRIND. The statements run in
// the order of the draws; each statement makes at most one draw so the order is never left to
// the compiler.

#include "engine/waves/LaneNames.h"
#include "generator/Generator.h"

#include <algorithm>

namespace aytumbo::seq
{
namespace
{
using Names = std::vector<const char*>;

// Collects name(i) for i in [from, to), leaving out the index skip. The default of -1 skips
// nothing when from is 0 or more.
Names namesOf(const char* (*name)(int), int from, int to, int skip = -1)
{
    Names list;
    for (int i = from; i < to; ++i)
        if (i != skip) list.push_back(name(i));
    return list;
}

const Names& bodyTypes()
{
    // Built once on the first call and shared by every later run.
    static const Names list = namesOf(bodyTypeName, 0, kNumBodyTypes);
    return list;
}

const Names& snareMaterials()
{
    static const Names list = namesOf(snareMaterialName, 0, kNumSnareMaterials);
    return list;
}

// Every MACHINE material but "From file" (index 4), which needs a loaded sound.
const Names& machineMaterials()
{
    static const Names list = namesOf(machineMaterialName, 0, kNumMachineMaterials, 4);
    return list;
}

// "Yours" is never drawn: it depends on the user's own source.
const Names& metalMaterials()
{
    static const Names list{"Bar", "Plate", "Pipe", "Bell", "Scrap"};
    return list;
}

// The sixteen wave families of the lanes' Wave source: MACHINE materials 5..20.
const Names& waveNames()
{
    // The draws below index this list with randomIndex(16), so it must hold as many entries as
    // that draw can reach.
    static const Names list = namesOf(machineMaterialName, 5, kNumMachineMaterials);
    return list;
}

const char* const kHatCornerB[] = {"Pedal", "Shaker"};
const char* const kHatCornerD[] = {"Sizzle", "Trash", "Shaker", "Pedal"};
// 0 is listed twice, so unison fills two of the six slots that randomIndex(6) picks from.
const float kMetalTunings[] = {0.0f, 0.0f, 5.0f, 7.0f, 12.0f, -12.0f}; // semitones
// Echo divisions "1/8T", "1/8", "1/8." as indices of the ten note divisions.
const int kEchoDivisions[] = {3, 5, 7};
} // namespace

// All lanes are reset before any sound is drawn. The lane calls then run in a fixed order, and
// swapping two of them shifts every later draw.
void Generator::generateSounds()
{
    for (int lane = 0; lane < kNumLanes; ++lane) writer.initLaneForGenerate(lane);
    soundsBody();
    soundsSnare();
    soundsMachine();
    soundsMetal();
    soundsHihat();
    soundsSends();
    soundsEffects();
}

void Generator::soundsBody()
{
    const Style& s = *style;
    const float w = options.wild;
    const auto names = pickCorners(s.bodyCorners, bodyTypes());
    // names[0..2] fill corners B, C and D.
    setCornersByName("b_", "Kick", names[0], names[1], names[2]); // corner A is always the kick

    float growl = 0.0f;
    // The uniform draw happens only when the chance passes, so the number of draws varies.
    if (chance(0.5f + 0.3f * w)) growl = uniform(0.0f, s.growlMax + 0.2f * w);
    // Drawn here but written after the knobs below; its value also lowers b_level.
    const float drive = unit() * (0.15f + 0.35f * w);
    setParamValue("b_decay", s.bodyDecayMin + unit() * (s.bodyDecayMax - s.bodyDecayMin));
    setParamValue("b_tone", 0.35f + 0.25f * unit());
    setParamValue("b_fm", 0.8f + unit() * (0.4f + 0.6f * w));
    setParamValue("b_punch", 0.8f + 0.6f * unit());
    setParamValue("b_noise", 0.6f + unit() * (0.6f + 0.5f * w));
    setParamValue("b_drive", drive);
    setParamValue("growl", growl);
    setChoiceByName("growl_type", chance(0.5f) ? "Raw" : "Fat");
    setParamValue("growl_cut", 500.0f + 2000.0f * unit());
    setParamValue("growl_reso", 0.2f + 0.3f * unit());
    // When the style uses waves, the || skips the chance, so that draw is not made. The same holds
    // for SNARE and HIHAT.
    if (s.waves || chance(0.35f * w))
        setChoiceByName("b_source", "Wave").setChoiceByName("b_wave", waveNames()[size_t(randomIndex(16))]);
    // Growl and drive add level; a long decay adds body: the level comes down to keep the mix.
    const float longDecay = s.bodyDecayMin > 0.6f ? 0.08f : 0.0f;
    // For example, growl 0.3, drive 0.2 and a long decay give 0.34 - 0.195 - 0.04 - 0.08 = 0.025,
    // which is raised to the floor of 0.07.
    setParamValue("b_level", std::max(0.07f, 0.34f - 0.65f * growl - 0.2f * drive - longDecay));
}

void Generator::soundsSnare()
{
    const Style& s = *style;
    const float w = options.wild;
    const auto n = pickCorners(s.snareCorners, snareMaterials());
    setCornersByName("s_", n[0], n[1], n[2], n[3]);
    setParamValue("s_snap", 0.4f + 0.4f * unit());
    setParamValue("s_length", 0.3f + 0.6f * unit());
    setParamValue("s_drive", unit() * (0.1f + 0.4f * w));
    setParamValue("s_room", (0.6f + 0.6f * unit()) * s.snareRoom);
    setParamValue("s_gate", s.snareGate);
    // An index of 0..4 gives -2..2 steps, scaled by 1 + 2 wild. At wild 1 the tune is one of -6,
    // -3, 0, 3 or 6.
    setParamValue("s_tune", float(randomIndex(5) - 2) * (1.0f + 2.0f * w));
    if (s.waves || chance(0.25f * w))
        setChoiceByName("s_source", "Wave").setChoiceByName("s_wave", waveNames()[size_t(randomIndex(16))]);
    setParamValue("s_level", 0.6f);
}

void Generator::soundsMachine()
{
    const Style& s = *style;
    const float w = options.wild;
    const auto n = pickCorners(s.machineCorners, machineMaterials());
    setCornersByName("m_", n[0], n[1], n[2], n[3]);
    setParamValue("m_decay", s.machineDecayMin + unit() * (s.machineDecayMax - s.machineDecayMin));
    setParamValue("m_attack", (0.5f + 0.7f * unit()) * s.machineAttack);
    setParamValue("m_tone", 0.45f + 0.25f * unit());
    setParamValue("m_spread", 0.6f * unit());
    setParamValue("m_fold", 0.4f * w * unit());
    // Crush draws a wild-scaled amount, plus a fixed 0.4 for wave styles.
    setParamValue("m_crush", 0.3f * w * unit() + (s.waves ? 0.4f : 0.0f));
    // Centred draws: sweep spans -0.4 wild..0.4 wild and scan below spans -0.5 wild..0.5 wild, so
    // both are 0 at wild 0.
    setParamValue("m_sweep", (0.8f * unit() - 0.4f) * w);
    setParamValue("m_rate", 0.3f + 0.4f * unit());
    setParamValue("m_scan", (unit() - 0.5f) * w);
    setParamValue("space", (0.6f + 0.6f * unit()) * s.machineSpace);
    setParamValue("shimmer", s.shimmer);
    setParamValue("m_level", 0.9f);
}

void Generator::soundsMetal()
{
    const Style& s = *style;
    const float w = options.wild;
    const auto n = pickCorners(s.metalCorners, metalMaterials());
    setCornersByName("", n[0], n[1], n[2], n[3]); // the METAL voice's ids have no prefix
    setParamValue("decay", s.metalDecayMin + unit() * (s.metalDecayMax - s.metalDecayMin));
    setParamValue("tune", kMetalTunings[randomIndex(6)]);
    setParamValue("drive", unit() * (0.1f + 0.3f * w));
    setParamValue("brightness", 0.5f + 0.3f * unit());
    setParamValue("rattle", 0.4f * w * unit());
    float drop = 0.0f;
    // The drop amount is drawn only when the chance passes; otherwise it stays 0.
    if (chance(0.4f * w)) drop = uniform(2.0f, 12.0f);
    setParamValue("drop", drop);
    setParamValue("level", 0.4f);
}

void Generator::soundsHihat()
{
    const float w = options.wild;
    // D is drawn before B to keep the order of the draws, while A and C stay Closed and Open.
    const char* d = kHatCornerD[randomIndex(4)];
    const char* b = kHatCornerB[randomIndex(2)];
    setCornersByName("h_", "Closed", b, "Open", d);
    setParamValue("h_decay", 0.04f + 0.06f * unit());
    setParamValue("h_tone", uniform(0.5f, 0.75f));
    setParamValue("h_drive", uniform(0.0f, 0.1f + 0.3f * w));
    setParamValue("h_tune", float(randomIndex(5) - 2) * (1.0f + 3.0f * w));
    if (style->waves || chance(0.25f * w))
        setChoiceByName("h_source", "Wave").setChoiceByName("h_wave", waveNames()[size_t(randomIndex(16))]);
    setParamValue("h_level", 0.75f);
}

void Generator::setLaneSends(int lane, float chorus, float tape, float delay, float reverb)
{
    // Indexed by lane 0..4, so lane must be in that range; lane 3 uses the x_ prefix.
    static const char* const prefixes[kNumLanes] = {"b_", "s_", "m_", "x_", "h_"};
    const juce::String prefix = prefixes[lane];
    setParamValue(prefix + "send_chorus", chorus)
        .setParamValue(prefix + "send_tape", tape)
        .setParamValue(prefix + "send_delay", delay)
        .setParamValue(prefix + "send_reverb", reverb);
}

void Generator::soundsSends()
{
    const Style& s = *style;
    // BODY sends only 30% of the style's tape and reverb amounts, with no chorus or delay.
    setLaneSends(0, 0.0f, 0.3f * s.tapeSend, 0.0f, 0.3f * s.reverbSend);
    setLaneSends(1, 0.0f, s.tapeSend, 0.0f, s.reverbSend);
    // Each chorus chance is drawn just before its lane's sends, so MACHINE's comes before HIHAT's.
    const float machineChorus = chance(0.4f) ? 0.3f : 0.0f;
    setLaneSends(2, machineChorus, s.tapeSend, s.delaySend, 1.2f * s.reverbSend);
    setLaneSends(3, 0.0f, s.tapeSend, s.delaySend, 1.3f * s.reverbSend);
    const float hatChorus = chance(0.3f) ? 0.2f : 0.0f;
    // HIHAT gets no tape and half the delay and reverb amounts.
    setLaneSends(4, hatChorus, 0.0f, 0.5f * s.delaySend, 0.5f * s.reverbSend);
}

void Generator::soundsEffects()
{
    const Style& s = *style;
    const float w = options.wild;
    // randomIndex(3) picks one of the three divisions 3, 5 and 7.
    setParamValue("delay_time", float(kEchoDivisions[randomIndex(3)]));
    setParamValue("delay_feedback", 0.3f + 0.2f * unit());
    setParamValue("delay_spread", 0.2f + 0.5f * unit());
    setParamValue("tape_time", float(kEchoDivisions[randomIndex(3)] + 2)); // "1/8", "1/8." or "1/2"
    setParamValue("tape_feedback", 0.35f + 0.25f * unit());
    setParamValue("reverb_size", 0.6f + 0.35f * unit());
    setParamValue("reverb_decay", 0.5f + 0.3f * unit());
    setParamValue("reverb_shimmer", 0.6f * s.shimmer);
    // Grind scales the style amount by 0.5 + u (0.5 + wild), giving 0.5..1 of it at wild 0 and
    // 0.5..2 at wild 1.
    setParamValue("grind", s.grind * (0.5f + unit() * (0.5f + w)));
    setParamValue("grind_tone", 0.55f + 0.2f * unit());
}

} // namespace aytumbo::seq
