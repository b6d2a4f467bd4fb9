#include "library/files/RegularFile.h"

#if JUCE_WINDOWS
#include <filesystem>
#include <system_error>
#else
#include <sys/stat.h>
#endif

namespace aytumbo
{

bool isRegularFile(const juce::File& file)
{
    const juce::String& path = file.getFullPathName();
    if (path.isEmpty()) return false;
#if JUCE_WINDOWS
    // Named pipes live outside the file system's folders on Windows; the standard library's
    // status still tells files from folders and devices.
    std::error_code error;
    const auto status = std::filesystem::status(std::filesystem::path(path.toWideCharPointer()), error);
    return !error && status.type() == std::filesystem::file_type::regular;
#else
    // The path's own bytes, whatever they are: a file name need not be valid UTF-8.
    struct stat info;
    return ::stat(path.toRawUTF8(), &info) == 0 && S_ISREG(info.st_mode);
#endif
}

} // namespace aytumbo
