#pragma once

// Sound files the lane-sample tests write for themselves into the test's private HOME: WAV and
// AIFF through JUCE's own writers, FLAC and Ogg FLAC through libFLAC, Ogg Vorbis through
// libsndfile, or byte by byte (SoundBytes.h) where a header must say what no writer would.

#include "SoundBytes.h"

#include <FLAC/stream_encoder.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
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

// Writes a file of these bytes (`name` with its extension).
inline juce::File writeBytes(const juce::String& name, const Bytes& bytes)
{
    const auto file = scratch(name);
    return saveBytes(file, bytes) ? file : juce::File();
}

enum class FlacWrap
{
    native, // a FLAC stream: "fLaC", STREAMINFO, frames
    ogg     // the same frames in Ogg pages (one stream)
};

using FlacEncoder = std::unique_ptr<FLAC__StreamEncoder, decltype(&FLAC__stream_encoder_delete)>;

// libFLAC's encoder set for the integer samples at their own bits (12 to 32), at its default
// compression (level 5: blocks of 4096 frames, or `blockSize` when not 0), STREAMINFO holding the
// length; null when libFLAC refuses the settings.
inline FlacEncoder flacEncoder(const Pcm& pcm, uint32_t rate, uint32_t blockSize)
{
    FlacEncoder e(FLAC__stream_encoder_new(), &FLAC__stream_encoder_delete);
    if (e == nullptr || pcm.real || pcm.channels <= 0)
        return FlacEncoder(nullptr, &FLAC__stream_encoder_delete);
    const bool set = FLAC__stream_encoder_set_channels(e.get(), unsigned(pcm.channels)) &&
                     FLAC__stream_encoder_set_bits_per_sample(e.get(), unsigned(pcm.bits)) &&
                     FLAC__stream_encoder_set_sample_rate(e.get(), rate) &&
                     FLAC__stream_encoder_set_compression_level(e.get(), 5) &&
                     // 32-bit samples lie outside FLAC's streamable subset
                     FLAC__stream_encoder_set_streamable_subset(e.get(), pcm.bits <= 24) &&
                     FLAC__stream_encoder_set_total_samples_estimate(e.get(), pcm.frames()) &&
                     FLAC__stream_encoder_set_ogg_serial_number(e.get(), 1) && // the file holds one stream
                     (blockSize == 0 || FLAC__stream_encoder_set_blocksize(e.get(), blockSize));
    return set ? std::move(e) : FlacEncoder(nullptr, &FLAC__stream_encoder_delete);
}

// FLAC of the integer samples (flacEncoder) written to `file`; its metadata is STREAMINFO, then
// the encoder's VORBIS_COMMENT (its vendor string alone).
inline bool encodeFlac(const juce::File& file, const Pcm& pcm, uint32_t rate,
                       FlacWrap wrap = FlacWrap::native, uint32_t blockSize = 0)
{
    const FlacEncoder e = flacEncoder(pcm, rate, blockSize);
    if (e == nullptr) return false;
    const std::string path = file.getFullPathName().toStdString();
    const auto status = wrap == FlacWrap::native
                            ? FLAC__stream_encoder_init_file(e.get(), path.c_str(), nullptr, nullptr)
                            : FLAC__stream_encoder_init_ogg_file(e.get(), path.c_str(), nullptr, nullptr);
    if (status != FLAC__STREAM_ENCODER_INIT_STATUS_OK) return false;
    const bool encoded =
        FLAC__stream_encoder_process_interleaved(e.get(), pcm.ints.data(), unsigned(pcm.frames()));
    return FLAC__stream_encoder_finish(e.get()) && encoded;
}

// A native FLAC stream as libFLAC's encoder hands it over: "fLaC" and the metadata (STREAMINFO,
// which states the length but no frame sizes, then VORBIS_COMMENT), and each frame on its own, so
// that a test can put a stream together frame by frame.
struct FlacParts
{
    Bytes head;
    std::vector<Bytes> frames;

    // The frames from `first` to before `last`.
    Bytes frameBytes(size_t first = 0, size_t last = size_t(-1)) const
    {
        Bytes b;
        for (size_t i = first; i < std::min(last, frames.size()); ++i) b.append(frames[i]);
        return b;
    }
    // The head and then those frames: a stream, or its start.
    Bytes join(size_t first = 0, size_t last = size_t(-1)) const
    {
        return Bytes().append(head).append(frameBytes(first, last));
    }
};

inline FlacParts flacParts(const Pcm& pcm, uint32_t rate, uint32_t blockSize)
{
    FlacParts parts;
    const FlacEncoder e = flacEncoder(pcm, rate, blockSize);
    const auto take = [](const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t bytes,
                         uint32_t samples, uint32_t, void* client)
    {
        auto& p = *static_cast<FlacParts*>(client);
        // libFLAC hands over each frame in one call, and metadata with no samples.
        if (samples > 0) p.frames.emplace_back();
        (samples > 0 ? p.frames.back() : p.head).raw(buffer, bytes);
        return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
    };
    if (e == nullptr || FLAC__stream_encoder_init_stream(e.get(), take, nullptr, nullptr, nullptr, &parts) !=
                            FLAC__STREAM_ENCODER_INIT_STATUS_OK)
        return {};
    const bool encoded =
        FLAC__stream_encoder_process_interleaved(e.get(), pcm.ints.data(), unsigned(pcm.frames()));
    return FLAC__stream_encoder_finish(e.get()) && encoded ? parts : FlacParts{};
}

// A FLAC file (stem + ".flac") of the integer samples at their own bits.
inline juce::File writeFlac(const juce::String& stem, const Pcm& pcm, uint32_t rate, uint32_t blockSize = 0)
{
    const auto file = scratch(stem + ".flac");
    return encodeFlac(file, pcm, rate, FlacWrap::native, blockSize) ? file : juce::File();
}

// An Ogg FLAC file (`name` with its extension) of the integer samples at their own bits.
inline juce::File writeOggFlac(const juce::String& name, const Pcm& pcm, uint32_t rate)
{
    const auto file = scratch(name);
    return encodeFlac(file, pcm, rate, FlacWrap::ogg) ? file : juce::File();
}

// The channels (all of one length) as interleaved 24-bit integers: each float rounded to the
// nearest step of 2^-23 and clipped to full scale.
inline Pcm pcm24(const Channels& channels)
{
    Pcm pcm;
    pcm.channels = int(channels.size());
    pcm.bits = 24;
    for (size_t i = 0; i < channels[0].size(); ++i)
        for (const auto& c : channels)
            pcm.ints.push_back(
                int32_t(std::clamp(std::lround(double(c[i]) * 8388608.0), -8388608L, 8388607L)));
    return pcm;
}

// Writes the channels (all of one length) as 24-bit samples: WAV and AIFF with JUCE's writers,
// FLAC with libFLAC (pcm24).
inline juce::File write(const juce::String& stem, Kind kind, double rate, const Channels& channels)
{
    const auto file = scratch(stem + extensionOf(kind));
    file.deleteFile();
    if (kind == Kind::flac) return encodeFlac(file, pcm24(channels), uint32_t(rate)) ? file : juce::File();
    std::unique_ptr<juce::AudioFormat> format;
    if (kind == Kind::wav) format = std::make_unique<juce::WavAudioFormat>();
    if (kind == Kind::aiff) format = std::make_unique<juce::AiffAudioFormat>();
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

// 16-bit samples, `channels` to a frame.
inline Pcm pcm16(int channels, const std::vector<int16_t>& frames)
{
    Pcm pcm;
    pcm.channels = channels;
    pcm.ints.assign(frames.begin(), frames.end());
    return pcm;
}

// A 16-bit PCM WAV written byte by byte: `frames` interleaved frames of `channels` values,
// with the data chunk claiming `claimedBytes` (the true size when 0).
inline juce::File writeRawWav(const juce::String& stem, int channels, uint32_t rate,
                              const std::vector<int16_t>& frames, uint32_t claimedBytes = 0)
{
    return writeBytes(stem + ".wav", wavFile(pcm16(channels, frames), rate, WavHeader::plain, {},
                                             claimedBytes != 0 ? int64_t(claimedBytes) : -1));
}

// A 16-bit AIFF written byte by byte: `frames` interleaved frames of `channels` values; COMM
// claims `claimedFrames` and SSND `claimedBytes` of sample data (the true counts when 0).
inline juce::File writeRawAiff(const juce::String& stem, int channels, uint32_t rate,
                               const std::vector<int16_t>& frames, uint32_t claimedFrames = 0,
                               uint32_t claimedBytes = 0)
{
    return writeBytes(stem + ".aiff", aiffFile(pcm16(channels, frames), rate, AiffCoding::aiff,
                                               claimedFrames != 0 ? int64_t(claimedFrames) : -1,
                                               claimedBytes != 0 ? int64_t(claimedBytes) : -1));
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

namespace detail
{
// A file in memory that libsndfile writes through its virtual I/O: `at` is the position.
struct MemoryFile
{
    juce::MemoryBlock& bytes;
    sf_count_t at = 0;
};

inline MemoryFile& memoryFile(void* user)
{
    return *static_cast<MemoryFile*>(user);
}

inline SF_VIRTUAL_IO memoryIo()
{
    SF_VIRTUAL_IO io{};
    io.get_filelen = [](void* user) { return sf_count_t(memoryFile(user).bytes.getSize()); };
    io.seek = [](sf_count_t offset, int whence, void* user)
    {
        auto& m = memoryFile(user);
        const sf_count_t base = whence == SEEK_CUR   ? m.at
                                : whence == SEEK_END ? sf_count_t(m.bytes.getSize())
                                                     : 0;
        return m.at = std::max<sf_count_t>(0, base + offset);
    };
    io.read = [](void* dest, sf_count_t count, void* user)
    {
        auto& m = memoryFile(user);
        const sf_count_t n = std::clamp<sf_count_t>(sf_count_t(m.bytes.getSize()) - m.at, 0, count);
        if (n > 0) std::memcpy(dest, static_cast<const char*>(m.bytes.getData()) + m.at, size_t(n));
        m.at += n;
        return n;
    };
    io.write = [](const void* source, sf_count_t count, void* user)
    {
        auto& m = memoryFile(user);
        if (count <= 0) return sf_count_t(0);
        if (size_t(m.at + count) > m.bytes.getSize()) m.bytes.setSize(size_t(m.at + count), true);
        std::memcpy(static_cast<char*>(m.bytes.getData()) + m.at, source, size_t(count));
        m.at += count;
        return count;
    };
    io.tell = [](void* user) { return memoryFile(user).at; };
    return io;
}
} // namespace detail

// The channels (all of one length) written by libsndfile in `format` (major and sub-format), into
// memory; a Vorbis stream at its lowest quality. Empty when libsndfile refuses.
inline juce::MemoryBlock sndfileBytes(int format, double rate, const Channels& channels)
{
    juce::MemoryBlock bytes;
    detail::MemoryFile memory{bytes};
    SF_VIRTUAL_IO io = detail::memoryIo();
    SF_INFO info{};
    info.samplerate = int(rate);
    info.channels = int(channels.size());
    info.format = format;
    SNDFILE* sound = sf_open_virtual(&io, SFM_WRITE, &info, &memory);
    if (sound == nullptr) return {};
    double lowest = 0.0;
    if ((format & SF_FORMAT_SUBMASK) == SF_FORMAT_VORBIS)
        sf_command(sound, SFC_SET_VBR_ENCODING_QUALITY, &lowest, sizeof lowest);
    std::vector<float> frames;
    for (size_t i = 0; i < channels[0].size(); ++i)
        for (const auto& c : channels) frames.push_back(c[i]);
    const auto count = sf_count_t(channels[0].size());
    const bool written = sf_writef_float(sound, frames.data(), count) == count;
    return sf_close(sound) == 0 && written ? bytes : juce::MemoryBlock();
}

// One Ogg Vorbis stream of the channels (all of one length) from libsndfile: a file by itself, or
// one link of a chain. Empty when libsndfile refuses.
inline juce::MemoryBlock oggStream(double rate, const Channels& channels)
{
    return sndfileBytes(SF_FORMAT_OGG | SF_FORMAT_VORBIS, rate, channels);
}

// The serial number in an Ogg stream's first page (bytes 14 to 17, little-endian); 0 when the
// bytes are no Ogg page.
inline uint32_t oggSerial(const juce::MemoryBlock& stream)
{
    const auto* b = static_cast<const uint8_t*>(stream.getData());
    if (stream.getSize() < 27 || std::memcmp(b, "OggS", 4) != 0) return 0;
    return uint32_t(b[14]) | uint32_t(b[15]) << 8 | uint32_t(b[16]) << 16 | uint32_t(b[17]) << 24;
}

// The streams' bytes one after another in one file (`name` with its extension): a chained Ogg, as
// stream captures write them. A reader sees a new link at every join only where the serial number
// changes: libsndfile draws a new one for each stream it writes, and a chain whose links would
// share one is not written (an empty File).
inline juce::File writeChain(const juce::String& name, const std::vector<juce::MemoryBlock>& links)
{
    std::set<uint32_t> serials;
    for (const auto& link : links)
        if (!serials.insert(oggSerial(link)).second) return {};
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
