// The sixteen factory kits. Each kit is a style: its tempo, groove and lane lengths, steps written
// two bars at a time (16 characters a bar), and the sounds chosen for it. Lane levels here are
// starting points; the tool balances them by measurement before writing the files.
//
// Corner indices: BODY 0 Kick, 1 Snare, 2 Low Tom, 3 Mid Tom, 4 High Tom, 5 Rim, 6 Clap;
// SNARE 0 Classic, 1 Fat, 2 Piccolo, 3 Industrial, 4 Trash, 5 Brush; MACHINE 0 Steam, 1 Grind,
// 2 Pulse, 3 Squeal, 5 Saw Rip, 6 Pulse Snap, 7 Fold Fire, 8 FM Clang, 9 Vox, 10 Bit Grit,
// 11 Organ Bars, 12 Chip Steps, 13 Noise Shards, 14 Hollow, 15 Razor, 16 Reso Sweep,
// 17 Rectifier, 18 Growl, 19 Glass, 20 Stack; METAL 0 Bar, 1 Plate, 2 Pipe, 3 Bell, 4 Scrap;
// HIHAT 0 Closed, 1 Pedal, 2 Open, 3 Sizzle, 4 Shaker, 5 Trash. Delay and tape times:
// 2 1/16, 3 1/8T, 4 1/16., 5 1/8, 7 1/8., 8 1/4.

#include "KitDesign.h"

namespace factory
{

namespace
{
// An industrial kit at 128 bpm with grind 0.32. Every lane uses rate index 2, which Balance's
// table reads as four steps a beat, so each 32-character lane spans 8 beats.
KitDesign steelFactory()
{
    // Fields follow KitDesign's order: name, bpm, swing, gate, grind, five rate indices, five step
    // strings, five pitch strings, then params. Only the MACHINE pitch string is filled. Each hit
    // column of "..a...a...a.r..." carries a pitch character in "..0...0...3.0...".
    return {"Steel Factory", 128, 0, 0.45f, 0.32f, {2, 2, 2, 2, 2},
            {"X...X...X...X..." "X...X...X...X.o.",
             "....X.......X..g" "....X.......X.o.",
             "..a...a...a.r..." "..a...a...a.r.a.",
             "..o..o....o..o.." "..o..o....o..t..",
             "x.o.x.o.x.o.x.o." "x.o.x.o.x.o.x.oo"},
            {"", "", "..0...0...3.0..." "..0...0...5.0.7.", "", ""},
            {{"b_mat_a", 0}, {"b_decay", 0.45f}, {"b_punch", 1.4f}, {"b_drive", 0.45f}, {"b_tone", 0.35f},
             {"b_tune", -2}, {"s_mat_a", 3}, {"s_mat_b", 4}, {"s_drive", 0.5f}, {"s_wires", 0.8f},
             {"s_length", 0.35f}, {"s_room", 0.3f}, {"m_mat_a", 1}, {"m_mat_b", 17}, {"m_x", 0.3f},
             {"m_crush", 0.3f}, {"m_decay", 0.18f}, {"m_tune", -5}, {"velocity", 0.35f}, {"mat_a", 1}, {"mat_b", 4},
             {"x", 0.35f}, {"y", 0.1f}, {"decay", 0.4f}, {"hardness", 0.95f}, {"drive", 0.4f},
             {"tune", -7}, {"h_mat_a", 0}, {"h_decay", 0.07f}, {"h_metal", 0.9f}, {"h_drive", 0.4f},
             {"s_send_reverb", 0.15f}, {"x_send_delay", 0.2f}, {"delay_time", 3}, {"reverb_size", 0.5f}}};
}

// Every lane uses rate index 3, six steps a beat. The longest lanes, at 30 steps, loop in 5 beats,
// so renderBeats still renders its eight-beat floor.
KitDesign brokenClock()
{
    // Triplet sixteenths on lanes of 30, 27, 29, 30 and 29 steps: the bar lines drift apart.
    return {"Broken Clock", 96, 0, 0.35f, 0, {3, 3, 3, 3, 3},
            {"X.....x..x....X....." "o..x...x..",
             "......X.....g....X." "......g.",
             "a..b...r..c...a....t" "..b..a...",
             "..o....o..x.....o..." "o..x....o.",
             "x.ox.o.xo.x.o.x..o." "x.ox.o.x.o"},
            {"", "", "0..5...0..7...c....0" "..3..0...", "0..0....5..7.....0..." "0..c....3.", ""},
            {{"b_mat_a", 0}, {"b_mat_b", 5}, {"b_decay", 0.35f}, {"b_tone", 0.6f}, {"b_punch", 1.1f},
             {"s_mat_a", 2}, {"s_mat_b", 5}, {"s_x", 0.3f}, {"s_tune", 3}, {"s_length", 0.3f},
             {"s_snap", 0.7f}, {"m_mat_a", 12}, {"m_mat_b", 6}, {"m_mat_c", 8}, {"m_decay", 0.12f},
             {"m_tune", 12}, {"m_crush", 0.15f}, {"velocity", 0.35f}, {"mat_a", 3}, {"mat_b", 0}, {"x", 0.2f}, {"y", 0},
             {"decay", 0.6f}, {"tune", 12}, {"hardness", 0.9f}, {"h_mat_a", 0}, {"h_mat_b", 4},
             {"h_x", 0.4f}, {"h_decay", 0.06f}, {"h_tone", 0.75f}, {"h_drive", 0.45f}, {"h_velocity", 0.3f}, {"x_send_delay", 0.3f},
             {"m_send_delay", 0.25f}, {"delay_time", 1}, {"delay_feedback", 0.45f}, {"b_send_reverb", 0.1f}}};
}

// A house kit at 124 bpm with swing 0.25 and no grind. Its MACHINE steps and pitches are both 32
// characters, and each hit column lines up with a pitch character.
KitDesign voxHouse()
{
    // Each params id must name a processor parameter. applyDesign looks every id up through
    // realValue before setting it and throws invalid_argument on an unknown one, so a misspelt
    // entry stops the build instead of being skipped.
    return {"Vox House", 124, 0.25f, 0.5f, 0, {2, 2, 2, 2, 2},
            {"X...X...X...X..." "X...X...X...X...",
             "....X.......X..." "....X.......X..g",
             "..A...a...A...a." "..A...a...A.b...",
             "......o........." "......o.....o...",
             "x.C.x.Cxx.C.x.C." "x.C.x.Cxx.C.x.Co"},
            {"", "", "..0...0...3...0." "..5...5...7.0...", "", ""},
            {{"b_mat_a", 0}, {"b_decay", 0.55f}, {"b_tone", 0.45f}, {"b_punch", 1.2f}, {"s_mat_a", 0},
             {"s_mat_b", 1}, {"s_snap", 0.75f}, {"s_wires", 0.5f}, {"s_room", 0.45f}, {"s_room_size", 0.5f},
             {"m_mat_a", 9}, {"m_mat_b", 11}, {"m_decay", 0.3f}, {"m_tone", 0.6f}, {"m_tune", -12},
             {"space", 0.35f}, {"velocity", 0.35f}, {"mat_a", 3}, {"mat_b", 1}, {"x", 0.3f}, {"y", 0.2f}, {"decay", 1.2f},
             {"tune", 5}, {"h_mat_a", 0}, {"h_mat_c", 2}, {"h_decay", 0.06f}, {"h_tone", 0.7f},
             {"m_send_reverb", 0.3f}, {"m_send_delay", 0.25f}, {"s_send_reverb", 0.2f},
             {"x_send_reverb", 0.35f}, {"delay_time", 7}, {"reverb_size", 0.6f}}};
}

// An electro kit at 128 bpm with no swing or grind. Its MACHINE hits at columns 0, 3, 6, 8, 11 and
// 14 each carry a pitch character.
KitDesign electroWire()
{
    // applyDesign sets bpm, swing, gate and grind from these fields after the params list. A
    // params entry with one of those ids would therefore be overwritten.
    return {"Electro Wire", 128, 0, 0.4f, 0, {2, 2, 2, 2, 2},
            {"X......x..X....." "X......x..X...o.",
             "....X.......X..." "....X.......X.g.",
             "x..x..x.x..x..x." "x..x..x.x..r..x.",
             "..........o....." "..o.......o.....",
             "x.x.x.x.x.x.x.x." "x.x.x.x.x.x.x.xo"},
            {"", "", "0..0..7.0..c..5." "0..0..7.0..3..a.", "", ""},
            {{"b_mat_a", 0}, {"b_decay", 0.6f}, {"b_tone", 0.3f}, {"b_fm", 0.6f}, {"b_punch", 1.5f},
             {"b_tune", -3}, {"s_mat_a", 2}, {"s_snap", 0.9f}, {"s_body", 0.4f}, {"s_wires", 0.85f},
             {"s_length", 0.25f}, {"m_mat_a", 6}, {"m_mat_b", 5}, {"m_x", 0.4f}, {"m_decay", 0.14f},
             {"m_sweep", -0.5f}, {"m_tone", 0.7f}, {"velocity", 0.35f}, {"mat_a", 2}, {"x", 0}, {"y", 0}, {"decay", 0.3f},
             {"tune", 0}, {"h_mat_a", 0}, {"h_decay", 0.08f}, {"h_metal", 0.95f}, {"h_tone", 0.8f}, {"h_drive", 0.6f}, {"h_velocity", 0.3f},
             {"m_send_delay", 0.3f}, {"delay_time", 3}, {"s_send_chorus", 0.25f}}};
}

// A trap kit at 140 bpm. All five pitch strings are empty, so no lane carries semitone offsets.
KitDesign trapSpiral()
{
    // Parameters the list leaves out keep whatever startingPoint gave them, because applyDesign
    // calls setParam only for the ids listed and for the fixed fields. The steps are different:
    // applySteps replaces the generator's pattern entirely.
    return {"Trap Spiral", 140, 0, 0.5f, 0, {2, 2, 2, 2, 2},
            {"X......x..X....." "..X...x.....x...",
             "........X......." "........X.......",
             "......a........." "..........b.....",
             "..........o....." "..........o.....",
             "x.x.x.x.r.x.x.t." "x.x.x.x.x.r.t.x."},
            {"", "", "", "", ""},
            {{"b_mat_a", 0}, {"b_decay", 0.9f}, {"b_tune", -5}, {"b_tone", 0.25f}, {"b_punch", 0.8f},
             {"b_drive", 0.25f}, {"b_env_d", 2.0f}, {"s_mat_a", 0}, {"s_snap", 0.8f},
             {"s_body", 0.35f}, {"s_tune", 2}, {"s_room", 0.35f}, {"m_mat_a", 19}, {"m_mat_b", 14},
             {"m_decay", 0.6f}, {"m_tune", 7}, {"space", 0.5f}, {"velocity", 0.35f}, {"mat_a", 3}, {"x", 0}, {"y", 0},
             {"decay", 1.0f}, {"tune", 19}, {"h_mat_a", 0}, {"h_decay", 0.05f}, {"h_tone", 0.8f}, {"h_drive", 0.25f},
             {"m_send_reverb", 0.4f}, {"x_send_reverb", 0.3f}, {"s_send_reverb", 0.15f}}};
}

// Swing 0.6 and gate 0.6 at 104 bpm. It starts from the "Broken" style like Broken Clock, but with
// seed 111 instead of 103.
KitDesign swingShop()
{
    // The SNARE and HIHAT lanes have no pitch strings, so writeLane receives only the parsed step
    // characters for them.
    return {"Swing Shop", 104, 0.6f, 0.6f, 0, {2, 2, 2, 2, 2},
            {"X.....x...X.x..." "X.....x...x.....",
             "....X..g....X.g." "....X..g....X..g",
             "........a......." "..a.....a.......",
             "x..x..x.x..x..x." "x..x..x.x..x.xx.",
             "..o...o...o...o." "..o...o...o.g.o."},
            {"", "", "", "", ""},
            {{"b_mat_a", 0}, {"b_decay", 0.5f}, {"b_tone", 0.55f}, {"b_drive", 0.15f}, {"s_mat_a", 5},
             {"s_mat_b", 0}, {"s_x", 0.25f}, {"s_length", 0.5f}, {"s_wires", 0.6f}, {"s_tone", 0.45f},
             {"m_mat_a", 11}, {"m_decay", 0.4f}, {"m_tone", 0.45f}, {"m_tune", -12}, {"velocity", 0.35f}, {"mat_a", 1},
             {"mat_b", 3}, {"x", 0.4f}, {"y", 0}, {"decay", 1.6f}, {"tune", 12}, {"brightness", 0.6f},
             {"h_mat_a", 1}, {"h_decay", 0.12f}, {"h_tone", 0.55f}, {"h_drive", 0.55f}, {"h_velocity", 0.3f}, {"tape_feedback", 0.25f},
             {"s_send_tape", 0.2f}, {"m_send_chorus", 0.3f}, {"x_send_reverb", 0.2f}}};
}

// Runs at 118 bpm with swing 0.18. It sets four BODY material parameters, b_mat_a through b_mat_d,
// rather than one.
KitDesign tribalEngine()
{
    // Both METAL halves line up: hits at 0, 2, 5, 7, 10, 12 and 15 and then 0, 2, 5, 7, 10, 12, 14
    // and 15 each take a pitch character.
    return {"Tribal Engine", 118, 0.18f, 0.5f, 0, {2, 2, 2, 2, 2},
            {"A..c..b.A..c.b.." "A..c..b.A.c.b.d.",
             "......x......g.." "......x...g...x.",
             "x.......x......." "x.......x...x...",
             "x.o..x.o..x.o..x" "x.o..x.o..x.o.xo",
             "x.x.x.x.x.x.x.x." "x.x.x.x.x.x.x.x."},
            {"", "", "0.......5......." "0.......5...7...", "0.0..5.0..3.0..5" "0.0..5.0..3.0.5a", ""},
            {{"b_mat_a", 0}, {"b_mat_b", 2}, {"b_mat_c", 3}, {"b_mat_d", 4}, {"b_decay", 0.6f},
             {"b_tone", 0.45f}, {"s_mat_a", 2}, {"s_x", 0}, {"s_tune", 5}, {"s_velocity", 0.35f}, {"s_drive", 0.35f}, {"s_wires", 0.2f},
             {"s_length", 0.3f}, {"m_mat_a", 14}, {"m_decay", 0.5f}, {"m_tune", -12}, {"velocity", 0.35f}, {"mat_a", 2},
             {"mat_b", 0}, {"x", 0.2f}, {"y", 0}, {"decay", 0.5f}, {"tune", -5}, {"hardness", 0.6f},
             {"h_mat_a", 4}, {"h_decay", 0.09f}, {"h_tone", 0.55f}, {"b_send_reverb", 0.15f},
             {"x_send_reverb", 0.2f}, {"reverb_size", 0.55f}}};
}

// MACHINE uses rate index 4, eight steps a beat, so its 32 characters loop in 4 beats. The other
// lanes span 8 beats, so renderBeats takes 8 and MACHINE plays twice in each render.
KitDesign hyperPulse()
{
    // MACHINE runs at thirty-seconds: a rolling sequence twice the speed of the groove.
    return {"Hyper Pulse", 150, 0, 0.5f, 0.22f, {2, 2, 4, 2, 2},
            {"X...X...X...X..." "X...X...X...X...",
             "....X.......X..." "....X.......X.r.",
             "x.o.x.o.x.o.x.o." "x.o.x.o.x.o.x.o.",
             "..o...o...o...o." "..o...o...o...o.",
             "x.C.x.C.x.C.x.C." "x.C.x.C.x.C.x.Cx"},
            {"", "", "0.7.C.7.0.7.C.7." "5.C.5.C.3.A.3.A.", "", ""},
            {{"b_mat_a", 0}, {"b_decay", 0.4f}, {"b_punch", 1.6f}, {"b_tone", 0.4f}, {"b_drive", 0.3f},
             {"s_mat_a", 0}, {"s_mat_b", 3}, {"s_x", 0.4f}, {"s_snap", 0.8f}, {"m_mat_a", 5},
             {"m_mat_b", 15}, {"m_x", 0.5f}, {"m_decay", 0.09f}, {"m_tone", 0.7f}, {"m_spread", 0.6f},
             {"velocity", 0.35f}, {"mat_a", 1}, {"x", 0}, {"y", 0}, {"decay", 0.5f}, {"tune", 7}, {"h_mat_a", 0},
             {"h_mat_c", 2}, {"h_decay", 0.05f}, {"h_tone", 0.75f}, {"m_send_delay", 0.3f},
             {"delay_time", 4}, {"m_send_reverb", 0.2f}}};
}

// At 180 bpm, this is the fastest of the sixteen tempos, with grind 0.5.
KitDesign gabberGhost()
{
    // Values such as growl_cut 1200 and growl_type 1 are real parameter values, not normalised
    // ones. setParam receives them as a host would set them.
    return {"Gabber Ghost", 180, 0, 0.5f, 0.5f, {2, 2, 2, 2, 2},
            {"X...X...X...X..." "X...X...X...X.X.",
             "....g.......X..." "............X..r",
             "x.....o.x......." "x.....o.x...o...",
             "..........o....." "..o.......o.....",
             "..x...x...x...x." "..x...x...x...xx"},
            {"", "", "0.....3.0......." "0.....3.5...7...", "", ""},
            {{"b_mat_a", 0}, {"b_decay", 0.5f}, {"b_drive", 0.5f}, {"b_punch", 1.6f}, {"b_tone", 0.5f},
             {"growl", 0.3f}, {"growl_type", 1}, {"growl_cut", 1200}, {"b_tune", 2}, {"s_mat_a", 3},
             {"s_drive", 0.6f}, {"s_room", 0.4f}, {"m_mat_a", 3}, {"m_mat_b", 18}, {"m_decay", 0.3f},
             {"m_tune", -12}, {"m_fold", 0.4f}, {"velocity", 0.35f}, {"mat_a", 4}, {"x", 0}, {"y", 0}, {"decay", 0.6f},
             {"h_mat_a", 2}, {"h_decay", 0.12f}, {"h_drive", 0.4f}, {"s_send_reverb", 0.25f},
             {"reverb_size", 0.85f}, {"m_send_reverb", 0.3f}}};
}

// A drum-and-bass kit at 172 bpm with swing 0.12, started from the "Drum & Bass" style with seed
// 119.
KitDesign liquidDrum()
{
    return {"Liquid Drum", 172, 0.12f, 0.5f, 0, {2, 2, 2, 2, 2},
            {"X.........X....." "..X.......x.....",
             "....X..g.g..X..." "....X..g....X.g.",
             "a.......b......." "c.......b.......",
             "......o.......o." "......o...o.....",
             "x.ox.oxox.ox.oxo" "x.ox.oxox.ox.oxo"},
            {"", "", "0.......5......." "3.......7.......", "0.............5." "0.............7.", ""},
            {{"b_mat_a", 0}, {"b_decay", 0.35f}, {"b_tone", 0.5f}, {"b_punch", 1.1f}, {"s_mat_a", 0},
             {"s_mat_b", 2}, {"s_x", 0.3f}, {"s_tune", 4}, {"s_snap", 0.7f}, {"s_length", 0.4f},
             {"m_mat_a", 19}, {"m_mat_b", 14}, {"m_mat_c", 11}, {"m_decay", 1.2f}, {"m_attack", 0.3f},
             {"space", 0.6f}, {"shimmer", 0.3f}, {"velocity", 0.35f}, {"mat_a", 3}, {"x", 0.1f}, {"y", 0}, {"decay", 2},
             {"tune", 12}, {"hardness", 0.4f}, {"h_mat_a", 0}, {"h_mat_b", 4}, {"h_x", 0.3f},
             {"h_decay", 0.06f}, {"h_drive", 0.45f}, {"h_velocity", 0.3f}, {"m_send_reverb", 0.45f}, {"x_send_reverb", 0.4f}, {"s_send_reverb", 0.2f},
             {"reverb_size", 0.8f}, {"m_send_chorus", 0.35f}}};
}

// An acid kit at 132 bpm with grind 0.18. Its MACHINE hits at 0, 2, 3, 5, 6, 8, 10, 11, 13 and 15
// each take a character from "0.C0.05.0.30.7.0".
KitDesign acidRain()
{
    // The m_motion entries give the MACHINE lane its movement settings alongside the pitched
    // steps.
    return {"Acid Rain", 132, 0, 0.5f, 0.18f, {2, 2, 2, 2, 2},
            {"X...X...X...X..." "X...X...X...X...",
             "....X.......X..." "....X.......X...",
             "x.xo.xx.x.ox.x.r" "x.xo.xx.x.ox.xx.",
             "......o.......o." "......o.....o...",
             "..C...C...C...C." "..C...C...C..xC."},
            {"", "", "0.C0.05.0.30.7.0" "0.C0.05.0.3a.7C.", "", ""},
            {{"b_mat_a", 0}, {"b_decay", 0.5f}, {"b_punch", 1.3f}, {"b_drive", 0.2f}, {"s_mat_a", 1},
             {"s_mat_b", 0}, {"s_x", 0.5f}, {"s_room", 0.3f}, {"m_mat_a", 16}, {"m_mat_b", 3},
             {"m_x", 0.25f}, {"m_decay", 0.16f}, {"m_tone", 0.65f}, {"m_sweep", 0.4f}, {"m_fold", 0.2f},
             {"m_tune", -12}, {"m_motion", 3}, {"m_motion_rate", 1}, {"m_motion_depth", 0.3f},
             {"velocity", 0.35f}, {"mat_a", 1}, {"x", 0}, {"y", 0}, {"decay", 0.4f}, {"h_mat_a", 0}, {"h_mat_c", 2},
             {"h_decay", 0.05f}, {"m_send_delay", 0.25f}, {"delay_time", 7}, {"delay_feedback", 0.45f}}};
}

// A chip kit at 140 bpm. MACHINE sets four material parameters, m_mat_a through m_mat_d, and hits
// every even column.
KitDesign arcadeCrush()
{
    // Each hit of "a.b.c.b.a.b.c.b." lines up with a pitch character of "0.4.7.C.0.4.7.C.".
    return {"Arcade Crush", 140, 0, 0.5f, 0, {2, 2, 2, 2, 2},
            {"X.....x.X.....x." "X.....x.X...x.x.",
             "....X.......X..." "....X.......X.r.",
             "a.b.c.b.a.b.c.b." "a.b.c.b.d.c.b.a.",
             "..........o....." "..o.............",
             "x.x.x.x.x.x.x.x." "x.x.x.x.x.x.r.x."},
            {"", "", "0.4.7.C.0.4.7.C." "5.9.C.9.7.B.2.7.", "", ""},
            {{"b_mat_a", 0}, {"b_decay", 0.35f}, {"b_tone", 0.6f}, {"b_punch", 1.2f}, {"s_mat_a", 4},
             {"s_snap", 0.8f}, {"s_length", 0.3f}, {"m_mat_a", 12}, {"m_mat_b", 10}, {"m_mat_c", 2},
             {"m_mat_d", 6}, {"m_crush", 0.6f}, {"m_decay", 0.11f}, {"m_tune", 12}, {"velocity", 0.35f}, {"mat_a", 3},
             {"x", 0}, {"y", 0}, {"decay", 0.25f}, {"tune", 24}, {"h_mat_a", 0}, {"h_decay", 0.05f},
             {"h_tone", 0.9f}, {"h_drive", 0.3f}, {"m_send_delay", 0.2f}, {"delay_time", 2}}};
}

// An ambient kit at 100 bpm with gate 0.8, the highest gate among the sixteen designs.
KitDesign glassGarden()
{
    // Both halves of the METAL steps line up with their pitch strings. The second half hits
    // columns 0, 3, 6, 10 and 12.
    return {"Glass Garden", 100, 0, 0.8f, 0, {2, 2, 2, 2, 2},
            {"X.......o......." "x.........o.....",
             "........o......." "........o.....g.",
             "a.......b......." "c.......d.......",
             "x..o..x...o..x.." "x..o..x...o.x...",
             "..o...o...o...o." "..o...o...o...o."},
            {"", "", "0.......7......." "5.......3.......", "0..7..C...5..3.." "0..7..C...A.7...", ""},
            {{"b_mat_a", 0}, {"b_decay", 0.4f}, {"b_tone", 0.7f}, {"b_punch", 0.6f}, {"s_mat_a", 5}, {"s_velocity", 0.35f}, {"s_drive", 0.3f},
             {"s_length", 0.8f}, {"s_wires", 0.4f}, {"m_mat_a", 19}, {"m_mat_b", 14}, {"m_mat_c", 11},
             {"m_mat_d", 20}, {"m_attack", 0.5f}, {"m_decay", 1.8f}, {"space", 0.7f}, {"shimmer", 0.5f},
             {"velocity", 0.35f}, {"mat_a", 3}, {"mat_b", 1}, {"x", 0.15f}, {"y", 0}, {"decay", 2.5f}, {"tune", 12},
             {"hardness", 0.5f}, {"brightness", 0.85f}, {"h_mat_a", 3}, {"h_decay", 0.25f},
             {"h_tone", 0.85f}, {"h_drive", 0.2f}, {"x_send_reverb", 0.5f}, {"m_send_reverb", 0.5f}, {"x_send_chorus", 0.3f},
             {"reverb_size", 0.9f}, {"reverb_decay", 0.75f}, {"reverb_shimmer", 0.3f}}};
}

// An industrial kit at 108 bpm with grind 0.25. It shares the "Industrial" style with Steel
// Factory but starts from seed 127.
KitDesign rustBelt()
{
    // The pitch strings are all empty, so every lane plays its steps without semitone offsets.
    return {"Rust Belt", 108, 0, 0.5f, 0.25f, {2, 2, 2, 2, 2},
            {"X..x......X.x..." "X..x....x.X.....",
             "....X.......X..." "....X.....g.X...",
             "..a.....a....b.." "..a.....a..b....",
             "......x.......t." "..o...x.......x.",
             "x.xox.xox.xox.xo" "x.xox.xox.xor.xo"},
            {"", "", "", "", ""},
            {{"b_mat_a", 0}, {"b_decay", 0.55f}, {"b_drive", 0.5f}, {"b_tone", 0.4f}, {"s_mat_a", 3},
             {"s_mat_b", 4}, {"s_x", 0.6f}, {"s_drive", 0.4f}, {"s_length", 0.45f}, {"m_mat_a", 17},
             {"m_mat_b", 1}, {"m_decay", 0.25f}, {"m_crush", 0.35f}, {"m_tune", -7}, {"velocity", 0.35f}, {"mat_a", 4},
             {"mat_b", 2}, {"x", 0.2f}, {"y", 0}, {"decay", 0.7f}, {"rattle", 0.5f}, {"tune", -5},
             {"drive", 0.5f}, {"h_mat_a", 5}, {"h_mat_b", 0}, {"h_x", 0.5f}, {"h_decay", 0.07f},
             {"h_drive", 0.4f}, {"tape_feedback", 0.3f}, {"x_send_tape", 0.3f}, {"s_send_reverb", 0.15f}}};
}

// A dub kit at 84 bpm with swing 0.3. By the header's table, tape_time 7 and delay_time 5 are 1/8.
// and 1/8.
KitDesign dubChamber()
{
    // Sends and feedback here feed both the tape and the delay. balanceLevels later measures the
    // kit with these effects in the render.
    return {"Dub Chamber", 84, 0.3f, 0.5f, 0, {2, 2, 2, 2, 2},
            {"X.......x......." "X.......x.....o.",
             "........X......." "........X.......",
             "..a...a...a...a." "..a...a...a...a.",
             "..............o." "......o.........",
             "..x...x...x...x." "..x...x...x...xo"},
            {"", "", "", "", ""},
            {{"b_mat_a", 0}, {"b_decay", 0.7f}, {"b_tune", -4}, {"b_tone", 0.3f}, {"b_punch", 0.8f},
             {"s_mat_a", 0}, {"s_mat_b", 5}, {"b_mat_d", 5}, {"s_x", 0.2f}, {"s_length", 0.5f},
             {"s_room", 0.5f}, {"m_mat_a", 14}, {"m_mat_b", 11}, {"m_x", 0.3f}, {"m_decay", 0.22f},
             {"m_tone", 0.4f}, {"velocity", 0.35f}, {"mat_a", 2}, {"x", 0}, {"y", 0}, {"decay", 0.6f}, {"tune", 5}, {"drive", 0.4f},
             {"h_mat_a", 0}, {"h_decay", 0.09f}, {"h_drive", 0.3f}, {"s_send_tape", 0.55f}, {"m_send_tape", 0.35f},
             {"x_send_delay", 0.45f}, {"tape_time", 7}, {"tape_feedback", 0.6f}, {"tape_wow", 0.5f},
             {"delay_time", 5}, {"delay_feedback", 0.55f}, {"s_send_reverb", 0.2f}}};
}

// At 76 bpm, this is the slowest of the sixteen tempos. Its METAL pitches line up with the hits at
// 0 and 8, then at 0 and 12.
KitDesign noiseCathedral()
{
    // Long decay values such as decay 4 and m_decay 2.5 still fall inside the render, which
    // renderBeats sets at 8 beats for 32-character lanes at four steps a beat.
    return {"Noise Cathedral", 76, 0, 0.7f, 0, {2, 2, 2, 2, 2},
            {"X..............." "o.......x.......",
             "........X......." "........X.......",
             "a...........b..." "....c...........",
             "x.......o......." "x...........o...",
             "..o...o...o...o." "..o...o...o.o.o."},
            {"", "", "", "0.......7......." "5...........3...", ""},
            {{"b_mat_a", 0}, {"b_decay", 0.85f}, {"b_tune", -7}, {"b_noise", 1.6f}, {"b_tone", 0.35f},
             {"s_mat_a", 1}, {"s_mat_b", 4}, {"s_length", 1.5f}, {"s_room", 0.8f}, {"s_room_size", 0.9f},
             {"s_wires", 0.9f}, {"m_mat_a", 13}, {"m_mat_b", 0}, {"m_mat_c", 19}, {"m_decay", 2.5f},
             {"m_attack", 0.4f}, {"space", 0.85f}, {"space_size", 0.9f}, {"shimmer", 0.5f}, {"velocity", 0.35f}, {"mat_a", 3},
             {"mat_b", 1}, {"x", 0.3f}, {"y", 0.2f}, {"decay", 4}, {"tune", -12}, {"drive", 0.4f}, {"h_mat_a", 3},
             {"h_decay", 0.4f}, {"h_sizzle", 0.6f}, {"b_send_reverb", 0.3f}, {"s_send_reverb", 0.5f},
             {"m_send_reverb", 0.6f}, {"x_send_reverb", 0.6f}, {"h_send_reverb", 0.4f},
             {"reverb_size", 0.98f}, {"reverb_decay", 0.9f}, {"reverb_shimmer", 0.25f}}};
}
// Takes the design by value and returns the copy with the struct's defaults ("Techno", seed 1)
// replaced.
KitDesign startingFrom(KitDesign kit, const char* style, int seed)
{
    kit.style = style;
    kit.seed = seed;
    return kit;
}
} // namespace

// Builds the list once, on the first call, as a function-local static. The returned reference
// stays valid for the whole run, and this order is the order main measures and prints. Each kit
// name becomes a file name under KITS/Factory and under each lane's Factory folder, so two equal
// names would write the same files. Sixteen kits give 16 * 6 = 96 files.
const std::vector<KitDesign>& kitDesigns()
{
    // Each style name must equal a generator style's name exactly, or startingPoint throws
    // invalid_argument. The seeds run over the odd numbers 101 to 131, one per kit.
    static const std::vector<KitDesign> kits = {
        startingFrom(steelFactory(), "Industrial", 101), startingFrom(brokenClock(), "Broken", 103),
        startingFrom(voxHouse(), "House", 105),          startingFrom(electroWire(), "Electro", 107),
        startingFrom(trapSpiral(), "Trap", 109),         startingFrom(swingShop(), "Broken", 111),
        startingFrom(tribalEngine(), "Techno", 113),     startingFrom(hyperPulse(), "Techno", 115),
        startingFrom(gabberGhost(), "Hard", 117),        startingFrom(liquidDrum(), "Drum & Bass", 119),
        startingFrom(acidRain(), "Techno", 121),         startingFrom(arcadeCrush(), "Chip", 123),
        startingFrom(glassGarden(), "Ambient", 125),     startingFrom(rustBelt(), "Industrial", 127),
        startingFrom(dubChamber(), "Dub", 129),          startingFrom(noiseCathedral(), "Ambient", 131)};
    return kits;
}

} // namespace factory
