// Fixed seeds give exact kits. A few outputs are checked against values worked out by hand from
// the engine's raw outputs (corner shuffle, the BODY knobs, swing, the pattern texts); the rest
// against stored dumps, so that a change to any draw, or to the order of the draws, fails.

#include "GeneratedGoldens.h"
#include "GeneratorFixture.h"

#include <gtest/gtest.h>

namespace
{
using gentest::paramValues;

void expectGolden(AyTumboProcessor& p, const std::map<std::string, float>& before, const char* golden)
{
    EXPECT_EQ(gentest::dumpChanges(p, before), golden);
}

TEST(ExactRun, SoundsOnly)
{
    AyTumboProcessor p;
    p.kitGenerator().generatorOptions.style = 0; // Techno, wild 0.3
    p.kitGenerator().generatorOptions.rhythm = false;
    const auto before = paramValues(p);
    EXPECT_EQ(p.generate(12345), 0);
    const auto v = paramValues(p);

    // Corner A is always the kick; B, C, D from the shuffled list, corner D strayed to "Snare".
    EXPECT_EQ(v.at("b_mat_a"), 0.0f);
    EXPECT_EQ(v.at("b_mat_b"), 2.0f); // Low Tom
    EXPECT_EQ(v.at("b_mat_c"), 3.0f); // Mid Tom
    EXPECT_EQ(v.at("b_mat_d"), 1.0f); // Snare
    EXPECT_NEAR(v.at("growl"), 0.164944157, 1e-6);
    EXPECT_NEAR(v.at("b_drive"), 0.151863888, 1e-6);
    EXPECT_NEAR(v.at("b_decay"), 0.493446496, 1e-6);
    EXPECT_NEAR(v.at("b_tone"), 0.591128623, 1e-6);
    EXPECT_NEAR(v.at("b_fm"), 1.067917247, 1e-6);
    EXPECT_NEAR(v.at("b_punch"), 1.191906250, 1e-6);
    EXPECT_NEAR(v.at("b_noise"), 1.292803597, 1e-6);
    EXPECT_EQ(v.at("growl_type"), 1.0f); // Fat
    EXPECT_NEAR(v.at("growl_cut"), 1247.842, 0.05);
    EXPECT_NEAR(v.at("growl_reso"), 0.396070945, 1e-6);
    EXPECT_EQ(v.at("b_source"), 0.0f); // stays on its synth
    EXPECT_NEAR(v.at("b_level"), 0.202413520, 1e-6);

    // The rhythm half did not run: pattern, tempo and dots are as before.
    EXPECT_TRUE(p.copyPattern() == aytumbo::seq::defaultPattern());
    EXPECT_EQ(v.at("bpm"), before.at("bpm"));
    expectGolden(p, before, kSoundsOnlyGolden);
}

TEST(ExactRun, RhythmOnly)
{
    AyTumboProcessor p;
    auto& o = p.kitGenerator().generatorOptions;
    o.style = 4; // Drum & Bass
    o.sounds = false;
    o.steps = 16;
    o.busy = 0.7f;
    o.flying = 0.6f;
    o.wild = 0.5f;
    o.tempo = 150.0f;
    const auto before = paramValues(p);
    EXPECT_EQ(p.generate(777), 0);
    const auto v = paramValues(p);

    EXPECT_NEAR(v.at("bpm"), 150.0f, 1e-4);
    EXPECT_NEAR(v.at("swing"), 0.0183196445, 1e-6);
    const auto pattern = p.copyPattern();
    EXPECT_EQ(gentest::laneText(pattern.lanes[0]), "A.........A.....");
    EXPECT_EQ(gentest::laneText(pattern.lanes[1]), "....x.x.....x.x.");
    EXPECT_EQ(gentest::laneText(pattern.lanes[4]), "xxxxxxxxxxxxxxxx");
    // SNARE "....X.g.....X.g.": accents 125, ghosts 50; HIHAT "xgxxg3gxx?xxgx3x".
    EXPECT_EQ(pattern.lanes[1].steps[4].velocity, 125);
    EXPECT_EQ(pattern.lanes[1].steps[6].velocity, 50);
    EXPECT_EQ(pattern.lanes[4].steps[5].ratchet, 3);
    EXPECT_EQ(pattern.lanes[4].steps[9].chance, 50);
    for (int lane = 0; lane < 5; ++lane) EXPECT_EQ(pattern.lanes[lane].rate, 2);

    // The sounds half did not run: corner sounds keep their defaults.
    for (const char* id : {"b_mat_b", "mat_a", "h_mat_d", "b_level", "grind"})
        EXPECT_EQ(v.at(id), before.at(id)) << id;
    expectGolden(p, before, kRhythmOnlyGolden);
}

} // namespace
