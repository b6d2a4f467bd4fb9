// The loaded sound and the mutated material in project states and METAL lane presets, and SOUND
// elements that must be refused safely.

#include "YoursFixture.h"
#include "library/yours/Pcm16Text.h"
#include "presets/PresetFixture.h"

using testproc::ProcessorHarness;
using yourstest::sameMaterial;

namespace
{
juce::MemoryBlock stateOf(AyTumboProcessor& p)
{
    juce::MemoryBlock block;
    // The whole processor state as the host would store it.
    p.getStateInformation(block);
    return block;
}

// A processor with the bell loaded and its material mutated twice.
void loadAndMutate(ProcessorHarness& h)
{
    // A path is given so it can be compared after the state round trip.
    ASSERT_TRUE(h.processor().loadSound(yourstest::bell(), 48000.0, "bell", "/nowhere/bell.wav"));
    // Kinds 1 and 5, each at 0.7, so the played material differs from the loaded one.
    h.processor().mutateYours(1, 0.7f);
    h.processor().mutateYours(5, 0.7f);
}

void expectSameSound(AyTumboProcessor& actual, AyTumboProcessor& expected)
{
    const auto a = actual.loadedSound(), e = expected.loadedSound();
    EXPECT_TRUE(a.loaded);
    EXPECT_EQ(a.name, e.name);
    EXPECT_EQ(a.path, e.path);
    EXPECT_EQ(a.excerpt, e.excerpt); // exact: the excerpt was quantised to 16 bits when cut
    EXPECT_EQ(a.excerptRate, e.excerptRate);
    EXPECT_TRUE(sameMaterial(a.material, e.material));
    EXPECT_TRUE(sameMaterial(actual.getPlayedMaterial(), expected.getPlayedMaterial()));
    EXPECT_EQ(actual.isYoursMutated(), expected.isYoursMutated());
    // The playable copy is rebuilt from the stored excerpt to the same length.
    EXPECT_EQ(actual.playableSoundLength(), expected.playableSoundLength());
}

} // namespace

TEST(YoursState, ALoadedMutatedSoundSavesBackByteIdentical)
{
    ProcessorHarness first;
    loadAndMutate(first);
    const auto saved = stateOf(first.processor());

    ProcessorHarness second;
    second.processor().setStateInformation(saved.getData(), int(saved.getSize()));
    expectSameSound(second.processor(), first.processor());
    // Saving the restored state gives the same bytes as the original save.
    EXPECT_EQ(stateOf(second.processor()), saved);

    // A state without SOUND unloads the sound; one without YOURS as well.
    ProcessorHarness fresh;
    const auto plain = stateOf(fresh.processor());
    // A default state carries no SOUND, so loading it unloads the sound and clears the mutation.
    second.processor().setStateInformation(plain.getData(), int(plain.getSize()));
    EXPECT_FALSE(second.processor().loadedSound().loaded);
    EXPECT_EQ(second.processor().playableSoundLength(), 0u);
    EXPECT_FALSE(second.processor().isYoursMutated());
    // The unloaded processor then saves exactly the default state's bytes.
    EXPECT_EQ(stateOf(second.processor()), plain);
}

class YoursPreset : public presettest::FreshHome {};

TEST_F(YoursPreset, AMetalPresetCarriesTheSoundAndThePlayedMaterial)
{
    ProcessorHarness first;
    loadAndMutate(first);
    // Lane 3 is METAL; the preset holds the loaded sound and the mutated material.
    ASSERT_TRUE(first.processor().saveLanePreset(3, "Bell"));

    ProcessorHarness second;
    // The first listed lane-3 preset, which here is "Bell", just saved.
    ASSERT_TRUE(second.processor().loadLanePreset(3, second.processor().listLanePresets(3)[0]));
    expectSameSound(second.processor(), first.processor());

    // Undo takes the preset back: the material that played before it.
    ProcessorHarness fresh;
    // Undo of the preset load brings back the default material the fresh processor plays.
    ASSERT_TRUE(second.processor().undoLane(3));
    EXPECT_TRUE(sameMaterial(second.processor().getPlayedMaterial(), fresh.processor().getPlayedMaterial()));
    EXPECT_FALSE(second.processor().isYoursMutated());

    // A preset without SOUND keeps the loaded sound, and so does Init.
    ASSERT_TRUE(fresh.processor().saveLanePreset(3, "Plain"));
    // "Plain" was saved from a fresh processor with no sound, so its SOUND is absent and the
    // loaded excerpt stays.
    ASSERT_TRUE(second.processor().loadLanePreset(3, second.processor().bankFolder(3).getChildFile("Plain.atpreset")));
    EXPECT_EQ(second.processor().loadedSound().excerpt, first.processor().loadedSound().excerpt);
    second.processor().initLane(3);
    // Init keeps the loaded sound and its playable copy too.
    EXPECT_TRUE(second.processor().loadedSound().loaded);
    EXPECT_GT(second.processor().playableSoundLength(), 0u);
}

TEST(YoursState, HostileSoundElementsKeepTheMaterialAndDropOnlyTheExcerpt)
{
    ProcessorHarness h;
    auto& p = h.processor();
    ASSERT_TRUE(p.loadSound(yourstest::bell(), 48000.0, "bell", {}));
    const auto good = p.loadedSound();
    juce::XmlElement base("SOUND");
    p.writeSoundXml(base);
    // Encodes n samples of 0.25 as the "pcm" attribute.
    const auto pcmOf = [](size_t samples) {
        const std::vector<float> zeros(samples, 0.25f);
        return aytumbo::writePcm16Text(zeros.data(), zeros.size());
    };
    // Every case keeps the sound loaded; only the excerpt length kept varies, from the full one
    // down to none.
    const struct
    {
        const char* what;
        std::vector<std::pair<const char*, juce::String>> changes;
        size_t excerpt; // samples kept
    } cases[] = {
        {"as written", {}, good.excerpt.size()},
        {"longest", {{"pcm", pcmOf(2 * 48000 + 2)}}, 2 * 48000 + 2},
        {"one sample too long", {{"pcm", pcmOf(2 * 48000 + 3)}}, 0},
        {"rate missing", {{"sr", ""}}, 0},
        {"rate not a number", {{"sr", "nan"}}, 0},
        {"rate below 8000", {{"sr", "7999"}}, 0},
        {"rate huge", {{"sr", "1e300"}}, 0},
        {"negative count", {{"pcm", "-5.AAAA"}}, 0},
        {"2 GB count", {{"pcm", "2000000000.AAAA"}}, 0},
        {"count beyond the text", {{"pcm", "96000.AAAA"}}, 0},
        {"not the alphabet", {{"pcm", "4.A!A$A"}}, 0},
        {"three bytes", {{"pcm", "3.AAAA"}}, 0},
        {"odd byte ignored", {{"pcm", "5.AAAAAAA"}}, 2},
        {"material not finite", {{"r1", "nan"}, {"a2", "inf"}, {"base_hz", "1e39"}}, good.excerpt.size()},
    };
    for (const auto& c : cases)
    {
        // Copying the base keeps each case's edits from reaching the next.
        juce::XmlElement e(base);
        for (const auto& [name, value] : c.changes) e.setAttribute(name, value);
        p.readSoundXml(e);
        const auto s = p.loadedSound();
        EXPECT_TRUE(s.loaded) << c.what;
        EXPECT_EQ(s.excerpt.size(), c.excerpt) << c.what;
        EXPECT_EQ(p.playableSoundLength() > 0, c.excerpt > 0) << c.what;
        // Refreshing lets the played material pick up the element's material before it is checked
        // for finite values.
        p.refreshYours();
        const auto m = p.getPlayedMaterial();
        // Every mode's ratio, decay multiplier and amplitude must be finite, even when the element
        // stored NaN or infinity.
        for (int i = 0; i < aytumbo::kMetalModes; ++i)
            EXPECT_TRUE(std::isfinite(m.ratio[i]) && std::isfinite(m.decayMul[i]) && std::isfinite(m.amp[i])) << c.what;
        EXPECT_FALSE(p.yoursSourceText().isEmpty()) << c.what;
        // Reading the base back restores the excerpt, so each case starts from the same sound.
        p.readSoundXml(base); // back to the sound with its excerpt
    }
}
