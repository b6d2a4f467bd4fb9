// Mutations of the Yours material and their undo: exact materials, the history's order and cap,
// the timer leaving a mutation alone, and Init's snapshot.

#include "YoursFixture.h"

#include <functional>
#include <map>

using testproc::ProcessorHarness;
using yourstest::sameMaterial;

namespace
{
// Parameters hold their normalised values quantised to 2^-20.
constexpr float kTolerance = 1.0f / 1048576.0f;

// What METAL plays at one moment: its material, the mutated flag and the lane's parameter values,
// so a later state can be compared with it exactly.
struct Played
{
    aytumbo::MetalMaterial material;
    bool mutated;
    std::map<juce::String, float> knobs; // normalised values of METAL's parameters
};

Played played(AyTumboProcessor& p)
{
    Played s{p.getPlayedMaterial(), p.isYoursMutated(), {}};
    // Only ranged parameters whose lane is 3 are recorded; the others cannot hold a normalised
    // value to compare.
    for (auto* param : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(param))
            if (AyTumboProcessor::laneOfParam(ranged->getParameterID()) == 3)
                s.knobs[ranged->getParameterID()] = ranged->getValue();
    return s;
}

void expectSame(const Played& actual, const Played& expected, const std::string& where)
{
    EXPECT_TRUE(sameMaterial(actual.material, expected.material)) << where;
    EXPECT_EQ(actual.mutated, expected.mutated) << where;
    // Iterating over the expected knobs and using at() makes a METAL parameter missing from the
    // actual snapshot throw instead of passing unnoticed.
    for (const auto& [id, value] : expected.knobs) EXPECT_NEAR(actual.knobs.at(id), value, kTolerance) << id << " " << where;
}

void ticks(AyTumboProcessor& p, int n)
{
    // Runs the maintenance pass n times, as timer ticks would, to show they leave the material as
    // it is.
    for (int i = 0; i < n; ++i) p.runMaintenance();
}
} // namespace

TEST(YoursMutation, UndoRestoresEachEarlierMaterialExactlyInOrder)
{
    ProcessorHarness h;
    auto& p = h.processor();
    ASSERT_TRUE(p.loadSound(yourstest::bell(), 48000.0, "bell", {}));
    std::vector<Played> before;
    // Seven kinds, 0 to 6, with amounts rising from 0.3 to 0.9, each saved before it is applied.
    for (int kind = 0; kind < 7; ++kind)
    {
        before.push_back(played(p));
        p.mutateYours(kind, 0.3f + 0.1f * float(kind));
        EXPECT_TRUE(p.isYoursMutated());
        EXPECT_FALSE(sameMaterial(p.getPlayedMaterial(), before.back().material)) << kind;
        ticks(p, 2); // the timer leaves a mutation alone
    }
    // The condition k-- > 0 counts an unsigned index from 6 down to 0 without wrapping.
    for (size_t k = before.size(); k-- > 0;)
    {
        ASSERT_TRUE(p.undoMutate()) << k;
        expectSame(played(p), before[k], "undo to before mutation " + std::to_string(k));
    }
    // After seven undos the history is empty, so an eighth has nothing to restore.
    EXPECT_FALSE(p.undoMutate());
    EXPECT_FALSE(p.isYoursMutated());
}

TEST(YoursMutation, TheHistoryKeepsThe32Newest)
{
    ProcessorHarness h;
    auto& p = h.processor();
    std::vector<Played> before;
    // 33 mutations against a history of 32: the snapshot before the first, before[0], is dropped.
    for (int i = 0; i < 33; ++i)
    {
        before.push_back(played(p));
        p.mutateYours(i % 7, 0.5f);
    }
    ASSERT_EQ(p.metalSound().materialHistory.size(), 32u);
    // Undo k restores before[k] for k from 32 down to 1; before[0] was dropped, so the 33rd undo
    // fails.
    for (int k = 32; k >= 1; --k)
    {
        ASSERT_TRUE(p.undoMutate());
        expectSame(played(p), before[size_t(k)], "undo " + std::to_string(k));
    }
    EXPECT_FALSE(p.undoMutate());
}

TEST(YoursMutation, MetalMutateSurvivesTheTimerAndItsUndoRestoresWhatPlayedBefore)
{
    ProcessorHarness h;
    auto& p = h.processor();
    for (int run = 0; run < 12; ++run)
    {
        // Runs 0 to 5 randomise the default material, runs 6 to 11 the loaded bell.
        if (run == 6)
        {
            ASSERT_TRUE(p.loadSound(yourstest::bell(), 48000.0, "bell", {}));
        }
        const Played before = played(p);
        p.randomizeLane(3, 1.0f); // moves "wave" and "stretch" often
        const Played after = played(p);
        EXPECT_TRUE(after.mutated);
        // Three ticks must change neither the material nor the flag nor any knob that MUTATE set.
        ticks(p, 3);
        expectSame(played(p), after, "ticks after MUTATE " + std::to_string(run));

        ASSERT_TRUE(p.undoLane(3));
        ticks(p, 3);
        expectSame(played(p), before, "undo of MUTATE " + std::to_string(run));
        // Each run after the first therefore starts from a mutated lane, and its undo has to
        // restore that.
        p.randomizeLane(3, 1.0f); // leave a mutated lane for the next run
    }
}

TEST(YoursMutation, InitKeepsOneSnapshotOfTheLaneAsItWasForUndo)
{
    ProcessorHarness h;
    auto& p = h.processor();
    // The generator is limited to sounds, so it acts on METAL's lane like Init.
    p.kitGenerator().generatorOptions.sounds = true;
    p.kitGenerator().generatorOptions.rhythm = false;
    const struct
    {
        const char* what;
        std::function<void()> init;
    } cases[] = {
        {"menu Init", [&p] { p.initLane(3); }},
        {"generator", [&p] { p.generate(7); }},
    };
    for (const auto& c : cases)
    {
        // Two mutations put two entries in the material history before Init runs.
        p.mutateYours(1, 0.6f);
        p.mutateYours(2, 0.6f);
        const Played mutated = played(p);
        c.init();
        EXPECT_FALSE(p.isYoursMutated()) << c.what;
        // Init replaces the whole history with one snapshot of the material it replaced, flag
        // included.
        ASSERT_EQ(p.metalSound().materialHistory.size(), 1u) << c.what;
        EXPECT_TRUE(sameMaterial(p.metalSound().materialHistory.back().material, mutated.material)) << c.what;
        EXPECT_TRUE(p.metalSound().materialHistory.back().mutated) << c.what;
        // The generator draws new sounds after Init; the lane history's newest entry is Init's.
        ASSERT_TRUE(p.undoLane(3)) << c.what;
        expectSame(played(p), mutated, c.what);
        // Undoing Init consumes that snapshot, leaving the material history empty.
        EXPECT_TRUE(p.metalSound().materialHistory.empty()) << c.what;
    }
}
