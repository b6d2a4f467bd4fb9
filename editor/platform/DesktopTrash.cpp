#include "editor/platform/DesktopTrash.h"

#if JUCE_LINUX || JUCE_BSD

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace desktop_trash
{
namespace
{

// Names tried per item before giving up: far more items of one name than a trash ever holds.
constexpr int kMaxNames = 10000;

enum class Claim
{
    made,  // done under this name
    taken, // the name is in use: try the next one
    failed // give up
};

bool keptInPath(unsigned char c)
{
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    return alnum || (c != 0 && std::strchr("-_.!~*'()/", c) != nullptr);
}

juce::String twoDigits(int value)
{
    return juce::String(value).paddedLeft('0', 2);
}

// The trash and its two folders are the user's alone, as the desktop makes them.
bool makePrivateFolder(const juce::File& folder)
{
    if (folder.isDirectory()) return true;
    if (!folder.getParentDirectory().createDirectory().wasOk()) return false;
    return ::mkdir(folder.getFullPathName().toRawUTF8(), 0700) == 0 ||
           (errno == EEXIST && folder.isDirectory());
}

// Anything at that path, a dangling link included; an error other than "not there" counts too.
bool occupied(const juce::File& path)
{
    struct stat info;
    return ::lstat(path.getFullPathName().toRawUTF8(), &info) == 0 || errno != ENOENT;
}

bool writeAll(int fd, const juce::String& text)
{
    const char* data = text.toRawUTF8();
    auto left = text.getNumBytesAsUTF8();
    while (left > 0)
    {
        const auto written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        left -= static_cast<size_t>(written);
    }
    return true;
}

// Creates the record only when no file of its name exists (one atomic call, so two programs
// trashing at once never share a name), then writes it. A record that cannot be written whole
// is removed.
Claim writeRecord(const juce::File& record, const juce::String& text)
{
    const auto path = record.getFullPathName();
    const int fd = ::open(path.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno == EEXIST ? Claim::taken : Claim::failed;
    const bool written = writeAll(fd, text);
    if (::close(fd) == 0 && written) return Claim::made;
    ::unlink(path.toRawUTF8());
    return Claim::failed;
}

// A rename, never a copy. Where the file system allows, it also refuses to replace an item that
// a program not keeping to the records put into files/ since the name was checked.
Claim moveInto(const juce::File& item, const juce::File& target)
{
    const auto from = item.getFullPathName(), to = target.getFullPathName();
#if JUCE_LINUX && defined(RENAME_NOREPLACE)
    if (::renameat2(AT_FDCWD, from.toRawUTF8(), AT_FDCWD, to.toRawUTF8(), RENAME_NOREPLACE) == 0)
        return Claim::made;
    if (errno == EEXIST) return Claim::taken;
    if (errno != EINVAL && errno != ENOSYS) return Claim::failed;
#endif
    return ::rename(from.toRawUTF8(), to.toRawUTF8()) == 0 ? Claim::made : Claim::failed;
}

// The n-th name tried for an item (n from 1).
juce::String numberedName(const juce::String& name, bool isFolder, int n)
{
    if (n <= 1) return name;
    // A leading dot starts a hidden name, not an extension.
    const int dot = isFolder ? -1 : name.lastIndexOfChar('.');
    const int split = dot > 0 ? dot : name.length();
    return name.substring(0, split) + " " + juce::String(n) + name.substring(split);
}

// Record first, then the move; a move that does not happen takes its record back.
Claim trashUnder(const juce::File& item, const juce::File& trash, const juce::String& name,
                 const juce::String& record)
{
    const auto target = trash.getChildFile("files").getChildFile(name);
    if (occupied(target)) return Claim::taken;
    const auto recordFile = trash.getChildFile("info").getChildFile(name + ".trashinfo");
    const auto claim = writeRecord(recordFile, record);
    if (claim != Claim::made) return claim;
    const auto moved = moveInto(item, target);
    if (moved != Claim::made) recordFile.deleteFile();
    return moved;
}

} // namespace

juce::File homeTrash()
{
    const auto dataHome = juce::SystemStats::getEnvironmentVariable("XDG_DATA_HOME", {});
    if (dataHome.startsWithChar('/')) return juce::File(dataHome).getChildFile("Trash");
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(".local/share/Trash");
}

juce::String encodePath(const juce::String& absolutePath)
{
    static constexpr const char* hex = "0123456789ABCDEF";
    juce::String out;
    for (const char* p = absolutePath.toRawUTF8(); *p != 0; ++p)
    {
        const auto c = static_cast<unsigned char>(*p);
        if (keptInPath(c))
            out += static_cast<char>(c);
        else
            out << '%' << hex[c >> 4] << hex[c & 15];
    }
    return out;
}

juce::String recordText(const juce::File& original, const juce::Time& when)
{
    // juce::Time's fields are local time, which is what the record holds.
    const auto date = juce::String(when.getYear()) + "-" + twoDigits(when.getMonth() + 1) + "-" +
                      twoDigits(when.getDayOfMonth()) + "T" + twoDigits(when.getHours()) + ":" +
                      twoDigits(when.getMinutes()) + ":" + twoDigits(when.getSeconds());
    return "[Trash Info]\nPath=" + encodePath(original.getFullPathName()) + "\nDeletionDate=" + date + "\n";
}

bool moveToTrash(const juce::File& item, const juce::File& trash)
{
    if (!item.exists() && !item.isSymbolicLink()) return true;
    const auto name = item.getFileName();
    if (name.isEmpty() || !makePrivateFolder(trash) || !makePrivateFolder(trash.getChildFile("files")) ||
        !makePrivateFolder(trash.getChildFile("info")))
        return false;
    const auto record = recordText(item, juce::Time::getCurrentTime());
    const bool isFolder = item.isDirectory();
    for (int n = 1; n <= kMaxNames; ++n)
    {
        const auto claim = trashUnder(item, trash, numberedName(name, isFolder, n), record);
        if (claim != Claim::taken) return claim == Claim::made;
    }
    return false;
}

} // namespace desktop_trash

#endif
