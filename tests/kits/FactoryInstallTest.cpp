// Unpacking the built-in factory content: what a fresh machine gets, what later starts repair
// and what they leave alone.

#include "KitFixture.h"

#include "library/kits/FactoryArchive.h"
#include "library/kits/FactoryContent.h"

#include <cstring>

using kittest::FactoryContent;
using kittest::Kits;

TEST_F(Kits, AFreshMachineGetsSixteenKitsAndSixteenPresetsPerLaneThenNothingMore)
{
    const juce::File root = aytumbo::presetsRoot();
    EXPECT_EQ(AyTumboProcessor::installFactoryContent(root), 96);
    EXPECT_EQ(AyTumboProcessor::listKitFiles(AyTumboProcessor::kitsFolder().getChildFile("Factory")).size(), 16);
    for (int lane = 0; lane < 5; ++lane)
        EXPECT_EQ(AyTumboProcessor::laneFolder(lane).getChildFile("Factory").getNumberOfChildFiles(
                      juce::File::findFiles, "*.atpreset"),
                  16)
            << lane;
    EXPECT_EQ(kittest::countFiles(root), 96); // no temporary file left behind
    EXPECT_EQ(AyTumboProcessor::installFactoryContent(root), 0);
}

TEST_F(FactoryContent, ADeletedFileComesBackByteIdenticalAndAnEditedOneStays)
{
    const juce::File root = aytumbo::presetsRoot();
    const juce::File preset = kittest::factoryPresetFile(3, "Dub Chamber");
    const juce::File kit = kittest::factoryKitFile("Acid Rain");
    const auto original = kittest::bytesOf(preset);
    ASSERT_GT(original.getSize(), 0u);

    ASSERT_TRUE(preset.deleteFile());
    ASSERT_TRUE(kit.replaceWithText("<AYTUMBO/>"));
    EXPECT_EQ(AyTumboProcessor::installFactoryContent(root), 1);
    EXPECT_EQ(kittest::bytesOf(preset), original);
    EXPECT_EQ(kit.loadFileAsString(), "<AYTUMBO/>");
}

TEST_F(Kits, TheFirstProcessorOfAProcessInstallsAndLaterOnesDoNot)
{
    // The fixture made this process's first processor under the program's own HOME; one made now
    // under a fresh HOME installs nothing there.
    const juce::File root = aytumbo::presetsRoot();
    {
        AyTumboProcessor later;
        EXPECT_FALSE(root.exists());
    }
    // The processor's own call runs the same installation a new process would.
    EXPECT_EQ(AyTumboProcessor::installFactoryContent(root), 96);
}

namespace
{
// A copy of the built-in archive in which the central directory gives one entry only 64 bytes
// of compressed data: it unpacks to fewer bytes than its recorded size, as an entry cut short.
juce::MemoryBlock archiveWithShortEntry(const char* name)
{
    juce::MemoryBlock archive(aytumbo::kFactoryArchive, aytumbo::kFactoryArchiveSize);
    auto* bytes = static_cast<unsigned char*>(archive.getData());
    const size_t length = std::strlen(name);
    for (size_t i = 0; i + 46 + length <= archive.getSize(); ++i)
    {
        const bool central = bytes[i] == 0x50 && bytes[i + 1] == 0x4b && bytes[i + 2] == 0x01 && bytes[i + 3] == 0x02;
        if (central && std::memcmp(bytes + i + 46, name, length) == 0)
        {
            const unsigned char shortSize[4] = {64, 0, 0, 0};
            std::memcpy(bytes + i + 20, shortSize, 4);
            return archive;
        }
    }
    ADD_FAILURE() << "no central entry " << name;
    return archive;
}
} // namespace

TEST_F(Kits, AnEntryThatUnpacksShortIsNeitherWrittenNorCounted)
{
    const juce::File root = aytumbo::presetsRoot();
    const auto archive = archiveWithShortEntry("KITS/Factory/Rust Belt.atkit");
    EXPECT_EQ(aytumbo::installFactoryArchive(archive.getData(), archive.getSize(), root), 95);
    EXPECT_FALSE(kittest::factoryKitFile("Rust Belt").exists());
    EXPECT_EQ(kittest::countFiles(root), 95);

    // The next start with a sound archive repairs exactly that file.
    EXPECT_EQ(AyTumboProcessor::installFactoryContent(root), 1);
    EXPECT_TRUE(kittest::factoryKitFile("Rust Belt").existsAsFile());
}

TEST_F(Kits, DataWithoutEntriesGivesMinusOneAndWritesNothing)
{
    const juce::File root = aytumbo::presetsRoot();
    const char text[] = "not an archive";
    const struct
    {
        const void* data;
        size_t size;
    } cases[] = {{nullptr, 0}, {text, sizeof text}, {aytumbo::kFactoryArchive, 0}};
    for (const auto& c : cases) EXPECT_EQ(aytumbo::installFactoryArchive(c.data, c.size, root), -1);
    EXPECT_FALSE(root.exists());
}
