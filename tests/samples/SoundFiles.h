#pragma once

// Sound files the lane-sample tests write for themselves into the test's private HOME: through
// JUCE's own writers, or byte by byte where a header must say what no writer would.

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace soundfiles
{

using Channels = std::vector<std::vector<float>>;

inline juce::File scratch(const juce::String& name)
{
    const auto dir = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile("sounds");
    dir.createDirectory();
    return dir.getChildFile(name);
}

enum class Kind
{
    wav,
    aiff,
    flac
};

inline const char* extensionOf(Kind kind)
{
    return kind == Kind::wav ? ".wav" : kind == Kind::aiff ? ".aiff" : ".flac";
}

// Writes the channels (all of one length) with JUCE's writer of that kind, 24-bit.
inline juce::File write(const juce::String& stem, Kind kind, double rate, const Channels& channels)
{
    const auto file = scratch(stem + extensionOf(kind));
    file.deleteFile();
    std::unique_ptr<juce::AudioFormat> format;
    if (kind == Kind::wav) format = std::make_unique<juce::WavAudioFormat>();
    if (kind == Kind::aiff) format = std::make_unique<juce::AiffAudioFormat>();
    if (kind == Kind::flac) format = std::make_unique<juce::FlacAudioFormat>();
    auto stream = std::make_unique<juce::FileOutputStream>(file);
    std::unique_ptr<juce::AudioFormatWriter> writer(
        format->createWriterFor(stream.get(), rate, unsigned(channels.size()), 24, {}, 0));
    if (writer == nullptr) return {};
    stream.release(); // the writer owns it now
    std::vector<const float*> pointers;
    for (const auto& c : channels) pointers.push_back(c.data());
    writer->writeFromFloatArrays(pointers.data(), int(pointers.size()), int(channels[0].size()));
    return file;
}

inline juce::File writeMono(const juce::String& stem, Kind kind, double rate, const std::vector<float>& x)
{
    return write(stem, kind, rate, Channels{x});
}

// A 16-bit PCM WAV written byte by byte: `frames` interleaved frames of `channels` values,
// with the data chunk claiming `claimedBytes` (the true size when 0).
inline juce::File writeRawWav(const juce::String& stem, int channels, uint32_t rate, const std::vector<int16_t>& frames,
                              uint32_t claimedBytes = 0)
{
    const auto file = scratch(stem + ".wav");
    file.deleteFile();
    juce::FileOutputStream out(file);
    const auto dataBytes = uint32_t(frames.size() * 2);
    out.write("RIFF", 4);
    out.writeInt(int(36 + dataBytes));
    out.write("WAVEfmt ", 8);
    out.writeInt(16);
    out.writeShort(1); // PCM
    out.writeShort(short(channels));
    out.writeInt(int(rate));
    out.writeInt(int(rate * uint32_t(channels) * 2));
    out.writeShort(short(channels * 2));
    out.writeShort(16);
    out.write("data", 4);
    out.writeInt(int(claimedBytes != 0 ? claimedBytes : dataBytes));
    for (int16_t v : frames) out.writeShort(v);
    return file;
}

// A 16-bit AIFF written byte by byte: `frames` interleaved frames of `channels` values; COMM
// claims `claimedFrames` and SSND `claimedBytes` of sample data (the true counts when 0).
inline juce::File writeRawAiff(const juce::String& stem, int channels, uint32_t rate,
                               const std::vector<int16_t>& frames, uint32_t claimedFrames = 0,
                               uint32_t claimedBytes = 0)
{
    const auto file = scratch(stem + ".aiff");
    file.deleteFile();
    juce::FileOutputStream out(file);
    const auto dataBytes = uint32_t(frames.size() * 2);
    out.write("FORM", 4);
    out.writeIntBigEndian(int(4 + 26 + 16 + dataBytes));
    out.write("AIFFCOMM", 8);
    out.writeIntBigEndian(18);
    out.writeShortBigEndian(short(channels));
    out.writeIntBigEndian(
        int(claimedFrames != 0 ? claimedFrames : uint32_t(frames.size()) / uint32_t(channels)));
    out.writeShortBigEndian(16);
    // The rate as an 80-bit extended float: exponent, then the 64-bit mantissa with its top bit set.
    int e = 0;
    while ((uint64_t(rate) >> (e + 1)) != 0) ++e;
    out.writeShortBigEndian(short(16383 + e));
    out.writeInt64BigEndian(juce::int64(uint64_t(rate) << (63 - e)));
    out.write("SSND", 4);
    out.writeIntBigEndian(int(8 + (claimedBytes != 0 ? claimedBytes : dataBytes)));
    out.writeIntBigEndian(0); // offset
    out.writeIntBigEndian(0); // block size
    for (int16_t v : frames) out.writeShortBigEndian(v);
    return file;
}

// Makes a FLAC file's STREAMINFO claim `total` frames (36 bits; no ID3 tag in front).
inline void claimFlacFrames(const juce::File& file, uint64_t total)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData(bytes);
    auto* b = static_cast<uint8_t*>(bytes.getData());
    b[21] = uint8_t((b[21] & 0xf0) | ((total >> 32) & 0x0f));
    for (int k = 0; k < 4; ++k) b[22 + k] = uint8_t(total >> (24 - 8 * k));
    file.replaceWithData(bytes.getData(), bytes.getSize());
}

// The first `bytes` bytes of a file, the rest cut away.
inline void truncate(const juce::File& file, size_t bytes)
{
    juce::MemoryBlock data;
    file.loadFileAsData(data);
    file.replaceWithData(data.getData(), std::min(bytes, data.getSize()));
}

// One Ogg Vorbis stream of the channels (all of one length) from JUCE's own writer, at its lowest
// quality: a file by itself, or one link of a chain.
inline juce::MemoryBlock oggStream(double rate, const Channels& channels)
{
    juce::MemoryBlock bytes;
    juce::OggVorbisAudioFormat ogg;
    auto stream = std::make_unique<juce::MemoryOutputStream>(bytes, false);
    std::unique_ptr<juce::AudioFormatWriter> writer(
        ogg.createWriterFor(stream.get(), rate, unsigned(channels.size()), 16, {}, 0));
    if (writer == nullptr) return {};
    stream.release(); // the writer owns it now; the stream is complete once the writer is gone
    std::vector<const float*> pointers;
    for (const auto& c : channels) pointers.push_back(c.data());
    writer->writeFromFloatArrays(pointers.data(), int(pointers.size()), int(channels[0].size()));
    writer.reset();
    return bytes;
}

// The streams' bytes one after another in one file (`name` with its extension): a chained Ogg, as
// stream captures write them. Each stream has a serial number of its own (JUCE's writer draws one
// at random), so a reader sees a new link at every join.
inline juce::File writeChain(const juce::String& name, const std::vector<juce::MemoryBlock>& links)
{
    const auto file = scratch(name);
    file.deleteFile();
    juce::FileOutputStream out(file);
    for (const auto& link : links) out.write(link.getData(), link.getSize());
    return file;
}

struct NamedFile
{
    const char* what;
    juce::File file;
};

// Ogg Vorbis files, none of which the instrument reads, each link holding `mono` at 48 kHz in every
// channel: one stream named .wav and named .ogg, and the chains whose second link has fewer
// channels than the first (stereo then mono, 8 channels then mono) named .wav.
inline std::vector<NamedFile> oggFiles(const std::vector<float>& mono)
{
    const auto stream = [&mono](size_t channels) { return oggStream(48000.0, Channels(channels, mono)); };
    return {
        {"one Ogg stream named .wav", writeChain("ogg.wav", {stream(2)})},
        {"one Ogg stream named .ogg", writeChain("ogg.ogg", {stream(2)})},
        {"stereo then mono, chained, named .wav", writeChain("stereoThenMono.wav", {stream(2), stream(1)})},
        {"8 channels then mono, chained, named .wav",
         writeChain("eightThenMono.wav", {stream(8), stream(1)})},
    };
}

// A mono recording: `silence` samples of zeros, then a decaying 440 Hz tone of peak `peak`.
inline std::vector<float> hitAfterSilence(double rate, size_t silence, double seconds, float peak)
{
    std::vector<float> x(silence + size_t(rate * seconds), 0.0f);
    for (size_t i = silence; i < x.size(); ++i)
    {
        const double t = double(i - silence) / rate;
        x[i] = float(peak * std::exp(-3.0 * t) * std::cos(2.0 * M_PI * 440.0 * t));
    }
    return x;
}

} // namespace soundfiles
