#include "library/samples/SoundFile.h"

#include "engine/dsp/Finite.h"
#include "library/files/RegularFile.h"
#include "library/samples/SoundFileExtent.h"
#include "library/samples/SoundFileFormats.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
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

// The channels are read block by block into a small buffer and averaged into the result, so
// a file with many channels never needs channels x length floats at once.
constexpr int kReadBlock = 4096;

// The frames the file holds, whatever its header claims: WAV and AIFF from the bytes of their data
// chunk the file has, FLAC by decoding to the end of the stream once the reader has read the whole
// file (a file longer than what is read is never counted). -1 while not known.
class FramesHeld
{
public:
    FramesHeld(const juce::File& f, const WatchedFileInput& watched, const juce::AudioFormatReader& reader)
        : file(f), input(watched)
    {
        juce::FileInputStream in(file);
        if (!in.openedOk()) return;
        flacMarker = flacStreamStart(in);
        if (flacMarker < 0)
            known =
                pcmFramesHeld(in, juce::int64(reader.numChannels) * juce::int64(reader.bitsPerSample) / 8);
    }

    juce::int64 get()
    {
        if (flacMarker >= 0 && input.reachedEnd())
        {
            known = flacFramesHeld(file, flacMarker);
            flacMarker = -1; // counted once
        }
        return known;
    }

private:
    const juce::File& file;
    const WatchedFileInput& input;
    juce::int64 flacMarker = -1; // a FLAC stream not counted yet: where its marker stands
    juce::int64 known = -1;
};

SoundFile readWith(juce::AudioFormatReader& reader, double maxSeconds, FramesHeld& held)
{
    const double rate = reader.sampleRate;
    const auto channels = int(reader.numChannels);
    if (reader.lengthInSamples <= 0) return failure("The file is empty.");
    if (channels <= 0 || channels > kMaxSoundFileChannels) return failure("The file has too many channels.");
    if (!isPositiveFinite(rate) || rate > kMaxSoundFileRate)
        return failure("The file's sample rate is not supported.");

    const auto cap = juce::int64(rate * maxSeconds);
    juce::int64 n = std::min(reader.lengthInSamples, cap);
    const auto bound = [&n, &held]
    {
        const juce::int64 frames = held.get();
        if (frames >= 0) n = std::min(n, frames);
    };
    bound();
    if (n <= 0) return failure("The file is empty.");

    SoundFile f;
    // Grown block by block: what a header claims is never allocated before the file shows it.
    f.samples.reserve(size_t(std::min<juce::int64>(n, juce::int64(kReadBlock) * 64)));
    juce::AudioBuffer<float> block(channels, kReadBlock);
    for (juce::int64 start = 0; start < n; start += kReadBlock)
    {
        const int count = int(std::min<juce::int64>(kReadBlock, n - start));
        if (!reader.read(block.getArrayOfWritePointers(), channels, start, count))
            return failure("The file could not be read.");
        bound(); // a FLAC reader may have come to the end of the file: what lies past it is not kept
        for (int j = 0; j < count && start + j < n; ++j)
        {
            float sum = 0.0f;
            for (int c = 0; c < channels; ++c) sum += block.getSample(c, j) / float(channels);
            f.samples.push_back(finiteOrZero(sum));
        }
    }
    if (f.samples.empty()) return failure("The file is empty.");
    f.ok = true;
    f.sampleRate = rate;
    const juce::int64 frames = held.get();
    f.fileLength = frames >= 0 ? std::min(reader.lengthInSamples, frames) : reader.lengthInSamples;
    return f;
}
} // namespace

SoundFile readSoundFile(const juce::File& file, double maxSeconds)
{
    if (!isPositiveFinite(maxSeconds)) return failure("Nothing to read.");
    if (!file.existsAsFile()) return failure("The file does not exist.");
    // A FIFO, a device or a socket is refused before it is opened (opening a FIFO waits for a
    // writer), with the same answer as a file no format can read.
    if (!isRegularFile(file)) return failure(kUnreadable);
    try
    {
        juce::AudioFormatManager formats;
        registerSoundFileFormats(formats); // the content decides which of them reads the file
        auto input = std::make_unique<WatchedFileInput>(file);
        if (!input->openedOk()) return failure(kUnreadable);
        const WatchedFileInput& watched = *input;
        std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(std::move(input)));
        if (reader == nullptr) return failure(kUnreadable);
        FramesHeld held(file, watched, *reader);
        return readWith(*reader, maxSeconds, held);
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
