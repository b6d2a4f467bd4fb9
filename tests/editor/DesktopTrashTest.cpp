// The desktop's trash as a file manager reads it: where it is, the record written for each item
// (its original path escaped, the local deletion time), names free in files/ and info/, items
// trashed at once, folders, moves that fail, and the editor's desktop layer on a new account.

#include "editor/platform/DesktopTrash.h"
#include "editor/platform/Platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Sets an environment variable for the scope (nullptr unsets it) and puts the old value back.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value) : key(name)
    {
        if (const char* old = std::getenv(name)) saved = std::string(old), hadValue = true;
        set(value);
    }
    ~ScopedEnv() { set(hadValue ? saved.c_str() : nullptr); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void set(const char* value) const
    {
        if (value != nullptr)
            ::setenv(key, value, 1);
        else
            ::unsetenv(key);
        ::tzset(); // the C library reads TZ again only when told
    }
    const char* key;
    std::string saved;
    bool hadValue = false;
};

juce::File writeFile(const juce::File& file, const juce::String& text)
{
    EXPECT_TRUE(file.getParentDirectory().createDirectory().wasOk());
    EXPECT_TRUE(file.replaceWithText(text));
    return file;
}

juce::String recordOf(const juce::File& trash, const juce::String& name)
{
    return trash.getChildFile("info/" + name + ".trashinfo").loadFileAsString();
}

// The record's lines without the newline that ends the last one.
juce::StringArray recordLines(const juce::File& trash, const juce::String& name)
{
    return juce::StringArray::fromLines(recordOf(trash, name).upToLastOccurrenceOf("\n", false, false));
}

// "link:files/x" names a link at files/x; other entries name the path itself.
juce::String pathOf(const juce::String& entry)
{
    return entry.startsWith("link:") ? entry.substring(5) : entry;
}

juce::String recordedPath(const juce::File& trash, const juce::String& name)
{
    return recordLines(trash, name)[1].fromFirstOccurrenceOf("Path=", false, false);
}

juce::String namesIn(const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles(juce::File::findFilesAndDirectories, false))
        names.add(f.getFileName());
    names.sort(false);
    return names.joinIntoString("|");
}

class DesktopTrash : public ::testing::Test
{
protected:
    void SetUp() override
    {
        work = juce::File::getSpecialLocation(juce::File::userHomeDirectory)
                   .getNonexistentChildFile("trash-work", "");
        ASSERT_TRUE(work.createDirectory().wasOk());
        trash = work.getChildFile("Trash");
    }
    void TearDown() override { work.deleteRecursively(); }

    juce::File work, trash;
};

TEST_F(DesktopTrash, PathsKeepUnreservedCharactersAndSlashesAndEscapeEveryOtherByte)
{
    struct Case
    {
        const char* utf8;
        const char* encoded;
    };
    const Case cases[] = {
        {"/home/me/Kick_1-A.atpreset", "/home/me/Kick_1-A.atpreset"},
        {"/home/me/My Kicks/Deep Kick.atpreset", "/home/me/My%20Kicks/Deep%20Kick.atpreset"},
        {u8"/home/me/Caf\u00e9/\u00dcber.atkit", "/home/me/Caf%C3%A9/%C3%9Cber.atkit"},
        {u8"/home/me/\u30c9\u30e9\u30e0 \u20ac", "/home/me/%E3%83%89%E3%83%A9%E3%83%A0%20%E2%82%AC"},
        {"/home/me/100%/a%20b", "/home/me/100%25/a%2520b"},
        {"/a/-_.!~*'()/b", "/a/-_.!~*'()/b"},
        {"/a/#?&=+;:@$,[]\"<>\\`{}|^", "/a/%23%3F%26%3D%2B%3B%3A%40%24%2C%5B%5D%22%3C%3E%5C%60%7B%7D%7C%5E"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(desktop_trash::encodePath(juce::String::fromUTF8(c.utf8)), c.encoded) << c.utf8;
}

TEST_F(DesktopTrash, TheRecordHoldsTheEscapedPathAndTheLocalDeletionTime)
{
    struct Case
    {
        juce::Time when; // built from local fields
        const char* date;
    };
    const Case cases[] = {
        {juce::Time(2024, 2, 5, 7, 8, 9, 0, true), "2024-03-05T07:08:09"},
        {juce::Time(1999, 11, 31, 23, 59, 58, 999, true), "1999-12-31T23:59:58"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(desktop_trash::recordText(juce::File("/home/me/Deep Kick.atpreset"), c.when),
                  juce::String("[Trash Info]\nPath=/home/me/Deep%20Kick.atpreset\nDeletionDate=") + c.date +
                      "\n");
}

TEST_F(DesktopTrash, AMovedFileLeavesARecordOfWhereAndWhenItWas)
{
    const auto original = writeFile(
        work.getChildFile(juce::String::fromUTF8(u8"My Kicks \u20ac 50%/Deep Kick.atpreset")), "deep");
    // Five and a half hours east of UTC, so a date written in UTC would fall outside the bounds.
    const ScopedEnv zone("TZ", "AYT-05:30");
    const auto before = juce::Time::getCurrentTime();
    ASSERT_TRUE(desktop_trash::moveToTrash(original, trash));
    const auto after = juce::Time::getCurrentTime();

    EXPECT_FALSE(original.exists());
    EXPECT_EQ(trash.getChildFile("files/Deep Kick.atpreset").loadFileAsString(), "deep");
    EXPECT_TRUE(recordOf(trash, "Deep Kick.atpreset").endsWithChar('\n'));
    const auto lines = recordLines(trash, "Deep Kick.atpreset");
    ASSERT_EQ(lines.size(), 3) << lines.joinIntoString("\n");
    EXPECT_EQ(lines[0], "[Trash Info]");
    EXPECT_EQ(lines[1], "Path=" + desktop_trash::encodePath(work.getFullPathName()) +
                            "/My%20Kicks%20%E2%82%AC%2050%25/Deep%20Kick.atpreset");

    // DeletionDate=YYYY-MM-DDThh:mm:ss in local time, between the times read around the move.
    const auto date = lines[2].fromFirstOccurrenceOf("DeletionDate=", false, false);
    juce::String shape;
    for (int i = 0; i < date.length(); ++i)
        shape += juce::CharacterFunctions::isDigit(date[i]) ? juce::juce_wchar('d') : date[i];
    ASSERT_EQ(shape, "dddd-dd-ddTdd:dd:dd") << lines[2];
    const juce::Time recorded(date.substring(0, 4).getIntValue(), date.substring(5, 7).getIntValue() - 1,
                              date.substring(8, 10).getIntValue(), date.substring(11, 13).getIntValue(),
                              date.substring(14, 16).getIntValue(), date.substring(17, 19).getIntValue(), 0,
                              true);
    EXPECT_GE(recorded.toMilliseconds(), before.toMilliseconds() - before.toMilliseconds() % 1000) << date;
    EXPECT_LE(recorded.toMilliseconds(), after.toMilliseconds()) << date;
}

TEST_F(DesktopTrash, ANameTakenInFilesOrInInfoIsPassedOver)
{
    // What is in the trash already ("files/x", "info/x.trashinfo", "link:files/x" for a link to
    // nothing), the item trashed (a trailing '/' makes it a folder), and where it must land.
    struct Case
    {
        std::vector<const char*> present;
        const char* item;
        const char* landsAs;
    };
    const Case cases[] = {
        {{"files/Kick.atpreset"}, "Kick.atpreset", "Kick 2.atpreset"},
        {{"info/Kick.atpreset.trashinfo"}, "Kick.atpreset", "Kick 2.atpreset"},
        {{"files/Kick.atpreset", "info/Kick 2.atpreset.trashinfo"}, "Kick.atpreset", "Kick 3.atpreset"},
        {{"link:files/Kick.atpreset"}, "Kick.atpreset", "Kick 2.atpreset"},
        {{"files/Kick"}, "Kick", "Kick 2"},
        {{"files/.hidden"}, ".hidden", ".hidden 2"},
        {{"files/My.Bank"}, "My.Bank/", "My.Bank 2"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.item);
        trash.deleteRecursively();
        for (juce::String p : c.present)
        {
            if (p.startsWith("link:"))
            {
                ASSERT_TRUE(trash.getChildFile("files").createDirectory().wasOk());
                ASSERT_TRUE(
                    work.getChildFile("nowhere").createSymbolicLink(trash.getChildFile(pathOf(p)), false));
            }
            else
                writeFile(trash.getChildFile(p), "already there: " + p);
        }
        const juce::String itemName(c.item);
        const auto item = work.getChildFile(itemName.trimCharactersAtEnd("/"));
        if (itemName.endsWithChar('/'))
            writeFile(item.getChildFile("inside"), "new");
        else
            writeFile(item, "new");

        ASSERT_TRUE(desktop_trash::moveToTrash(item, trash));
        EXPECT_FALSE(item.exists());
        const auto landed = trash.getChildFile("files").getChildFile(c.landsAs);
        EXPECT_EQ((landed.isDirectory() ? landed.getChildFile("inside") : landed).loadFileAsString(), "new");
        EXPECT_EQ(recordedPath(trash, c.landsAs), desktop_trash::encodePath(item.getFullPathName()));
        for (juce::String p : c.present)
        {
            const auto kept = trash.getChildFile(pathOf(p));
            if (p.startsWith("link:"))
                EXPECT_TRUE(kept.isSymbolicLink()) << p;
            else
                EXPECT_EQ(kept.loadFileAsString(), "already there: " + p) << "nothing replaced";
        }
    }
}

TEST_F(DesktopTrash, ItemsTrashedAtOnceNeverShareANameOrARecord)
{
    // Eight files of one name from eight folders go to the trash at the same moment: each lands
    // under its own name, with the record of its own folder.
    constexpr int count = 8;
    std::vector<juce::File> items;
    for (int i = 0; i < count; ++i)
        items.push_back(
            writeFile(work.getChildFile("from" + juce::String(i) + "/Same.atpreset"), juce::String(i)));
    std::vector<char> moved(count, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i)
        threads.emplace_back([&, i]
                             { moved[size_t(i)] = desktop_trash::moveToTrash(items[size_t(i)], trash); });
    for (auto& t : threads) t.join();

    for (int i = 0; i < count; ++i) EXPECT_TRUE(moved[size_t(i)]) << i;
    const auto landed = trash.getChildFile("files").findChildFiles(juce::File::findFiles, false);
    ASSERT_EQ(landed.size(), count) << namesIn(trash.getChildFile("files"));
    EXPECT_EQ(trash.getChildFile("info").getNumberOfChildFiles(juce::File::findFiles), count);
    for (const auto& f : landed)
    {
        const auto from = items[size_t(f.loadFileAsString().getIntValue())];
        EXPECT_EQ(recordedPath(trash, f.getFileName()), desktop_trash::encodePath(from.getFullPathName()))
            << f.getFileName();
    }
}

TEST_F(DesktopTrash, AMoveThatFailsLeavesTheItemWhereItWasAndNoRecord)
{
    // A folder cannot be renamed into a trash inside itself; a trash whose info/ is a file takes
    // no record.
    struct Case
    {
        const char* what;
        std::function<juce::File(const juce::File& item)> trashFor;
    };
    const Case cases[] = {
        {"trash inside the folder", [](const juce::File& item) { return item.getChildFile("Trash"); }},
        {"info/ is a file",
         [this](const juce::File&)
         {
             writeFile(trash.getChildFile("info"), "not a folder");
             return trash;
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        trash.deleteRecursively();
        const auto item = work.getChildFile("Dubs");
        item.deleteRecursively();
        writeFile(item.getChildFile("Wobble.atpreset"), "wobble");
        const auto target = c.trashFor(item);

        EXPECT_FALSE(desktop_trash::moveToTrash(item, target));
        EXPECT_EQ(item.getChildFile("Wobble.atpreset").loadFileAsString(), "wobble");
        EXPECT_EQ(namesIn(target.getChildFile("files")), "");
        if (target.getChildFile("info").isDirectory())
        {
            EXPECT_EQ(namesIn(target.getChildFile("info")), "") << "the record was taken back";
        }
    }
}

TEST_F(DesktopTrash, TheEditorsDesktopLayerUsesTheDataHomesTrashAndMakesItOnANewAccount)
{
    // XDG_DATA_HOME (nullptr: unset) and the trash it names, relative to a new HOME ("~") or to
    // the work folder ("@"). Empty or relative values count as unset.
    struct Case
    {
        const char* dataHome;
        const char* trashAt;
    };
    const Case cases[] = {
        {nullptr, "~/.local/share/Trash"},
        {"", "~/.local/share/Trash"},
        {"relative/share", "~/.local/share/Trash"},
        {"@/data home", "@/data home/Trash"},
    };
    struct WorkingFolderBack
    {
        juce::File folder = juce::File::getCurrentWorkingDirectory();
        ~WorkingFolderBack() { folder.setAsCurrentWorkingDirectory(); }
    } back;
    ASSERT_TRUE(work.setAsCurrentWorkingDirectory()); // where a relative data home would land
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.trashAt);
        const auto home = work.getNonexistentChildFile("home", ""); // nothing in it yet
        const auto resolve = [&](juce::String p)
        { return p.replace("~", home.getFullPathName()).replace("@", work.getFullPathName()); };
        const ScopedEnv homeEnv("HOME", home.getFullPathName().toRawUTF8());
        const auto dataHome = c.dataHome != nullptr ? resolve(c.dataHome) : juce::String();
        const ScopedEnv dataEnv("XDG_DATA_HOME", c.dataHome != nullptr ? dataHome.toRawUTF8() : nullptr);
        const auto expected = juce::File(resolve(c.trashAt));
        EXPECT_EQ(desktop_trash::homeTrash(), expected);

        const auto item = writeFile(work.getChildFile("Old Set.atkit"), "kit");
        ASSERT_TRUE(editorPlatform().moveToTrash(item));
        EXPECT_FALSE(item.exists());
        EXPECT_EQ(expected.getChildFile("files/Old Set.atkit").loadFileAsString(), "kit");
        EXPECT_EQ(recordedPath(expected, "Old Set.atkit"), desktop_trash::encodePath(item.getFullPathName()));
        EXPECT_FALSE(work.getChildFile("relative").exists()) << "nothing made beside the working folder";
    }
}

} // namespace
