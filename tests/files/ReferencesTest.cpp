// Documents from elsewhere full of character references: a project state, a kit and a lane preset
// whose attributes hold hundreds of thousands of "&amp;" load as readily as the same documents with
// a thousand. (JUCE's own parser appended an attribute's value one reference at a time, copying it
// every few appends: a 4 MB kit took a host half a minute.)

#include "FilesFixture.h"

#include "common/AllocCounter.h"
#include "common/DocumentEdits.h"

using namespace filestest;
using namespace documentedits;

namespace
{

class DocumentReferences : public presettest::FreshHome
{
};

juce::File writeFile(const juce::File& file, const std::string& text)
{
    file.replaceWithData(text.data(), text.size());
    return file;
}

// One more root attribute, of a few references and of many.
struct Extra
{
    const char* what;
    std::string few, many;
};

std::vector<Extra> extras()
{
    return {
        {"references", "x=\"" + repeated("&amp;", 1000) + "\"", "x=\"" + repeated("&amp;", 300000) + "\""},
        {"text between references", "x=\"" + repeated("a&#65;", 1000) + "\"",
         "x=\"" + repeated("a&#65;", 300000) + "\""},
        {"a long value ending in references",
         "x=\"" + std::string(8000000, 'y') + repeated("&lt;", 10) + "\"",
         "x=\"" + std::string(8000000, 'y') + repeated("&lt;", 1000) + "\""},
    };
}

// Allocations made on this thread by `load` (the caller loads once before, to warm up).
template <typename Load>
long allocationsOf(Load&& load)
{
    testalloc::ScopedAllocationCounter counter;
    load();
    return counter.count();
}

} // namespace

TEST_F(DocumentReferences, AStateKitOrPresetFullOfReferencesLoadsAsOneWithAFew)
{
    AyTumboProcessor made;
    ASSERT_TRUE(made.loadLaneSample(0, soundNamed("bell")));
    made.getParameterTree().getParameter("b_decay")->setValueNotifyingHost(0.3f);
    ASSERT_TRUE(made.saveKit("Refs"));
    ASSERT_TRUE(made.saveLanePreset(3, "Refs"));
    const auto state = stateOf(made);
    const std::string kitText =
        AyTumboProcessor::kitsFolder().getChildFile("Refs.atkit").loadFileAsString().toStdString();
    const std::string presetText =
        AyTumboProcessor::laneFolder(3).getChildFile("Refs.atpreset").loadFileAsString().toStdString();
    const auto folder = juce::File::getSpecialLocation(juce::File::userHomeDirectory);

    for (const auto& extra : extras())
    {
        SCOPED_TRACE(extra.what);
        AyTumboProcessor loaded;
        long few = 0, many = 0;

        // The project: unknown root attributes are dropped, the rest comes back whole.
        const auto fewState = stateBlockOf(withRootAttribute(documentOf(stateOf(made)), extra.few));
        const auto manyState = stateBlockOf(withRootAttribute(documentOf(stateOf(made)), extra.many));
        loaded.setStateInformation(fewState.getData(), int(fewState.getSize()));
        few = allocationsOf([&] { loaded.setStateInformation(fewState.getData(), int(fewState.getSize())); });
        many =
            allocationsOf([&] { loaded.setStateInformation(manyState.getData(), int(manyState.getSize())); });
        EXPECT_TRUE(stateOf(loaded) == state);
        EXPECT_LT(many, few + 60) << "state: " << few << " allocations against " << many;

        const auto fewKit =
            writeFile(folder.getChildFile("few.atkit"), withRootAttribute(kitText, extra.few));
        const auto manyKit =
            writeFile(folder.getChildFile("many.atkit"), withRootAttribute(kitText, extra.many));
        ASSERT_TRUE(loaded.loadKit(fewKit));
        few = allocationsOf([&] { EXPECT_TRUE(loaded.loadKit(fewKit)); });
        many = allocationsOf([&] { EXPECT_TRUE(loaded.loadKit(manyKit)); });
        EXPECT_EQ(loaded.laneSampleName(0), "bell");
        EXPECT_LT(many, few + 60) << "kit: " << few << " allocations against " << many;

        const auto fewPreset =
            writeFile(folder.getChildFile("few.atpreset"), withRootAttribute(presetText, extra.few));
        const auto manyPreset =
            writeFile(folder.getChildFile("many.atpreset"), withRootAttribute(presetText, extra.many));
        ASSERT_TRUE(loaded.loadLanePreset(3, fewPreset));
        few = allocationsOf([&] { EXPECT_TRUE(loaded.loadLanePreset(3, fewPreset)); });
        many = allocationsOf([&] { EXPECT_TRUE(loaded.loadLanePreset(3, manyPreset)); });
        EXPECT_EQ(loaded.lanePresetName(3), "Refs");
        EXPECT_LT(many, few + 60) << "preset: " << few << " allocations against " << many;
    }
}

TEST_F(DocumentReferences, NamesOfAThousandReferencesSaveAndLoadBack)
{
    // Every '&', '<' and '>' of a typed name is written as a reference: 1500 in one attribute.
    const juce::String name = juce::String(repeated("R&B <", 300) + "live>");
    AyTumboProcessor made;
    ASSERT_TRUE(made.saveKit(name));
    ASSERT_TRUE(made.saveLanePreset(1, name));
    const auto kits = AyTumboProcessor::listKitFiles(AyTumboProcessor::kitsFolder());
    const auto presets = made.listLanePresets(1);
    ASSERT_EQ(kits.size(), 1);
    ASSERT_EQ(presets.size(), 1);
    ASSERT_TRUE(kits[0].loadFileAsString().contains(juce::String(repeated("R&amp;B &lt;", 300))));

    AyTumboProcessor other;
    ASSERT_TRUE(other.loadKit(kits[0]));
    EXPECT_EQ(other.currentKitName(), name);
    ASSERT_TRUE(other.loadLanePreset(1, presets[0]));
    EXPECT_EQ(other.lanePresetName(1), name);
    // The project keeps both names, and a project reopened from it too.
    AyTumboProcessor reopened;
    const auto block = stateOf(other);
    reopened.setStateInformation(block.getData(), int(block.getSize()));
    EXPECT_EQ(reopened.currentKitName(), name);
    EXPECT_EQ(reopened.lanePresetName(1), name);
    EXPECT_TRUE(stateOf(reopened) == block);
}
