#pragma once

// One row of the hostile sound-file table (HostileSoundFiles.h): a small damaged or unusual file
// and what the instrument's reader must make of it, with the builders the rows share.

#include "SoundFiles.h"
#include "yours/YoursFixture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace soundfiles
{

const char* const kUnreadable = "The file is not a sound file that can be read.";

enum class Outcome
{
    refused, // readSoundFile fails with `error`; no loader takes the file
    read     // readSoundFile gives exactly `samples` at `rate`
};

struct HostileFile
{
    std::string what;
    juce::File file;
    Outcome outcome;
    const char* error = kUnreadable;
    double rate = 0.0;
    std::vector<float> samples; // every frame the file holds, its channels averaged as the reader does
    // Refused by the chunk walk, before libsndfile sees the file (a WAV or AIFF that may hold
    // samples of an encoding the instrument does not read).
    bool byChunks = false;
};

// The bell of the METAL tests (a tone every loader takes) at `rate` for `seconds`, in `channels`
// equal channels but the last, which is inverted and halved, as integers of `bits`: interleaved.
inline std::vector<int32_t> bellValues(double rate, double seconds, int channels, int bits)
{
    const double full = std::ldexp(1.0, bits - 1);
    std::vector<int32_t> values;
    for (float x : yourstest::bell(rate, seconds))
        for (int c = 0; c < channels; ++c)
        {
            const double y = c == channels - 1 && channels > 1 ? -0.5 * x : x;
            values.push_back(int32_t(std::clamp(std::lround(y * full), long(-full), long(full) - 1)));
        }
    return values;
}

// RIFF and IFF chunks, little- and big-endian.
inline Bytes riffChunk(const char* id, const Bytes& body, int64_t claimed = -1)
{
    return chunk(id, body, Order::little, claimed);
}

inline Bytes iffChunk(const char* id, const Bytes& body, int64_t claimed = -1)
{
    return chunk(id, body, Order::big, claimed);
}

// A WAV fmt chunk's body: every field as given, none derived.
inline Bytes fmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint32_t bytesPerSecond,
                     uint16_t blockAlign, uint16_t bits)
{
    return Bytes().le(tag, 2).le(channels, 2).le(rate, 4).le(bytesPerSecond, 4).le(blockAlign, 2).le(bits, 2);
}

// A native FLAC stream's metadata block (no ID3 tag in front): where its 4-byte header starts,
// its type (0 STREAMINFO, 1 PADDING, 4 VORBIS_COMMENT, ...) and the size of its body.
struct FlacBlock
{
    size_t header = 0;
    int type = 0;
    size_t size = 0;
};

inline std::vector<FlacBlock> flacBlocks(const juce::MemoryBlock& bytes)
{
    std::vector<FlacBlock> blocks;
    const auto* b = static_cast<const uint8_t*>(bytes.getData());
    size_t at = 4; // after "fLaC"
    bool last = false;
    while (!last && at + 4 <= bytes.getSize())
    {
        last = (b[at] & 0x80) != 0;
        const FlacBlock block{at, b[at] & 0x7f, size_t(b[at + 1]) << 16 | size_t(b[at + 2]) << 8 | b[at + 3]};
        blocks.push_back(block);
        at += 4 + block.size;
    }
    return blocks;
}

// A plain 16-bit mono WAV of `values` at `rate` whose data chunk stands before `after` (chunks
// that follow it) and after `before`.
inline Bytes wav16(uint32_t rate, const std::vector<int32_t>& values, const std::vector<Bytes>& before,
                   const std::vector<Bytes>& after)
{
    std::vector<Bytes> chunks{riffChunk("fmt ", wavFormat(integerPcm(values, 16), rate, WavHeader::plain))};
    chunks.insert(chunks.end(), before.begin(), before.end());
    chunks.push_back(riffChunk("data", sampleBytes(integerPcm(values, 16), Order::little)));
    chunks.insert(chunks.end(), after.begin(), after.end());
    return riffWave(chunks);
}

inline HostileFile readRow(std::string what, const Bytes& bytes, const juce::String& name, uint32_t rate,
                           const std::vector<int32_t>& values, int channels, int bits)
{
    return {std::move(what), writeBytes(name, bytes),
            Outcome::read,   kUnreadable,
            double(rate),    expectedMono(integerPcm(values, bits, channels))};
}

inline HostileFile refusedRow(std::string what, const juce::File& file)
{
    return {std::move(what), file, Outcome::refused, kUnreadable, 0.0, {}};
}

// A row refused by the chunk walk. A file the test could not make is named but never written, and
// fails the table's first check.
inline HostileFile walkRefuses(std::string what, const juce::String& name, const Bytes& bytes)
{
    HostileFile row = refusedRow(std::move(what), bytes.size() > 0 ? writeBytes(name, bytes) : juce::File());
    row.byChunks = true;
    return row;
}

} // namespace soundfiles
