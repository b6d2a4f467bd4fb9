// GENERATE on a whole processor: determinism, the one-step undo, the halves switched off, the
// style index clamp and kit name, every style at every step count, setting by displayed name, and
// balanced host gestures.

#include "GeneratorFixture.h"
#include "generator/Generator.h"
#include "generator/Styles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace
{
using gentest::kitName;
using gentest::paramValues;
using gentest::stateOf;

const char* const kLaneNames[] = {"BODY", "SNARE", "MACHINE", "METAL", "HIHAT"};

// A state with something of everything: knobs off their defaults, a recorded path, preset names.
void makeUserState(AyTumboProcessor& p)
{
    auto xml = gentest::stateXml(p);
    auto* presets = xml->getChildByName("PRESETS");
    for (const char* lane : kLaneNames) presets->setAttribute(lane, juce::String("Mine ") + lane);
    presets->setAttribute("KIT", "My kit");
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(*xml, block);
    p.setStateInformation(block.getData(), int(block.getSize()));
    p.setParam("b_x", 0.7f);
    p.setParam("s_motion", 7.0f); // Square
    p.setParam("h_motion_depth", 0.9f);
    p.setParam("tune", 5.0f);
    p.setMotionPath(2, {{0.1f, 0.2f}, {0.8f, 0.4f}, {0.3f, 0.9f}});
}

TEST(Generate, SameSeedFromTheSameStateGivesTheSameState)
{
    AyTumboProcessor a, b;
    for (auto* p : {&a, &b})
    {
        makeUserState(*p);
        p->kitGenerator().generatorOptions.style = 6;
        p->kitGenerator().generatorOptions.wild = 0.8f;
    }
    EXPECT_EQ(a.generate(4242), 0);
    EXPECT_EQ(b.generate(4242), 0);
    EXPECT_EQ(stateOf(a), stateOf(b));

    // Back to the same starting state, the same seed again, the same kit.
    const auto first = stateOf(a);
    a.undoGenerate();
    a.generate(4242);
    EXPECT_EQ(stateOf(a), first);
    a.undoGenerate();
    a.generate(4243);
    EXPECT_NE(stateOf(a), first);
}

TEST(Generate, UndoPutsBackTheSavedStateByteForByte)
{
    AyTumboProcessor p;
    makeUserState(p);
    const auto before = stateOf(p);
    EXPECT_TRUE(p.getGenerateUndoState().isEmpty());

    EXPECT_EQ(p.generate(99), 0);
    EXPECT_EQ(p.getGenerateUndoState(), before);
    EXPECT_NE(stateOf(p), before);
    EXPECT_EQ(kitName(p), "Generated Techno");
    for (const char* lane : kLaneNames) EXPECT_EQ(gentest::presetName(p, lane), "") << lane;

    p.undoGenerate();
    EXPECT_EQ(stateOf(p), before);
    EXPECT_TRUE(p.getGenerateUndoState().isEmpty());
    EXPECT_FALSE(p.motionPath(2).empty());

    // Only one level: a second undo changes nothing.
    p.setParam("b_tone", 0.9f);
    const auto edited = stateOf(p);
    p.undoGenerate();
    EXPECT_EQ(stateOf(p), edited);

    // A second GENERATE replaces the undo point with the state after the first.
    p.generate(1);
    const auto afterFirst = stateOf(p);
    p.generate(2);
    p.undoGenerate();
    EXPECT_EQ(stateOf(p), afterFirst);
}

TEST(Generate, LoadingAStateKeepsTheUndoPoint)
{
    AyTumboProcessor p;
    const auto before = stateOf(p);
    p.generate(12);
    AyTumboProcessor other;
    other.generate(13);
    const auto otherKit = stateOf(other);
    p.setStateInformation(otherKit.getData(), int(otherKit.getSize()));
    EXPECT_EQ(p.getGenerateUndoState(), before);
    p.undoGenerate();
    EXPECT_EQ(stateOf(p), before);
}

TEST(Generate, SeedZeroDrawsAFreshKit)
{
    AyTumboProcessor p;
    EXPECT_EQ(p.generate(0), 0);
    const auto first = stateOf(p);
    p.generate(0);
    EXPECT_NE(stateOf(p), first);
}

// The sounds half tells the editor as it initialises each lane; the rhythm half alone does not.
TEST(Generate, EditorIsToldOnlyWhenLanesAreInitialised)
{
    AyTumboProcessor p;
    int calls = 0;
    p.setEditorNotify([&calls] { ++calls; });
    p.kitGenerator().generatorOptions.sounds = false;
    p.generate(3);
    EXPECT_EQ(calls, 0);
    p.kitGenerator().generatorOptions.sounds = true;
    p.generate(3);
    EXPECT_GE(calls, 5);
    p.setEditorNotify({});
}

TEST(Generate, BothHalvesOffOnlyNameTheKit)
{
    AyTumboProcessor p;
    makeUserState(p);
    p.kitGenerator().generatorOptions.sounds = false;
    p.kitGenerator().generatorOptions.rhythm = false;
    const auto values = paramValues(p);
    const auto pattern = p.copyPattern();
    const auto before = stateOf(p);
    EXPECT_EQ(p.generate(5), 0);
    EXPECT_EQ(p.getGenerateUndoState(), before);
    EXPECT_EQ(paramValues(p), values);
    EXPECT_TRUE(p.copyPattern() == pattern);
    EXPECT_EQ(kitName(p), "Generated Techno");
    for (const char* lane : kLaneNames) EXPECT_EQ(gentest::presetName(p, lane), juce::String("Mine ") + lane);
}

TEST(Generate, SoundsAloneKeepEveryLanesDotMotionAndPath)
{
    AyTumboProcessor p;
    makeUserState(p);
    p.kitGenerator().generatorOptions.rhythm = false;
    p.kitGenerator().generatorOptions.style = 3;
    const auto before = paramValues(p);
    const auto path = p.motionPath(2);
    EXPECT_EQ(p.generate(31), 0);
    const auto after = paramValues(p);
    for (const char* stem : {"motion", "motion_rate", "motion_depth", "x", "y"})
    {
        for (const char* prefix : {"b_", "s_", "m_", "x_", "h_"})
        {
            std::string id = std::string(prefix) + stem;
            if (id == "x_x" || id == "x_y") id = stem; // METAL's dot has no prefix
            EXPECT_EQ(after.at(id), before.at(id)) << id;
        }
    }
    EXPECT_EQ(after.at("s_motion"), 7.0f);
    EXPECT_EQ(p.motionPath(2), path);
    EXPECT_EQ(kitName(p), "Generated Electro");
}

// Each lane's own undo steps back over the sounds a run gave it: the run leaves one entry per
// lane holding the lane's values from before. The rhythm half alone leaves none.
TEST(Generate, SoundsLeaveOneLaneHistoryEntryPerLane)
{
    AyTumboProcessor p;
    makeUserState(p);
    p.kitGenerator().generatorOptions.sounds = false;
    p.generate(40);
    for (const auto& history : p.library().laneHistories) EXPECT_TRUE(history.empty());

    p.kitGenerator().generatorOptions.sounds = true;
    std::vector<aytumbo::LaneSnapshot> before;
    for (int lane = 0; lane < 5; ++lane) before.push_back(p.laneSnapshot(lane));
    p.generate(41);
    for (int lane = 0; lane < 5; ++lane)
    {
        ASSERT_EQ(p.library().laneHistories[lane].size(), 1u) << lane;
        const auto& saved = p.library().laneHistories[lane].back();
        ASSERT_EQ(saved.size(), before[size_t(lane)].size());
        for (size_t k = 0; k < saved.size(); ++k)
        {
            EXPECT_EQ(saved[k].id, before[size_t(lane)][k].id);
            EXPECT_EQ(saved[k].value, before[size_t(lane)][k].value) << saved[k].id;
        }
    }
}

TEST(Generate, StyleIndexIsClampedAndNamesTheKit)
{
    struct Case
    {
        int style;
        const char* kit;
    };
    const Case cases[] = {{-3, "Generated Techno"}, {20, "Generated Hard"}, {4, "Generated Drum & Bass"}};
    for (const auto& c : cases)
    {
        AyTumboProcessor p;
        p.kitGenerator().generatorOptions.style = c.style;
        p.kitGenerator().generatorOptions.steps = 16;
        EXPECT_EQ(p.generate(8), 0);
        EXPECT_EQ(kitName(p), c.kit);
        const auto& style = aytumbo::seq::styleAt(c.style);
        EXPECT_EQ(p.copyPattern().lanes[0].rate, style.rate);
    }
}

// Every parameter finite and inside its range; every lane the right length and rate with its
// steps' fields in range; a lane with on-steps is neither silent nor muted.
void expectValidKit(AyTumboProcessor& p, const aytumbo::seq::Style& style, int steps)
{
    for (auto* param : p.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(param);
        if (ranged == nullptr) continue;
        const float v = ranged->convertFrom0to1(ranged->getValue());
        const auto& range = ranged->getNormalisableRange();
        ASSERT_TRUE(std::isfinite(v)) << ranged->paramID;
        EXPECT_GE(v, range.start) << ranged->paramID;
        EXPECT_LE(v, range.end) << ranged->paramID;
    }
    const auto pattern = p.copyPattern();
    const auto values = paramValues(p);
    const char* levels[] = {"b_level", "s_level", "m_level", "level", "h_level"};
    const char* mutes[] = {"b_mute", "s_mute", "m_mute", "x_mute", "h_mute"};
    for (int l = 0; l < 5; ++l)
    {
        const auto& lane = pattern.lanes[l];
        EXPECT_EQ(lane.length, steps) << l;
        EXPECT_EQ(lane.rate, style.rate) << l;
        int on = 0;
        for (const auto& s : lane.steps)
        {
            on += s.on;
            EXPECT_LE(s.corner, 4);
            EXPECT_GE(s.pitch, -12);
            EXPECT_LE(s.pitch, 12);
            EXPECT_GE(s.velocity, 1);
            EXPECT_LE(s.velocity, 127);
            EXPECT_LE(s.chance, 100);
            EXPECT_GE(s.ratchet, 1);
            EXPECT_LE(s.ratchet, 4);
        }
        if (l == 0 || l == 2 || l == 3)
        {
            EXPECT_GT(on, 0) << l; // BODY opens on a hit; a Euclidean lane has one at least
        }
        if (on > 0)
        {
            EXPECT_GT(values.at(levels[l]), 0.05f) << l;
            EXPECT_EQ(values.at(mutes[l]), 0.0f) << l;
        }
    }
}

TEST(Generate, EveryStyleAtEveryStepCountMakesAValidKit)
{
    AyTumboProcessor p;
    p.kitGenerator().generatorOptions.wild = 1.0f; // the most varied draws
    p.kitGenerator().generatorOptions.busy = 0.0f;
    for (int style = 0; style < 12; ++style)
    {
        for (int steps = 1; steps <= 32; ++steps)
        {
            SCOPED_TRACE(std::string(aytumbo::seq::styleAt(style).name) + " steps " + std::to_string(steps));
            p.kitGenerator().generatorOptions.style = style;
            p.kitGenerator().generatorOptions.steps = steps;
            ASSERT_EQ(p.generate(style * 100 + steps), 0);
            expectValidKit(p, aytumbo::seq::styleAt(style), steps);
        }
    }
    // Step counts outside 1..32 are clamped.
    for (auto [asked, used] : {std::pair{0, 1}, std::pair{-5, 1}, std::pair{40, 32}})
    {
        p.kitGenerator().generatorOptions.steps = asked;
        ASSERT_EQ(p.generate(3), 0);
        expectValidKit(p, aytumbo::seq::styleAt(11), used);
    }
}

TEST(Generate, NonsenseOptionsAreTamed)
{
    AyTumboProcessor p;
    auto& o = p.kitGenerator().generatorOptions;
    o.style = 5;
    o.steps = 1000;
    o.busy = 7.0f;
    o.flying = -1.0f;
    o.wild = std::numeric_limits<float>::quiet_NaN();
    o.tempo = std::numeric_limits<float>::infinity();
    ASSERT_EQ(p.generate(77), 0);
    expectValidKit(p, aytumbo::seq::styleAt(5), 32);
    EXPECT_EQ(paramValues(p).at("bpm"), 130.0f); // the default tempo stands in for a non-finite one
    for (const char* id : {"b_motion", "s_motion", "m_motion", "x_motion", "h_motion"})
        EXPECT_EQ(paramValues(p).at(id), 0.0f) << id; // flying below 0 counts as 0: no motion
}

TEST(Generate, SettingByNameFindsChoicesAndDisplayedValues)
{
    AyTumboProcessor p;
    auto writer = p.makeKitWriter();
    aytumbo::seq::Generator run(*writer, p.kitGenerator().generatorOptions, 1);
    run.setChoiceByName("b_wave", "Glass")    // an integer parameter, by the text it shows
        .setChoiceByName("m_mat_c", "Vox")    // a choice
        .setChoiceByName("s_wave", "Tuba")    // no value shows this text
        .setChoiceByName("h_mat_a", "closed") // case matters
        .setChoiceByName("no_such", "Vox")
        .setParamValue("no_such_either", 1.0f);
    const auto v = paramValues(p);
    EXPECT_EQ(v.at("b_wave"), 14.0f); // family 19 of the MACHINE materials
    EXPECT_EQ(v.at("m_mat_c"), 9.0f);
    EXPECT_EQ(v.at("s_wave"), 0.0f);
    EXPECT_EQ(v.at("h_mat_a"), 0.0f);
    const juce::StringArray expected{"s_wave = Tuba", "h_mat_a = closed", "no_such = Vox", "no_such_either"};
    EXPECT_EQ(run.problems, expected);
    EXPECT_EQ(run.problemCount, 4);
}

// Counts host gestures and value changes, and values changed outside a gesture of their own.
struct GestureWatch : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float) override
    {
        ++changes;
        if (open.count(index) == 0) ++outside;
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override
    {
        ++begins;
        open.insert(index);
    }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override
    {
        ++ends;
        open.erase(index);
    }
    int begins = 0, ends = 0, changes = 0, outside = 0;
    std::set<int> open;
};

TEST(Generate, EveryChangeIsOneBalancedGesture)
{
    AyTumboProcessor p;
    makeUserState(p);
    GestureWatch watch;
    p.addListener(&watch);
    p.generate(17);
    p.kitGenerator().generatorOptions.rhythm = false;
    p.generate(18);
    p.removeListener(&watch);
    EXPECT_GT(watch.begins, 300);
    EXPECT_EQ(watch.begins, watch.ends);
    EXPECT_TRUE(watch.open.empty());
    EXPECT_EQ(watch.outside, 0);
    EXPECT_LE(watch.changes, watch.begins);
}

} // namespace
