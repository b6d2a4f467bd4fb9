// Files that are not what their names say: a FIFO where a sound, preset or kit file is expected is
// refused at once (opening it would wait for a writer and freeze the host), and preset and kit
// files that start with a UTF-8 byte-order mark load.

#include "FilesFixture.h"

#include "common/FifoGuard.h"
#include "library/files/XmlGuard.h"

using namespace filestest;

namespace
{
class OddFiles : public presettest::FreshHome
{
};
} // namespace

TEST_F(OddFiles, EveryReaderRefusesAFifoAtOnce)
{
    AyTumboProcessor p;
    const auto sounds = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile("sounds");
    struct Case
    {
        const char* what;
        juce::File file;
        std::function<bool(const juce::File&)> read;
    };
    const std::vector<Case> cases = {
        {"lane sample", sounds.getChildFile("pipe.wav"),
         [&](const juce::File& f) { return p.loadLaneSample(0, f); }},
        {"wave frames", sounds.getChildFile("pipe.aiff"),
         [&](const juce::File& f) { return p.loadWaveFile(f); }},
        {"METAL sound", sounds.getChildFile("pipe.flac"),
         [&](const juce::File& f) { return p.loadSoundFile(f); }},
        {"lane preset", AyTumboProcessor::laneFolder(0).getChildFile("Pipe.atpreset"),
         [&](const juce::File& f) { return p.loadLanePreset(0, f); }},
        {"kit", AyTumboProcessor::kitsFolder().getChildFile("Pipe.atkit"),
         [&](const juce::File& f) { return p.loadKit(f); }},
    };
    const auto before = stateOf(p);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(fifotest::makeFifo(c.file));
        bool loaded = true;
        EXPECT_TRUE(fifotest::answersAtOnce(c.file, [&] { loaded = c.read(c.file); }));
        EXPECT_FALSE(loaded);
    }
    EXPECT_TRUE(stateOf(p) == before); // a refused file changes nothing

    // The lists show no FIFO, so stepping through them never reaches one; banks stay folders.
    EXPECT_TRUE(p.listLanePresets(0).isEmpty());
    EXPECT_TRUE(AyTumboProcessor::listKitFiles(AyTumboProcessor::kitsFolder()).isEmpty());
    ASSERT_TRUE(p.setBank(0, "Mine"));
    ASSERT_TRUE(p.saveLanePreset(0, "Real"));
    ASSERT_TRUE(fifotest::makeFifo(p.bankFolder(0).getChildFile("Fake.atpreset")));
    const auto listed = p.listLanePresets(0);
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].getFileName(), "Real.atpreset");
    EXPECT_TRUE(p.listBanks(0).contains("Mine"));
}

TEST_F(OddFiles, PresetsAndKitsWithAByteOrderMarkLoad)
{
    AyTumboProcessor made;
    made.getParameterTree().getParameter("b_decay")->setValueNotifyingHost(0.25f);
    made.getParameterTree().getParameter("bpm")->setValueNotifyingHost(0.6f);
    ASSERT_TRUE(made.saveLanePreset(0, "Marked"));
    ASSERT_TRUE(made.saveKit("Marked"));

    const auto withMark = [](const juce::File& file)
    {
        juce::MemoryBlock bytes("\xEF\xBB\xBF", 3);
        juce::MemoryBlock content;
        EXPECT_TRUE(file.loadFileAsData(content));
        bytes.append(content.getData(), content.getSize());
        EXPECT_TRUE(file.replaceWithData(bytes.getData(), bytes.getSize()));
    };
    const auto preset = AyTumboProcessor::laneFolder(0).getChildFile("Marked.atpreset");
    const auto kit = AyTumboProcessor::kitsFolder().getChildFile("Marked.atkit");
    withMark(preset);
    withMark(kit);

    AyTumboProcessor other;
    ASSERT_TRUE(other.loadLanePreset(0, preset));
    EXPECT_EQ(other.lanePresetName(0), "Marked");
    EXPECT_NEAR(presettest::normalised(other, "b_decay"), 0.25f, 1e-6f);
    AyTumboProcessor third;
    ASSERT_TRUE(third.loadKit(kit));
    EXPECT_TRUE(stateOf(third) == stateOf(made));

    // Only one mark is skipped, and only at the start; the host's state block takes none at all.
    const auto twice = kit.getSiblingFile("Twice.atkit");
    ASSERT_TRUE(kit.copyFileTo(twice));
    withMark(twice);
    EXPECT_FALSE(third.loadKit(twice));
    const std::string marked = "\xEF\xBB\xBF<AYTUMBO/>";
    EXPECT_EQ(aytumbo::parseXmlChecked(marked.data(), marked.size()), nullptr);
}
