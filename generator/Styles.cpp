/*
 * Builds the generator's twelve styles from literal recipes. Each style call gives three braced
 * groups: scalars, lists (pattern variants, corner names per lane, pitch offsets) and eighteen
 * sound amounts, which makeStyle copies into one Style field by field. The six electronic styles
 * come first and the six organic ones after them, and that order is the index used by styleAt and
 * the buttons. The table is built on the first call to styles and is read-only afterwards.
 */
#include "generator/Styles.h"

#include <algorithm>
#include <array>

namespace aytumbo::seq
{
namespace
{
using Texts = std::vector<const char*>;

// The first braced group of each style, in this order: name, bpm, swing limit, rate index, waves.
struct Scalars
{
    const char* name;
    float bpm, swingMax;
    int32_t rate;
    bool waves;
};

// The second braced group, filled in declaration order: three pattern variant lists, four corner
// lists, then the pitch offsets.
struct Lists
{
    Texts body, snare, hat; // pattern variants
    Texts bodyCorners, snareCorners, machineCorners, metalCorners;
    std::vector<int32_t> pitches;
};

// The sound amounts in this order: body decay min, max, growlMax, grind, machine decay min, max,
// machineAttack, machineSpace, shimmer, metal decay min, max, snareRoom, snareGate, reverbSend,
// delaySend, tapeSend, machineDensity, metalDensity.
using Amounts = std::array<float, 18>;

// Lists arrives by value so its vectors can be moved into the Style; the braced temporaries at
// each call are not needed afterwards.
Style makeStyle(const Scalars& s, Lists l, const Amounts& a)
{
    // Value-initialised, so any field not assigned below would read as zero or null rather than
    // garbage.
    Style t{};
    t.name = s.name;
    t.bpm = s.bpm;
    t.swingMax = s.swingMax;
    t.rate = s.rate;
    t.waves = s.waves;
    t.bodyPatterns = std::move(l.body);
    t.snarePatterns = std::move(l.snare);
    t.hatPatterns = std::move(l.hat);
    t.bodyCorners = std::move(l.bodyCorners);
    t.snareCorners = std::move(l.snareCorners);
    t.machineCorners = std::move(l.machineCorners);
    t.metalCorners = std::move(l.metalCorners);
    t.pitches = std::move(l.pitches);
    // Addresses in exactly the order the Amounts comment gives; swapping two entries here would
    // silently swap two knob ranges, because only the count is checked.
    float* const amounts[] = {&t.bodyDecayMin,    &t.bodyDecayMax,    &t.growlMax,      &t.grind,
                              &t.machineDecayMin, &t.machineDecayMax, &t.machineAttack, &t.machineSpace,
                              &t.shimmer,         &t.metalDecayMin,   &t.metalDecayMax, &t.snareRoom,
                              &t.snareGate,       &t.reverbSend,      &t.delaySend,     &t.tapeSend,
                              &t.machineDensity,  &t.metalDensity};
    // Fails the build when this table and Amounts differ in length, for example if a nineteenth
    // amount is added to only one side.
    static_assert(sizeof(amounts) / sizeof(amounts[0]) == std::tuple_size<Amounts>::value);
    // Techno's a[0] = 0.35 lands in bodyDecayMin, a[9] = 0.3 in metalDecayMin and a[17] = 0.12 in
    // metalDensity.
    for (size_t k = 0; k < a.size(); ++k) *amounts[k] = a[k];
    return t;
}

// Indices 0..5 of the table, in push order.
std::vector<Style> electronic()
{
    std::vector<Style> t;
    // Techno: 130 bpm, swing limit 0.1, rate index 2, listed as 1/16 in the Style comment; each
    // variant is 16 characters, and its snare gate, 0.5, is one of only two below 1.0.
    t.push_back(makeStyle({"Techno", 130.0f, 0.1f, 2, false},
                          {{"A...A...A...A...", "A...A...A...A.x.", "A..xA...A...A..."},
                           {"....X.......X...", "....X.......X..g", "....X...g...X..."},
                           {"..C...C...C...C.", "x.C.x.C.x.C.x.Cx", "xxCxxxCxxxCxxxCx"},
                           {"Low Tom", "Rim", "Clap", "Mid Tom"},
                           {"Classic", "Industrial", "Fat", "Piccolo"},
                           {"Saw Rip", "Pulse", "Razor", "Reso Sweep", "Grind", "Hollow"},
                           {"Pipe", "Bar", "Plate", "Scrap"},
                           {0, 0, 3, 7, 10, -2, 12}},
                          {0.35f, 0.5f, 0.25f, 0.2f, 0.12f, 0.35f, 0.0f, 0.2f, 0.0f, 0.3f, 0.9f, 0.3f, 0.5f,
                           0.15f, 0.25f, 0.0f, 0.25f, 0.12f}));
    // Industrial has six machine corners; pickCorners takes four of them after shuffling, so with
    // wild at 0 two of the six are left out of each kit.
    t.push_back(makeStyle({"Industrial", 126.0f, 0.05f, 2, false},
                          {{"A..xA..xA.xA..x.", "A...A..AA...A.x.", "A.xA..x.A.xA.xAx"},
                           {"....X.......X..g", "....X..g....X.gX", "....X.......X..X"},
                           {"xgxgxgCgxgxgxgxg", "x.x.x.x.x.x.x.x2", "xgxgxgxgxgCgxgxg"},
                           {"Low Tom", "Rim", "Clap", "Mid Tom"},
                           {"Industrial", "Trash", "Fat", "Classic"},
                           {"Grind", "Pulse", "Bit Grit", "Noise Shards", "Growl", "Rectifier"},
                           {"Scrap", "Pipe", "Plate", "Bar"},
                           {0, 0, 1, 3, 6, -2, 7}},
                          {0.4f, 0.55f, 0.3f, 0.4f, 0.1f, 0.3f, 0.0f, 0.15f, 0.0f, 0.3f, 1.0f, 0.4f, 0.4f,
                           0.2f, 0.25f, 0.05f, 0.25f, 0.15f}));
    // House has the widest swing limit of the electronic styles, 0.3.
    t.push_back(makeStyle({"House", 124.0f, 0.3f, 2, false},
                          {{"A...A...A...A...", "A...A...A...A..x", "A...A...A...A.a."},
                           {"....X.......X...", "....X.......X.g.", "....X.......X..X"},
                           {"x.C.x.C.x.C.x.C.", "..C...C...C...C.", "xxCxxxCxxxCxxxCx"},
                           {"Clap", "Rim", "Low Tom", "Mid Tom"},
                           {"Classic", "Fat", "Brush", "Piccolo"},
                           {"Vox", "Organ Bars", "Hollow", "Glass", "Saw Rip", "Stack"},
                           {"Bell", "Plate", "Bar", "Pipe"},
                           {0, 3, 5, 7, 10, 12, -2}},
                          {0.38f, 0.48f, 0.1f, 0.1f, 0.2f, 0.45f, 0.05f, 0.25f, 0.1f, 0.4f, 0.9f, 0.3f, 1.0f,
                           0.25f, 0.25f, 0.0f, 0.25f, 0.1f}));
    // Electro's pitch list begins at -12, so its root sits an octave below the 0 root of every
    // other style.
    t.push_back(makeStyle({"Electro", 128.0f, 0.1f, 2, false},
                          {{"A.....A...x.....", "A.....A...x...x.", "A..A......x....."},
                           {"....X.......X...", "....X.......X..g", "....X...x...X..."},
                           {"x.x.x.xxx.x.x.Cx", "x.x.x.x.x.x.x.x.", "xxx.xxx.xxx.x.Cx"},
                           {"Clap", "Rim", "High Tom", "Mid Tom"},
                           {"Classic", "Industrial", "Piccolo", "Fat"},
                           {"FM Clang", "Razor", "Pulse Snap", "Stack", "Chip Steps", "Saw Rip"},
                           {"Bar", "Pipe", "Bell", "Scrap"},
                           {-12, -12, 0, -9, -7, -5, 0}},
                          {0.32f, 0.42f, 0.1f, 0.15f, 0.12f, 0.25f, 0.0f, 0.1f, 0.0f, 0.25f, 0.6f, 0.2f, 1.0f,
                           0.1f, 0.3f, 0.0f, 0.35f, 0.15f}));
    // Drum & Bass, 172 bpm: its machine decay range 0.4..1.2 and metal range 0.8..2.0 are the
    // longest of the electronic styles, and its reverb send, 0.4, is the largest among them.
    t.push_back(makeStyle({"Drum & Bass", 172.0f, 0.12f, 2, false},
                          {{"A.........A.....", "A.........x..?..", "A.x.......A....."},
                           {"....X.......X...", "....X..g.g..X..g", "....X.......X.g."},
                           {"xgxxgxgxxgxxgx3x", "x.x.x.x.x.x.x.x.", "xgxgxgxgxgxgxgCg"},
                           {"Mid Tom", "Rim", "Low Tom", "High Tom"},
                           {"Piccolo", "Classic", "Fat", "Brush"},
                           {"Glass", "Hollow", "Steam", "Organ Bars", "Reso Sweep", "Vox"},
                           {"Bell", "Plate", "Bar", "Pipe"},
                           {0, 3, -4, 5, 7, 10, -2}},
                          {0.3f, 0.42f, 0.1f, 0.05f, 0.4f, 1.2f, 0.15f, 0.4f, 0.25f, 0.8f, 2.0f, 0.2f, 1.0f,
                           0.4f, 0.15f, 0.1f, 0.1f, 0.1f}));
    // Trap lists Bell twice among its metal corners, so each shuffled corner is Bell with chance 2
    // in 4; its body corners include Kick, and its body decay range, 0.75..0.9, is the longest of
    // any style.
    t.push_back(makeStyle({"Trap", 140.0f, 0.05f, 2, false},
                          {{"A.....A...A.....", "A......A..A...a.", "A.....A.A......."},
                           {"........X.......", "........X......g", "........X...g..."},
                           {"x.x.x.x3x.x.4.x.", "x.x.x3x.x.x.4433", "x.x.x.x.x.x.x.x."},
                           {"Low Tom", "Rim", "Kick", "Clap"},
                           {"Fat", "Classic", "Trash", "Piccolo"},
                           {"Reso Sweep", "Hollow", "Growl", "Glass", "Vox", "Steam"},
                           {"Bell", "Bar", "Plate", "Bell"},
                           {0, -2, -5, 3, 7, -7}},
                          {0.75f, 0.9f, 0.2f, 0.1f, 0.4f, 0.9f, 0.0f, 0.3f, 0.0f, 0.6f, 1.2f, 0.25f, 1.0f,
                           0.3f, 0.3f, 0.0f, 0.1f, 0.1f}));
    return t;
}

// Indices 6..11 once buildStyles appends them.
std::vector<Style> organic()
{
    std::vector<Style> t;
    // Dub: 84 bpm, the slowest style, with the highest tape send, 0.5.
    t.push_back(makeStyle({"Dub", 84.0f, 0.3f, 2, false},
                          {{"A.......A.......", "A.........a.....", "A.......A.....x."},
                           {"........X.......", "........X.....?.", "....g...X......."},
                           {"..x...x...x...x?", "..x...x...C...x.", "x.x.x.x.x.x.x.x."},
                           {"Rim", "Low Tom", "Clap", "Mid Tom"},
                           {"Fat", "Classic", "Brush", "Trash"},
                           {"Steam", "Hollow", "Vox", "Glass", "Organ Bars", "Reso Sweep"},
                           {"Plate", "Bell", "Pipe", "Bar"},
                           {0, -5, 2, 7, -2}},
                          {0.5f, 0.6f, 0.1f, 0.05f, 0.3f, 0.8f, 0.3f, 0.5f, 0.0f, 1.2f, 2.5f, 0.5f, 1.0f,
                           0.2f, 0.1f, 0.5f, 0.08f, 0.08f}));
    // Ambient has the longest machine and metal decay ranges, the highest reverb send, 0.6, and
    // eight pitch offsets, more than any other style.
    t.push_back(makeStyle({"Ambient", 96.0f, 0.1f, 2, false},
                          {{"x.........x.....", "x.......?.......", "x.....x........."},
                           {"............X...", "............X..g", "................"},
                           {"x.x.x.x?x.x.x.?x", "x...x...x...x?..", "x?x?x?x?x?x?x?x?"},
                           {"Low Tom", "Mid Tom", "Rim", "Kick"},
                           {"Brush", "Piccolo", "Classic", "Brush"},
                           {"Glass", "Organ Bars", "Hollow", "Vox", "Steam", "Reso Sweep"},
                           {"Bell", "Plate", "Bell", "Bar"},
                           {0, 7, 3, 10, -2, 5, 12, 14}},
                          {0.55f, 0.65f, 0.0f, 0.0f, 1.2f, 2.5f, 0.4f, 0.6f, 0.4f, 2.0f, 4.0f, 0.6f, 1.0f,
                           0.6f, 0.3f, 0.0f, 0.08f, 0.1f}));
    // Broken is the only style at rate index 3, listed as 1/16T; its variants are 12 characters
    // rather than 16, and its swing limit of 0 matches swing being used only at rate 2.
    t.push_back(makeStyle({"Broken", 96.0f, 0.0f, 3, false},
                          {{"A....xA..x..", "A..x..A.x.x.", "A....x..A.x."},
                           {"...X.....X..", "...X..g..X.g", "...X.....X.X"},
                           {"xgxxgxxgCxgx", "x.xx.xx.xx.x", "xgx3gxxgxxgC"},
                           {"Rim", "High Tom", "Mid Tom", "Clap"},
                           {"Brush", "Piccolo", "Classic", "Trash"},
                           {"Chip Steps", "Pulse", "FM Clang", "Pulse Snap", "Glass", "Organ Bars"},
                           {"Bell", "Bar", "Plate", "Bell"},
                           {0, 7, 12, 3, 10, 5}},
                          {0.28f, 0.4f, 0.0f, 0.05f, 0.1f, 0.3f, 0.0f, 0.2f, 0.0f, 0.8f, 1.6f, 0.2f, 1.0f,
                           0.2f, 0.2f, 0.35f, 0.35f, 0.15f}));
    // Chip is the only style with waves set, and its machine density, 0.7, is the highest in the
    // table.
    t.push_back(makeStyle({"Chip", 140.0f, 0.0f, 2, true},
                          {{"A..x..A.A...x.x.", "A..x..A.A.x.xxx.", "A...x.A.A...x..."},
                           {"....X.......X...", "....X.....X.X.X.", "....X.......XX.."},
                           {"x.x.x.x.x.x.x.x.", "x.x.x.x.x.x.3.3.", "xxxxxxxxxxxxxxxx"},
                           {"High Tom", "Mid Tom", "Rim", "Clap"},
                           {"Classic", "Piccolo", "Trash", "Industrial"},
                           {"Chip Steps", "Pulse Snap", "Bit Grit", "Organ Bars", "Pulse", "Stack"},
                           {"Bar", "Bell", "Plate", "Pipe"},
                           {0, 4, 7, 12, -3, 9, 5}},
                          {0.3f, 0.4f, 0.0f, 0.1f, 0.06f, 0.15f, 0.0f, 0.1f, 0.0f, 0.2f, 0.4f, 0.1f, 1.0f,
                           0.0f, 0.25f, 0.0f, 0.7f, 0.1f}));
    // Tribal's metal density, 0.25, is the highest in the table; its body corners are three toms
    // and Rim.
    t.push_back(makeStyle(
        {"Tribal", 118.0f, 0.2f, 2, false},
        {{"A..x.x..x.A..x.x", "A..x.x.xx.A.x.xx", "A.x..x.x..A..xx."},
         {"..g.X...g..gX..g", "..g.X..g..g.X.g.", "....X..g....X..g"},
         {"xgxxxgxxxgxxxgxx", "x.xxx.xxx.xxx.xx", "xgxx xgxx xgxx x3xx"}, // blanks are skipped: 16 steps
         {"Low Tom", "Mid Tom", "High Tom", "Rim"},
         {"Brush", "Fat", "Classic", "Piccolo"},
         {"Pulse", "Steam", "Vox", "Hollow", "Organ Bars", "Glass"},
         {"Bar", "Pipe", "Bell", "Plate"},
         {0, 0, 7, 5, 3, -2}},
        {0.45f, 0.55f, 0.0f, 0.05f, 0.2f, 0.4f, 0.0f, 0.2f, 0.0f, 0.4f, 0.8f, 0.2f, 1.0f, 0.15f, 0.15f, 0.0f,
         0.15f, 0.25f}));
    // Hard: 175 bpm, the fastest style, with the largest grind scale, 0.45, and Scrap listed twice
    // among its metal corners.
    t.push_back(makeStyle({"Hard", 175.0f, 0.0f, 2, false},
                          {{"X...x...X...x...", "X...x...X...x.xx", "X...x...X..xx..."},
                           {"....X.......X...", "....X.......4...", "....X.......X.X."},
                           {"..x...x...x...x.", "..x...x...x...xx", "x.x.x.x.x.x.x.x."},
                           {"Low Tom", "Kick", "Mid Tom", "Clap"},
                           {"Industrial", "Trash", "Fat", "Classic"},
                           {"Bit Grit", "Growl", "Grind", "Noise Shards", "Razor", "Rectifier"},
                           {"Scrap", "Bar", "Pipe", "Scrap"},
                           {0, 0, 1, -1, 12}},
                          {0.42f, 0.5f, 0.25f, 0.45f, 0.08f, 0.2f, 0.0f, 0.1f, 0.0f, 0.2f, 0.5f, 0.2f, 1.0f,
                           0.1f, 0.05f, 0.0f, 0.25f, 0.1f}));
    return t;
}

// Electronic first, organic second: this concatenation fixes every style's index.
std::vector<Style> buildStyles()
{
    std::vector<Style> table = electronic();
    // Each organic style is moved out of the temporary list returned by organic().
    for (auto& s : organic()) table.push_back(std::move(s));
    return table;
}
} // namespace

const std::vector<Style>& styles()
{
    // A function-local static is initialised once, even when threads make the first call together,
    // and it lives to program exit, so returned references stay valid.
    static const std::vector<Style> table = buildStyles();
    return table;
}

const Style& styleAt(int index)
{
    const auto& table = styles();
    // Out-of-range indices snap to an end: -3 gives the first style and 40 the twelfth; the table
    // is never empty, so the upper bound is at least 0.
    return table[size_t(std::clamp(index, 0, int(table.size()) - 1))];
}

} // namespace aytumbo::seq
