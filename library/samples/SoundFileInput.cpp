#include "library/samples/SoundFileInput.h"

#include <algorithm>
#include <limits>

#if JUCE_WINDOWS
#include "library/files/RegularFile.h"
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace aytumbo
{

#if JUCE_WINDOWS

// Named pipes live outside the file system's folders on Windows, so checking the path before
// opening it cannot be fooled into waiting on one.
SoundFileInput::SoundFileInput(const juce::File& file)
{
    if (!isRegularFile(file)) return;
    auto opened = std::make_unique<juce::FileInputStream>(file);
    if (!opened->openedOk()) return;
    bytes = std::max<int64_t>(0, opened->getTotalLength());
    stream = std::move(opened);
}

SoundFileInput::~SoundFileInput() = default;

bool SoundFileInput::isOpen() const noexcept
{
    return stream != nullptr;
}

int64_t SoundFileInput::readAt(int64_t offset, void* dest, int64_t count) noexcept
{
    if (stream == nullptr || offset < 0 || count < 0) return -1;
    if (offset >= bytes || count == 0) return 0;
    if (!stream->setPosition(offset)) return -1;
    const int n = int(std::min<int64_t>(count, std::numeric_limits<int>::max()));
    return std::max(0, stream->read(dest, n));
}

#else

SoundFileInput::SoundFileInput(const juce::File& file)
{
    const juce::String& path = file.getFullPathName();
    if (path.isEmpty()) return;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer. The path's own
    // bytes are used: a file name need not be valid UTF-8.
    const int opened = ::open(path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (opened < 0) return;
    struct stat info;
    const int flags = ::fcntl(opened, F_GETFL);
    // Whatever was opened is judged by the handle itself, then read blocking as a file is.
    if (::fstat(opened, &info) != 0 || !S_ISREG(info.st_mode) || flags == -1 ||
        ::fcntl(opened, F_SETFL, flags & ~O_NONBLOCK) == -1)
    {
        ::close(opened);
        return;
    }
    fd = opened;
    bytes = std::max<int64_t>(0, int64_t(info.st_size));
}

SoundFileInput::~SoundFileInput()
{
    if (fd >= 0) ::close(fd);
}

bool SoundFileInput::isOpen() const noexcept
{
    return fd >= 0;
}

int64_t SoundFileInput::readAt(int64_t offset, void* dest, int64_t count) noexcept
{
    if (fd < 0 || offset < 0 || count < 0) return -1;
    auto* to = static_cast<char*>(dest);
    int64_t done = 0;
    while (done < count)
    {
        const auto want = size_t(std::min<int64_t>(count - done, 1 << 30));
        const ssize_t got = ::pread(fd, to + done, want, off_t(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break; // the end of the file
        done += got;
    }
    return done;
}

#endif

bool SoundFileStream::seek(int64_t to) noexcept
{
    if (to < 0) return false;
    at = to;
    return true;
}

int64_t SoundFileStream::read(void* dest, int64_t count) noexcept
{
    if (count <= 0 || atEnd()) return count < 0 ? -1 : 0;
    const int64_t got = in.readAt(start + at, dest, std::min(count, length() - at));
    if (got > 0) at += got;
    return got;
}

} // namespace aytumbo
