#include "library/samples/SoundFile.h"

#include "engine/dsp/Finite.h"
#include "library/samples/SoundFileContainer.h"
#include "library/samples/SoundFileDecoder.h"

#include <algorithm>
#include <memory>
#include <new>

namespace aytumbo
{

namespace
{
const char* const kUnreadable = "The file is not a sound file that can be read.";

SoundFile failure(const juce::String& why)
{
    SoundFile f;
    f.error = why;
    return f;
}

// Frames are read block by block into a small buffer and averaged into the result, so a file
// with many channels never needs channels x length floats at once.
constexpr int kReadBlock = 4096;

std::unique_ptr<SoundFileDecoder> openDecoder(SoundFileInput& input)
{
    const SoundFileStart start = soundFileStartOf(input);
    switch (start.container)
    {
    case SoundContainer::wav:
    case SoundContainer::aiff:
        return openSndfileDecoder(input);
    case SoundContainer::flac:
        return openFlacDecoder(input, start.flacMarker);
    case SoundContainer::none:
        break;
    }
    return nullptr;
}

// At most `cap` frames, cut at the end of what the file holds; the answer's fileLength as
// SoundFile.h says.
SoundFile readFrames(SoundFileDecoder& decoder, int64_t cap)
{
    const int64_t want = decoder.headerFrames >= 0 ? std::min(decoder.headerFrames, cap) : cap;
    if (want <= 0) return failure("The file is empty.");
    const auto channels = size_t(decoder.channels);

    SoundFile f;
    // Grown block by block: what a header claims is never allocated before the file shows it.
    f.samples.reserve(size_t(std::min<int64_t>(want, int64_t(kReadBlock) * 64)));
    std::vector<float> block(size_t(kReadBlock) * channels);
    bool reachedEnd = false;
    for (int64_t done = 0; done < want && !reachedEnd;)
    {
        const int count = int(std::min<int64_t>(kReadBlock, want - done));
        const int64_t got = decoder.read(block.data(), count);
        if (got < 0) return failure(kUnreadable);
        for (int64_t j = 0; j < got; ++j)
        {
            // Channel by channel, each divided by the count before it is added: two of the largest
            // floats of one sign have a finite mean.
            float sum = 0.0f;
            for (size_t c = 0; c < channels; ++c) sum += block[size_t(j) * channels + c] / float(channels);
            f.samples.push_back(finiteOrZero(sum));
        }
        done += got;
        reachedEnd = got < count;
    }
    if (f.samples.empty()) return failure("The file is empty.");
    f.ok = true;
    f.sampleRate = decoder.sampleRate;
    f.fileLength = reachedEnd ? int64_t(f.samples.size()) : decoder.headerFrames;
    return f;
}

SoundFile readDecoded(SoundFileDecoder& decoder, double maxSeconds)
{
    const double rate = decoder.sampleRate;
    if (decoder.headerFrames == 0) return failure("The file is empty.");
    // No channels gets the same answer: libsndfile and FLAC's 3-bit field never report none, so
    // this is only a guard.
    if (decoder.channels <= 0 || decoder.channels > kMaxSoundFileChannels)
        return failure("The file has too many channels.");
    if (!isPositiveFinite(rate) || rate > kMaxSoundFileRate)
        return failure("The file's sample rate is not supported.");
    // At most 768 kHz x the caller's seconds; the bound keeps a huge cap within int64.
    const double cap = std::min(rate * maxSeconds, 0x1p62);
    return readFrames(decoder, int64_t(cap));
}
} // namespace

SoundFile readSoundFile(const juce::File& file, double maxSeconds)
{
    if (!isPositiveFinite(maxSeconds)) return failure("Nothing to read.");
    if (!file.existsAsFile()) return failure("The file does not exist.");
    try
    {
        // A FIFO, a device or a socket is refused once opened, before anything is read from it,
        // with the same answer as a file of no format the instrument reads.
        SoundFileInput input(file);
        if (!input.isOpen()) return failure(kUnreadable);
        const std::unique_ptr<SoundFileDecoder> decoder = openDecoder(input);
        if (decoder == nullptr) return failure(kUnreadable);
        return readDecoded(*decoder, maxSeconds);
    }
    catch (const std::bad_alloc&)
    {
        return failure("There is not enough memory to read the file.");
    }
    catch (...)
    {
        return failure("The file could not be read.");
    }
}

} // namespace aytumbo
