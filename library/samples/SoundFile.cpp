#include "library/samples/SoundFile.h"

#include "engine/dsp/Finite.h"
#include "library/files/RegularFile.h"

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

SoundFile readWith(juce::AudioFormatReader& reader, double maxSeconds)
{
    const double rate = reader.sampleRate;
    const auto channels = int(reader.numChannels);
    if (reader.lengthInSamples <= 0) return failure("The file is empty.");
    if (channels <= 0 || channels > kMaxSoundFileChannels) return failure("The file has too many channels.");
    if (!isPositiveFinite(rate) || rate > kMaxSoundFileRate)
        return failure("The file's sample rate is not supported.");

    const auto cap = juce::int64(rate * maxSeconds);
    const juce::int64 n = std::min(reader.lengthInSamples, cap);
    if (n <= 0) return failure("The file is empty.");

    SoundFile f;
    f.samples.resize(size_t(n));
    juce::AudioBuffer<float> block(channels, kReadBlock);
    for (juce::int64 start = 0; start < n; start += kReadBlock)
    {
        const int count = int(std::min<juce::int64>(kReadBlock, n - start));
        if (!reader.read(block.getArrayOfWritePointers(), channels, start, count))
            return failure("The file could not be read.");
        for (int j = 0; j < count; ++j)
        {
            float sum = 0.0f;
            for (int c = 0; c < channels; ++c) sum += block.getSample(c, j) / float(channels);
            f.samples[size_t(start + j)] = finiteOrZero(sum);
        }
    }
    f.ok = true;
    f.sampleRate = rate;
    f.fileLength = reader.lengthInSamples;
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
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file));
        if (reader == nullptr) return failure(kUnreadable);
        return readWith(*reader, maxSeconds);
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
