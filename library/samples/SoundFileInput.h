#pragma once

// The bytes of one user sound file, opened once and read at any offset: the only way the decoders
// (libsndfile for WAV and AIFF, libFLAC for FLAC) see a file. The path is opened exactly once and
// everything after works on that handle, so the file cannot be swapped for a FIFO or a device
// between the check and the read. Message thread (or a host thread for a state); one reader at
// a time per object.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

namespace aytumbo
{

class SoundFileInput
{
public:
    // Opens the path for reading. Not open when the path is missing, cannot be opened, or is
    // anything but a regular file (a FIFO, a device, a socket or a folder is never waited on).
    explicit SoundFileInput(const juce::File& file);
    ~SoundFileInput();

    SoundFileInput(const SoundFileInput&) = delete;
    SoundFileInput& operator=(const SoundFileInput&) = delete;

    bool isOpen() const noexcept;

    // The file's size in bytes when it was opened.
    int64_t size() const noexcept { return bytes; }

    // Reads up to `count` bytes from `offset` into `dest`: the bytes read (fewer only at the end
    // of the file, 0 at or past it), or -1 on a read error.
    int64_t readAt(int64_t offset, void* dest, int64_t count) noexcept;

private:
    int64_t bytes = 0;
#if JUCE_WINDOWS
    std::unique_ptr<juce::FileInputStream> stream;
#else
    int fd = -1;
#endif
};

// A read position over a SoundFileInput, seen as a stream that begins `origin` bytes into the
// file (a FLAC stream after an ID3v2 tag): what a decoder's read, seek, tell and length
// callbacks need.
class SoundFileStream
{
public:
    SoundFileStream(SoundFileInput& input, int64_t origin) noexcept : in(input), start(origin) {}

    // Bytes from the stream's start to the end of the file.
    int64_t length() const noexcept { return in.size() > start ? in.size() - start : 0; }
    int64_t tell() const noexcept { return at; }
    bool atEnd() const noexcept { return at >= length(); }

    // Moves to `to` bytes from the stream's start; false (and no move) when `to` is negative.
    bool seek(int64_t to) noexcept;

    // Reads up to `count` bytes at the position and moves past them: the bytes read, 0 at the
    // end, -1 on a read error.
    int64_t read(void* dest, int64_t count) noexcept;

private:
    SoundFileInput& in;
    int64_t start;
    int64_t at = 0;
};

} // namespace aytumbo
