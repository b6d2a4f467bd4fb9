// MUTATE and undo lane by lane: what MUTATE may move and how far, the undo order, and what the
// host and the editor are told. The random source cannot be seeded, so windows and rates are
// checked over many runs, rates with tolerances of several standard deviations.

#include "PresetFixture.h"
#include "plugin/LaneRandomRanges.h"

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <set>

using presettest::LaneMutation;
using presettest::normalisedValues;

namespace
{
// Parameters hold their normalised values quantised to 2^-20.
constexpr float kTolerance = 1.0f / 1048576.0f;

juce::RangedAudioParameter& param(AyTumboProcessor& p, const char* id)
{
    return *p.getParameterTree().getParameter(id);
}

float real(AyTumboProcessor& p, const char* id)
{
    return presettest::realValue(p, id);
}

std::set<juce::String> listedIds(int lane)
{
    std::set<juce::String> ids;
    for (const auto& range : aytumbo::laneRandomRanges(lane)) ids.insert(range.id);
    return ids;
}

// What MUTATE may move: the listed parameters, and on METAL the knobs the material mutation sets.
std::set<juce::String> movableIds(int lane)
{
    auto ids = listedIds(lane);
    if (lane == 3)
    {
        for (const char* id : aytumbo::kMaterialKnobs) ids.insert(id);
        ids.insert("tune");
    }
    return ids;
}

bool isTune(const aytumbo::RandomRange& range)
{
    return juce::String(range.id).endsWith("tune");
}

// Choice and integer parameters, and the tunes; the other floats have 2^20 + 1 steps or more.
bool isStepped(AyTumboProcessor& p, const char* id)
{
    return param(p, id).getNumSteps() <= 100;
}

void expectSameValues(const std::map<juce::String, float>& actual,
                      const std::map<juce::String, float>& expected, const std::string& where)
{
    ASSERT_EQ(actual.size(), expected.size()) << where;
    for (const auto& [id, value] : expected)
        EXPECT_NEAR(actual.at(id), value, kTolerance) << id << " " << where;
}

// Every lane parameter anywhere in 0..1 normalised, the MACHINE wave below the file's wave.
void scramble(AyTumboProcessor& p, int lane, juce::Random& random)
{
    presettest::scrambleLane(p, lane, random);
    if (lane == 2) p.setParam("m_wave", float(random.nextInt(95)));
}
} // namespace

TEST_F(LaneMutation, EachLaneListsItsOwnParametersInsideTheUnitRange)
{
    AyTumboProcessor p;
    const size_t sizes[] = {21, 22, 24, 17, 16};
    for (int lane = 0; lane < 5; ++lane)
    {
        const auto& list = aytumbo::laneRandomRanges(lane);
        EXPECT_EQ(list.size(), sizes[lane]) << lane;
        EXPECT_EQ(listedIds(lane).size(), list.size()) << lane; // no id twice
        for (const auto& range : list)
        {
            EXPECT_NE(p.getParameterTree().getParameter(range.id), nullptr) << range.id;
            EXPECT_EQ(AyTumboProcessor::laneOfParam(range.id), lane) << range.id;
            EXPECT_TRUE(0.0f <= range.lo && range.lo < range.hi && range.hi <= 1.0f) << range.id;
        }
    }
    EXPECT_EQ(&aytumbo::laneRandomRanges(-3), &aytumbo::laneRandomRanges(0));
    EXPECT_EQ(&aytumbo::laneRandomRanges(9), &aytumbo::laneRandomRanges(4));
}

TEST_F(LaneMutation, OnlyTheListedParametersChangeAndEachOfThemDoes)
{
    AyTumboProcessor p;
    juce::Random random(11);
    for (int lane = 0; lane < 5; ++lane) scramble(p, lane, random);
    for (int lane = 0; lane < 5; ++lane)
    {
        // METAL's "tune" moves only when the Yours mutation drawn with it moves the pitch by a
        // semitone or more, in about one MUTATE of fourteen: 240 runs miss it once in 10^7.
        std::set<juce::String> moved;
        for (int run = 0; run < 240; ++run)
        {
            const auto before = normalisedValues(p, -2);
            p.randomizeLane(lane, 1.0f);
            for (const auto& [id, value] : normalisedValues(p, -2))
                if (std::abs(value - before.at(id)) > kTolerance) moved.insert(id);
        }
        EXPECT_EQ(moved, movableIds(lane)) << lane;
    }
}

TEST_F(LaneMutation, EveryWindowHoldsOverManyRuns)
{
    AyTumboProcessor p;
    juce::Random random(5);
    const float amounts[] = {0.0f, 0.2f, 0.6f, 1.0f};
    for (int lane = 0; lane < 5; ++lane)
    {
        const char* motion = aytumbo::kLaneIds[lane].motion;
        float highestDrawnMotion = 0.0f;
        for (int run = 0; run < 400; ++run)
        {
            if (run % 4 == 0) scramble(p, lane, random); // often outside the narrower windows
            std::map<juce::String, float> before;
            for (const auto& range : aytumbo::laneRandomRanges(lane)) before[range.id] = real(p, range.id);
            p.randomizeLane(lane, amounts[run % 4]);
            for (const auto& range : aytumbo::laneRandomRanges(lane))
            {
                if (isTune(range)) continue;
                auto& par = param(p, range.id);
                const float now = real(p, range.id);
                if (isStepped(p, range.id)) // whole steps, the window's ends snapped to steps;
                {                           // a step left alone may stay outside
                    const bool inside =
                        now >= par.convertFrom0to1(range.lo) && now <= par.convertFrom0to1(range.hi);
                    EXPECT_TRUE(inside || now == before[range.id]) << range.id << " " << now;
                }
                else
                {
                    EXPECT_GE(par.getValue(), range.lo - kTolerance) << range.id;
                    EXPECT_LE(par.getValue(), range.hi + kTolerance) << range.id;
                }
            }
            if (real(p, motion) != before[motion])
                highestDrawnMotion = std::max(highestDrawnMotion, real(p, motion));
            ASSERT_FALSE(HasFailure()) << "lane " << lane << " run " << run;
        }
        EXPECT_EQ(highestDrawnMotion, 10.0f) << motion; // "Random" is drawn, "Recorded" (11) never
    }
}

TEST_F(LaneMutation, AmountZeroLeavesTunesAndBringsFloatsIntoTheirWindowsOnly)
{
    AyTumboProcessor p;
    juce::Random random(3);
    for (const float amount : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()})
        for (int lane = 0; lane < 5; ++lane)
            for (int run = 0; run < 8; ++run)
            {
                scramble(p, lane, random);
                const auto before = normalisedValues(p, lane);
                p.randomizeLane(lane, amount);
                for (const auto& range : aytumbo::laneRandomRanges(lane))
                {
                    if (!isTune(range) && isStepped(p, range.id)) continue; // redrawn at a rate of their own
                    const float was = before.at(range.id);
                    const float expected = isTune(range) ? was : std::clamp(was, range.lo, range.hi);
                    EXPECT_NEAR(param(p, range.id).getValue(), expected, kTolerance)
                        << range.id << " amount " << amount;
                }
            }
}

TEST_F(LaneMutation, ChoicesChangeWithTheRateTheAmountSets)
{
    // HIHAT: 9 floats and a tune are set at every MUTATE, each of its 6 choices with probability
    // 0.25 + 0.6 amount. Counted as gestures over 400 MUTATEs: the mean's deviation is below 0.06.
    const struct
    {
        float amount, gesturesPerMutate;
    } cases[] = {{0.0f, 11.5f}, {0.5f, 13.3f}, {1.0f, 15.1f}};
    AyTumboProcessor p;
    for (const auto& c : cases)
    {
        presettest::HostWatch watch;
        p.addListener(&watch);
        for (int run = 0; run < 400; ++run) p.randomizeLane(4, c.amount);
        p.removeListener(&watch);
        EXPECT_NEAR(watch.begins / 400.0f, c.gesturesPerMutate, 0.3f) << c.amount;
    }
}

TEST_F(LaneMutation, TunesMoveByWholeSemitonesWithinTwelveTimesTheAmount)
{
    AyTumboProcessor p;
    for (const float amount : {0.2f, 0.6f, 1.0f})
    {
        const float reach = std::nearbyint(12.0f * amount);
        float lowest = 0.0f, highest = 0.0f;
        for (int run = 0; run < 1000; ++run)
        {
            p.setParam("b_tune", 0.0f);
            p.randomizeLane(0, amount);
            const float move = real(p, "b_tune");
            EXPECT_EQ(move, std::round(move)) << amount;
            lowest = std::min(lowest, move);
            highest = std::max(highest, move);
        }
        EXPECT_EQ(lowest, -reach) << amount;
        EXPECT_EQ(highest, reach) << amount;
    }
}

TEST_F(LaneMutation, TheMachineWaveNeverBecomesTheFileWaveWithoutFileFrames)
{
    AyTumboProcessor p;
    ASSERT_EQ(p.waveFileFrameCount(), 0);
    float highest = 0.0f;
    for (int run = 0; run < 3000; ++run)
    {
        p.randomizeLane(2, 1.0f);
        highest = std::max(highest, real(p, "m_wave"));
    }
    EXPECT_EQ(highest, 94.0f);

    // Set to the file's wave by a host, it stays there with probability 0.15 + 0.85 * 0.7.
    int kept = 0;
    for (int run = 0; run < 2000; ++run)
    {
        p.setParam("m_wave", 95.0f);
        p.randomizeLane(2, 1.0f);
        kept += real(p, "m_wave") == 95.0f ? 1 : 0;
    }
    EXPECT_NEAR(kept / 2000.0f, 0.745f, 0.04f);
}

TEST_F(LaneMutation, UndoStepsBackThroughThe32NewestMutates)
{
    AyTumboProcessor p;
    std::vector<std::map<juce::String, float>> after; // the lane after each MUTATE
    for (int i = 0; i < 33; ++i)
    {
        p.randomizeLane(1, 1.0f);
        after.push_back(normalisedValues(p, 1));
    }
    ASSERT_EQ(p.library().laneHistories[1].size(), 32u);
    for (int k = 1; k <= 32; ++k)
    {
        ASSERT_TRUE(p.undoLane(1)) << k;
        expectSameValues(normalisedValues(p, 1), after[size_t(32 - k)], "undo " + std::to_string(k));
    }
    EXPECT_FALSE(p.undoLane(1)); // the state before the first MUTATE was dropped
    expectSameValues(normalisedValues(p, 1), after[0], "refused undo");
}

TEST_F(LaneMutation, UndoTakesBackPresetLoadsInitsAndMutatesInTheirOrder)
{
    AyTumboProcessor p;
    juce::Random random(9);
    scramble(p, 3, random);
    ASSERT_TRUE(p.saveLanePreset(3, "Gong"));
    scramble(p, 3, random);
    const auto start = normalisedValues(p, 3);
    const auto others = normalisedValues(p, 0);

    const std::function<void()> steps[] = {
        [&] { ASSERT_TRUE(p.loadLanePreset(3, p.listLanePresets(3)[0])); },
        [&] { p.randomizeLane(3, 0.6f); },
        [&] { p.initLane(3); },
        [&] { p.randomizeLane(3, 0.2f); },
    };
    std::vector<std::map<juce::String, float>> before;
    for (const auto& step : steps)
    {
        before.push_back(normalisedValues(p, 3));
        step();
    }
    ASSERT_EQ(before.size(), 4u);
    for (size_t k = before.size(); k-- > 0;)
    {
        ASSERT_TRUE(p.undoLane(3)) << k;
        expectSameValues(normalisedValues(p, 3), before[k], "back before step " + std::to_string(k));
    }
    EXPECT_FALSE(p.undoLane(3));
    expectSameValues(normalisedValues(p, 3), start, "start");
    expectSameValues(normalisedValues(p, 0), others, "BODY untouched");
}

TEST_F(LaneMutation, EveryChangeIsOneClosedGestureAndTheEditorHearsOncePerAction)
{
    AyTumboProcessor p;
    int notified = 0;
    p.setEditorNotify([&notified] { ++notified; });
    const struct
    {
        const char* what;
        std::function<void()> action;
        int gestures; // -1: at least one, as many as the draws set (undo counts cover the history push)
        int notices;
    } cases[] = {
        {"MUTATE BODY", [&] { p.randomizeLane(0, 0.6f); }, -1, 1},
        {"MUTATE METAL", [&] { p.randomizeLane(3, 0.6f); }, -1, 1},
        {"MUTATE HIHAT", [&] { p.randomizeLane(4, 0.2f); }, -1, 1},
        {"undo HIHAT", [&] { EXPECT_TRUE(p.undoLane(4)); }, int(p.laneSnapshot(4).size()), 1},
        // METAL's undo also takes back the material snapshot MUTATE pushed: its eight knobs and
        // the tune.
        {"undo METAL", [&] { EXPECT_TRUE(p.undoLane(3)); }, int(p.laneSnapshot(3).size()) + 9, 1},
        {"undo with no history", [&] { EXPECT_FALSE(p.undoLane(2)); }, 0, 0},
        {"MUTATE lane -1", [&] { p.randomizeLane(-1, 0.6f); }, 0, 0},
        {"MUTATE lane 5", [&] { p.randomizeLane(5, 0.6f); }, 0, 0},
        {"undo lane 5", [&] { EXPECT_FALSE(p.undoLane(5)); }, 0, 0},
    };
    const auto historyEntries = [&p]
    {
        size_t n = 0;
        for (const auto& history : p.library().laneHistories) n += history.size();
        return n;
    };
    for (const auto& c : cases)
    {
        const size_t entriesBefore = historyEntries();
        presettest::HostWatch watch;
        p.addListener(&watch);
        notified = 0;
        c.action();
        p.removeListener(&watch);
        EXPECT_EQ(watch.begins > 0, c.gestures != 0) << c.what;
        if (c.gestures > 0)
        {
            EXPECT_EQ(watch.begins, c.gestures) << c.what;
        }
        EXPECT_EQ(watch.ends, watch.begins) << c.what;
        EXPECT_EQ(watch.changes, watch.begins) << c.what;
        EXPECT_LE(watch.maxOpen, 1) << c.what;
        EXPECT_EQ(notified, c.notices) << c.what;
        EXPECT_EQ(historyEntries() == entriesBefore, c.notices == 0) << c.what;
    }
    p.setEditorNotify(nullptr);
}

TEST_F(LaneMutation, ClearingTheHistoriesEmptiesAllFiveAndChangesNoValue)
{
    AyTumboProcessor p;
    for (int lane = 0; lane < 5; ++lane)
    {
        p.randomizeLane(lane, 0.6f);
        p.initLane(lane);
    }
    const auto values = normalisedValues(p, -2);
    p.clearLaneHistories();
    for (int lane = 0; lane < 5; ++lane)
    {
        EXPECT_TRUE(p.library().laneHistories[lane].empty()) << lane;
        EXPECT_FALSE(p.undoLane(lane)) << lane;
    }
    EXPECT_EQ(normalisedValues(p, -2), values);
}
