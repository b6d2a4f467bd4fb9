// A generator run on its own, through a writer that records what it sets: corner picks, the
// rules the amounts impose on sounds and patterns, the Euclidean lanes and the problems a run
// collects.

#include "RecordingWriter.h"
#include "generator/Generator.h"
#include "seq/PatternText.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using aytumbo::seq::Generator;
using aytumbo::seq::GeneratorOptions;

GeneratorOptions optionsWith(int style, float busy, float flying, float wild, int steps = 32)
{
    GeneratorOptions o;
    o.style = style;
    o.busy = busy;
    o.flying = flying;
    o.wild = wild;
    o.steps = steps;
    return o;
}

const std::vector<const char*> kBodyTypes{"Kick", "Snare", "Low Tom", "Mid Tom", "High Tom", "Rim", "Clap"};

TEST(GeneratorRun, PickCornersTakesTheShuffledStyleListOrStraysWithWild)
{
    struct Case
    {
        uint32_t seed;
        float wild;
        const char* expected[4];
    };
    // Worked out from the engine's outputs: a front-to-back shuffle of the four names, then one
    // unit draw per corner against 0.35 x wild, and an index into the lane's list when it passes.
    const Case cases[] = {
        {1, 0.0f, {"Rim", "Low Tom", "Mid Tom", "Clap"}},
        {1, 1.0f, {"Rim", "Kick", "Clap", "Snare"}},
        {3, 0.0f, {"Clap", "Rim", "Mid Tom", "Low Tom"}},
        {3, 1.0f, {"Clap", "Kick", "Mid Tom", "Low Tom"}},
    };
    for (const auto& c : cases)
    {
        RecordingWriter w;
        Generator run(w, optionsWith(0, 0.5f, 0.5f, c.wild), c.seed);
        const auto names = run.pickCorners(run.style->bodyCorners, kBodyTypes);
        ASSERT_EQ(names.size(), 4u);
        for (size_t k = 0; k < 4; ++k) EXPECT_EQ(names[k], c.expected[k]) << c.seed << " wild " << c.wild;
    }
}

TEST(GeneratorRun, TextsAtBusyHalfAndNoWildAreTheWrittenVariants)
{
    for (int style = 0; style < 12; ++style)
    {
        for (uint32_t seed : {1u, 2u, 3u, 4u})
        {
            RecordingWriter w;
            Generator run(w, optionsWith(style, 0.5f, 0.5f, 0.0f, 32), seed);
            const auto& s = *run.style;
            SCOPED_TRACE(std::string(s.name) + " seed " + std::to_string(seed));
            const auto body = run.mutatePattern(s.bodyPatterns, 0);
            const auto hat = run.mutatePattern(s.hatPatterns, 4);
            ASSERT_EQ(body.size(), 32u);
            ASSERT_EQ(hat.size(), 32u);
            std::string first = s.bodyPatterns[0];
            const size_t c = first.size(); // BODY variants have no blanks
            // Every cycle of BODY is one of the written variants, the first cycle the first one.
            EXPECT_EQ(body.substr(0, c), first);
            for (size_t start = c; start < 32; start += c)
            {
                bool matches = false;
                for (const char* v : s.bodyPatterns)
                    matches =
                        matches || body.substr(start, c) == std::string(v).substr(0, body.size() - start);
                EXPECT_TRUE(matches) << body;
            }
            // HIHAT's first cycle is untouched (its end fill only reaches the last four steps).
            std::string hatFirst = s.hatPatterns[0];
            hatFirst.erase(std::remove(hatFirst.begin(), hatFirst.end(), ' '), hatFirst.end());
            EXPECT_EQ(hat.substr(0, hatFirst.size()), hatFirst);
        }
    }
}

// At busy 0.5 and no wild the last four rests of a long SNARE or HIHAT lane may still be filled:
// a ghost on SNARE, on HIHAT a ratchet whose 2 or 3 comes from the top bit of one raw output,
// drawn only when the fill passes. HIHAT, SNARE and HIHAT again from one engine, worked out by
// hand: a draw taken or skipped in the wrong place shifts every later text.
TEST(GeneratorRun, EndFillsAtBusyHalfWithoutWild)
{
    struct Case
    {
        uint32_t seed;
        const char* hat;
        const char* snare;
        const char* hatAgain;
    };
    const Case cases[] = {
        {1, "..C...C...C.22C3", "....X.......X.g.", "..C...C...C.3.C."},
        {3, "..C...C...C..2C2", "....X.......X...", "..C...C...C.2.C."},
        {5, "..C...C...C...C.", "....X.......X.gg", "..C...C...C.22C3"},
        {6, "..C...C...C...C3", "....X.......X...", "..C...C...C.3.C."},
        {9, "..C...C...C.32C2", "....X.......X...", "..C...C...C...C3"},
    };
    for (const auto& c : cases)
    {
        RecordingWriter w;
        Generator run(w, optionsWith(0, 0.5f, 0.5f, 0.0f, 16), c.seed);
        EXPECT_EQ(run.mutatePattern(run.style->hatPatterns, 4), c.hat) << c.seed;
        EXPECT_EQ(run.mutatePattern(run.style->snarePatterns, 1), c.snare) << c.seed;
        EXPECT_EQ(run.mutatePattern(run.style->hatPatterns, 4), c.hatAgain) << c.seed;
    }
}

// With wild a kept or added hit may become a chance hit ("?"), and on lanes other than BODY a
// ratchet; BODY makes only the first of those two draws. Industrial at busy 0.8 and full wild,
// BODY then HIHAT from one engine, worked out by hand.
TEST(GeneratorRun, WildVariesHitsAndBodyTakesOneDraw)
{
    struct Case
    {
        uint32_t seed;
        const char* body;
        const char* hat;
    };
    const Case cases[] = {
        {1, "A..xA?.?A.xA..x.", "xg?gxgCg?gxgx???"},
        {3, "A.xxA..xA.?A.??.", "2gxg?gCgxg?gx?x?"},
        {5, "A.x?A..xAxxA..x.", "3g?22gCg2gx?x?2g"},
        {7, "A?.xA..xA.xA.?xx", "xg?gxgC3x?xgxg2g"},
    };
    for (const auto& c : cases)
    {
        RecordingWriter w;
        Generator run(w, optionsWith(1, 0.8f, 0.5f, 1.0f, 16), c.seed);
        EXPECT_EQ(run.mutatePattern(run.style->bodyPatterns, 0), c.body) << c.seed;
        EXPECT_EQ(run.mutatePattern(run.style->hatPatterns, 4), c.hat) << c.seed;
    }
}

TEST(GeneratorRun, ShortLanesUseTheFirstVariantsBeginningWithoutEndFill)
{
    for (int style = 0; style < 12; ++style)
    {
        RecordingWriter w;
        Generator run(w, optionsWith(style, 0.5f, 0.5f, 0.0f, 8), 7);
        const auto& s = *run.style;
        EXPECT_EQ(run.mutatePattern(s.bodyPatterns, 0), std::string(s.bodyPatterns[0]).substr(0, 8));
        EXPECT_EQ(run.mutatePattern(s.snarePatterns, 1), std::string(s.snarePatterns[0]).substr(0, 8));
    }
}

TEST(GeneratorRun, BrokenCyclesThroughTwelveSteps)
{
    RecordingWriter w;
    Generator run(w, optionsWith(8, 0.5f, 0.5f, 0.0f, 32), 11);
    const auto body = run.mutatePattern(run.style->bodyPatterns, 0);
    ASSERT_EQ(body.size(), 32u);
    EXPECT_EQ(body.substr(0, 12), run.style->bodyPatterns[0]);
    for (size_t start : {12u, 24u}) EXPECT_EQ(body[start], 'A'); // every Broken BODY cycle opens on A
}

// Share of eligible steps that a busy amount changes, over many seeds, first 12 steps of 16 (no end
// fill there). Low busy removes unprotected hits, high busy fills rests.
TEST(GeneratorRun, BusyAddsAndRemovesHitsAtItsRates)
{
    struct Case
    {
        int style; // Techno has rests to fill, Industrial unprotected hits to drop
        int lane;
        float busy;
        double expected; // share of eligible steps changed
    };
    const Case cases[] = {
        {0, 0, 1.0f, 0.15}, {0, 1, 1.0f, 0.25}, {0, 4, 1.0f, 0.45}, {1, 0, 0.0f, 0.70}, {1, 4, 0.0f, 0.70}};
    for (const auto& c : cases)
    {
        int eligible = 0, changed = 0;
        for (uint32_t seed = 1; seed <= 400; ++seed)
        {
            RecordingWriter w;
            Generator run(w, optionsWith(c.style, c.busy, 0.5f, 0.0f, 16), seed);
            const auto& list = c.lane == 0   ? run.style->bodyPatterns
                               : c.lane == 1 ? run.style->snarePatterns
                                             : run.style->hatPatterns;
            const std::string written = list[0];
            const auto text = run.mutatePattern(list, c.lane);
            for (size_t i = 0; i < 12; ++i)
            {
                const char w0 = written[i];
                const bool isProtected =
                    w0 == 'A' || w0 == 'C' || w0 == 'X' || (c.lane == 0 && w0 != '.' && i % 4 == 0);
                if (isProtected)
                {
                    EXPECT_EQ(text[i], w0);
                    continue;
                }
                if ((c.busy > 0.5f) != (w0 == '.')) continue;
                ++eligible;
                changed += text[i] != w0 ? 1 : 0;
            }
        }
        ASSERT_GT(eligible, 300);
        EXPECT_NEAR(double(changed) / eligible, c.expected, 0.05) << "lane " << c.lane << " busy " << c.busy;
    }
}

TEST(GeneratorRun, EuclidLanesHaveTheirHitsRateAndRoot)
{
    struct Case
    {
        int style;
        int lane;
        float busy;
        int steps;
        int hits;
    };
    const Case cases[] = {
        {9, 2, 0.5f, 16, 11}, // Chip MACHINE: 16 x 0.7
        {6, 3, 0.0f, 8, 1},   // Dub METAL: 0.4 x 8 x 0.08 raised to one hit
        {3, 3, 1.0f, 32, 8},  // Electro METAL: 1.6 x 32 x 0.15 = 7.68
        {8, 2, 0.5f, 24, 8},  // Broken MACHINE: 24 x 0.35 = 8.4, triplet rate
    };
    for (const auto& c : cases)
    {
        for (uint32_t seed : {1u, 9u, 77u})
        {
            RecordingWriter w;
            Generator run(w, optionsWith(c.style, c.busy, 0.5f, 0.0f, c.steps), seed);
            run.euclidLane(c.lane, c.lane == 2 ? run.style->machineDensity : run.style->metalDensity);
            ASSERT_TRUE(w.lanes[c.lane].has_value());
            const auto& lane = *w.lanes[c.lane];
            EXPECT_EQ(int(lane.steps.size()), c.steps);
            EXPECT_EQ(lane.rate, run.style->rate);
            int on = 0, firstPitch = 99;
            for (const auto& s : lane.steps)
            {
                if (s.on == 0) continue;
                if (on++ == 0) firstPitch = s.pitch;
                EXPECT_EQ(s.velocity, 100); // no chance hits without wild
            }
            EXPECT_EQ(on, c.hits) << run.style->name << " seed " << seed;
            EXPECT_EQ(firstPitch, run.style->pitches[0]);
        }
    }
}

// Wild Euclidean lanes worked out by hand: chance hits, hits moved one step later, and pitches
// with octave shifts limited to an octave, the first on-step at the root.
TEST(GeneratorRun, WildEuclidLanes)
{
    struct Case
    {
        int style;
        float busy, wild;
        int steps;
        uint32_t seed;
        const char* text;
        std::vector<int> pitches; // of the on-steps in order
    };
    const Case cases[] = {
        {9, 0.5f, 0.8f, 16, 4, ".xx.?x.x.xxx.x??", {0, 9, -12, 7, 0, 9, -12, 7, 0, 9, -12}},
        {9, 0.5f, 0.8f, 16, 6, "xx.?x.??.x?.xx?.", {0, 9, 7, 4, 0, 9, 7, 4, 0, 9, 7}},
        {7, 0.9f, 1.0f, 24, 4, ".......x.......x.......?", {0, 7, 12}},
        {7, 0.9f, 1.0f, 24, 6, ".....x.........x......?.", {0, -2, 10}},
    };
    for (const auto& c : cases)
    {
        RecordingWriter w;
        Generator run(w, optionsWith(c.style, c.busy, 0.5f, c.wild, c.steps), c.seed);
        run.euclidLane(2, run.style->machineDensity);
        ASSERT_TRUE(w.lanes[2].has_value());
        std::string text;
        std::vector<int> pitches;
        for (const auto& step : w.lanes[2]->steps)
        {
            text.push_back(step.on == 0 ? '.' : step.chance == 50 ? '?' : 'x');
            if (step.on != 0) pitches.push_back(step.pitch);
        }
        EXPECT_EQ(text, c.text) << c.seed;
        EXPECT_EQ(pitches, c.pitches) << c.seed;
    }
}

TEST(GeneratorRun, ProblemsAreCountedAndTheRunGoesOn)
{
    RecordingWriter w;
    w.missing = {"nope", "s_mat_b"};
    w.unknownTexts = {"Tuba"};
    Generator run(w, optionsWith(0, 0.5f, 0.5f, 0.3f), 5);
    run.setParamValue("nope", 1.0f).setParamValue("b_tone", 0.4f);
    run.setChoiceByName("b_mat_a", "Tuba");
    run.setCornersByName("s_", "Fat", "Fat", "Tuba", "Fat");
    run.applyPatternText(0, "x.Z.x", 2, {});
    run.applyPatternText(1, std::string(33, 'x'), 2, {});
    run.applyPatternText(4, " | ", 2, {});
    // A variant list without steps gives no text (never a cycle of length zero).
    EXPECT_EQ(run.mutatePattern({}, 1), "");
    EXPECT_EQ(run.mutatePattern({"  "}, 4), "");

    const juce::StringArray expected{"nope",     "b_mat_a = Tuba",    "s_mat_b = Fat",   "s_mat_c = Tuba",
                                     "step 'Z'", "pattern length 33", "pattern length 0"};
    EXPECT_EQ(run.problems, expected);
    EXPECT_EQ(run.problemCount, expected.size());
    EXPECT_EQ(w.value("b_tone"), 0.4f);
    EXPECT_EQ(w.choice("s_mat_d"), "Fat");
    ASSERT_TRUE(w.lanes[0].has_value()); // the unknown character makes no step: four steps
    EXPECT_EQ(w.lanes[0]->steps.size(), 4u);
    EXPECT_FALSE(w.lanes[1].has_value());
    EXPECT_FALSE(w.lanes[4].has_value());
}

TEST(GeneratorRun, WithoutWildSoundsStayInTheStyle)
{
    for (int style = 0; style < 12; ++style)
    {
        for (uint32_t seed : {1u, 2u, 3u, 4u, 5u})
        {
            RecordingWriter w;
            Generator run(w, optionsWith(style, 0.5f, 0.5f, 0.0f), seed);
            run.generateSounds();
            const auto& s = *run.style;
            SCOPED_TRACE(std::string(s.name) + " seed " + std::to_string(seed));
            EXPECT_EQ(w.initialised, (std::vector<int>{0, 1, 2, 3, 4}));
            EXPECT_EQ(run.problemCount, 0);
            for (const char* id : {"m_fold", "m_sweep", "m_scan", "rattle", "drop"})
                EXPECT_EQ(w.value(id), 0.0f) << id;
            for (const char* id : {"s_tune", "h_tune"})
            {
                EXPECT_GE(w.value(id), -2.0f);
                EXPECT_LE(w.value(id), 2.0f);
                EXPECT_EQ(w.value(id), std::round(w.value(id)));
            }
            EXPECT_EQ(w.choice("b_mat_a"), "Kick");
            EXPECT_EQ(w.choice("h_mat_a"), "Closed");
            EXPECT_EQ(w.choice("h_mat_c"), "Open");
            const auto inList = [](const juce::String& n, const std::vector<const char*>& list) {
                return std::find_if(list.begin(), list.end(), [&](const char* e) { return n == e; }) !=
                       list.end();
            };
            for (const char* id : {"b_mat_b", "b_mat_c", "b_mat_d"})
                EXPECT_TRUE(inList(w.choice(id), s.bodyCorners));
            for (const char* id : {"m_mat_a", "m_mat_b", "m_mat_c", "m_mat_d"})
                EXPECT_TRUE(inList(w.choice(id), s.machineCorners));
            for (const char* id : {"b_source", "s_source", "h_source"})
                EXPECT_EQ(w.choice(id), s.waves ? "Wave" : "<unset>");
            if (s.waves)
            {
                EXPECT_NEAR(w.value("m_crush"), 0.4f, 1e-6f);
            }
            const float trapCut = s.bodyDecayMin > 0.6f ? 0.08f : 0.0f;
            EXPECT_LE(w.value("b_level"), 0.34f - trapCut + 1e-6f);
            EXPECT_GE(w.value("b_level"), 0.07f);
            if (s.growlMax == 0.0f)
            {
                EXPECT_EQ(w.value("growl"), 0.0f);
            }
        }
    }
}

TEST(GeneratorRun, ChipTakesTheWaveSourceAndCrushWithAnyWild)
{
    for (float wild : {0.0f, 0.5f, 1.0f})
    {
        for (uint32_t seed : {3u, 8u})
        {
            RecordingWriter w;
            Generator run(w, optionsWith(9, 0.5f, 0.5f, wild), seed);
            run.generateSounds();
            for (const char* id : {"b_source", "s_source", "h_source"}) EXPECT_EQ(w.choice(id), "Wave");
            for (const char* id : {"b_wave", "s_wave", "h_wave"}) EXPECT_NE(w.choice(id), "<unset>");
            EXPECT_GE(w.value("m_crush"), 0.4f);
            EXPECT_LE(w.value("m_crush"), 0.4f + 0.3f * wild + 1e-6f);
        }
    }
}

TEST(GeneratorRun, NoMotionAndNoMotionDrawsWhenFlyingIsNearZero)
{
    RecordingWriter still, barely;
    Generator a(still, optionsWith(2, 0.7f, 0.0f, 0.6f), 21);
    Generator b(barely, optionsWith(2, 0.7f, 0.02f, 0.6f), 21);
    a.generateRhythm();
    b.generateRhythm();
    for (const char* prefix : {"b_", "s_", "m_", "x_", "h_"})
    {
        const juce::String p = prefix;
        EXPECT_EQ(barely.choices[p + "motion"], "Off");
        EXPECT_EQ(barely.choices[p + "motion_rate"], "1 bar");
        EXPECT_EQ(barely.values[p + "motion_depth"], 0.5f);
    }
    // No draw was made for motion, so both runs drew the same dots.
    EXPECT_EQ(still.values, barely.values);
}

} // namespace
