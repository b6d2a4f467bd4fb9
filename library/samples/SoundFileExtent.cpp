/*
 * Measures how many frames a sound file really holds, whatever its header claims. pcmFramesHeld
 * walks a WAV's or AIFF's chunks from byte 12 to its sample chunk and clips that chunk to the
 * file's real length. flacStreamStart finds the FLAC marker past any ID3v2 tag. flacFramesHeld
 * hands that position to JUCE's FLAC reader over a stream that zeroes the header's total, so the
 * length does not come from the header. The small helpers read and compare fixed-size fields at
 * absolute positions.
 */
#include "library/samples/SoundFileExtent.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>

namespace aytumbo
{

namespace
{
// False when the seek fails or fewer than `bytes` arrive, so a field cut off by the end of the
// file is never taken half-read.
bool readBytes(juce::InputStream& in, juce::int64 at, void* dest, int bytes)
{
    return in.setPosition(at) && in.read(dest, bytes) == bytes;
}

uint32_t littleEndian32(const uint8_t* b)
{
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

uint32_t bigEndian32(const uint8_t* b)
{
    return uint32_t(b[3]) | uint32_t(b[2]) << 8 | uint32_t(b[1]) << 16 | uint32_t(b[0]) << 24;
}

bool sameId(const uint8_t* b, const char* id)
{
    return std::equal(b, b + 4, reinterpret_cast<const uint8_t*>(id));
}

// A FLAC file whose STREAMINFO total sample count reads 0 ("unknown"): the four low bits of the
// byte 21 after the marker and the four bytes after it.
class FlacWithoutTotal : public ForwardingFileInput
{
public:
    FlacWithoutTotal(const juce::File& file, juce::int64 marker)
        : ForwardingFileInput(file), first(marker + 21)
    {
    }

    int read(void* dest, int bytes) override
    {
        const juce::int64 at = in.getPosition();
        const int got = in.read(dest, bytes);
        auto* b = static_cast<uint8_t*>(dest);
        // Only the bytes of this read that fall in [first, first + 5) are touched, so a read that
        // straddles the field works too: a 64-byte read at 0 with the marker at 0 covers 21 to 25,
        // byte 21 keeps its high four bits, and 22 to 25 become 0.
        for (juce::int64 i = std::max(at, first); i < std::min(at + got, first + 5); ++i)
            b[i - at] = i == first ? uint8_t(b[i - at] & 0xf0) : uint8_t(0);
        return got;
    }

private:
    juce::int64 first;
};
} // namespace

juce::int64 pcmFramesHeld(juce::InputStream& in, juce::int64 bytesPerFrame)
{
    // A zero or negative frame size would divide by zero or turn the count negative below.
    if (bytesPerFrame <= 0) return -1;
    const juce::int64 total = in.getTotalLength();
    uint8_t head[12] = {};
    if (total < 12 || !readBytes(in, 0, head, 12)) return -1;

    const bool riff = (sameId(head, "RIFF") || sameId(head, "RF64")) && sameId(head + 8, "WAVE");
    const bool aiff = sameId(head, "FORM") && (sameId(head + 8, "AIFF") || sameId(head + 8, "AIFC"));
    if (!riff && !aiff) return -1;

    // RF64 gives the data size in its ds64 chunk, the data chunk's own size reading 0xFFFFFFFF.
    juce::int64 ds64DataSize = -1;
    juce::int64 at = 12;
    // Each chunk starts with an 8-byte header: a 4-byte id, then a 32-bit size, little-endian in
    // RIFF and big-endian in AIFF. The loop stops once no full header fits.
    while (at + 8 <= total)
    {
        uint8_t chunk[8] = {};
        if (!readBytes(in, at, chunk, 8)) return -1;
        const juce::int64 size = riff ? littleEndian32(chunk + 4) : bigEndian32(chunk + 4);
        uint8_t ds64[16] = {}; // the RIFF size, then the data size, 64 bits each
        // ds64's data size is a 64-bit little-endian value at bytes 8 to 15 of its body, put
        // together here from its low word (8) and high word (12). It only counts when ds64 comes
        // before the data chunk.
        if (riff && sameId(chunk, "ds64") && readBytes(in, at + 8, ds64, 16))
            ds64DataSize = juce::int64(uint64_t(littleEndian32(ds64 + 12)) << 32 | littleEndian32(ds64 + 8));
        if (riff && sameId(chunk, "data"))
        {
            const juce::int64 start = at + 8;
            juce::int64 bytes = size;
            if (size == 0xffffffffLL && ds64DataSize >= 0) bytes = ds64DataSize;
            // Example: a data chunk at 36 that claims 1,000,000 bytes in a 1,044-byte file gives
            // min(1,000,000, 1,044 - 44) = 1,000 bytes, which is 250 frames at 4 bytes a frame.
            return std::max<juce::int64>(0, std::min(bytes, total - start)) / bytesPerFrame;
        }
        if (aiff && sameId(chunk, "SSND"))
        {
            uint8_t offset[4] = {};
            // An SSND whose offset field is cut off holds no samples: 0, not -1.
            if (!readBytes(in, at + 8, offset, 4)) return 0;
            // SSND's body starts with a 4-byte offset and a 4-byte block size, so samples begin 16
            // bytes past the chunk plus the offset, and the chunk's size includes those 8 bytes.
            const juce::int64 start = at + 16 + bigEndian32(offset);
            const juce::int64 bytes = size - 8 - bigEndian32(offset);
            return std::max<juce::int64>(0, std::min(bytes, total - start)) / bytesPerFrame;
        }
        // Chunks are padded to an even length, so an odd size skips one more byte.
        at += 8 + size + (size & 1);
    }
    return -1;
}

juce::int64 flacStreamStart(juce::InputStream& in)
{
    uint8_t head[10] = {};
    if (!readBytes(in, 0, head, 10)) return -1;
    juce::int64 at = 0;
    if (head[0] == 'I' && head[1] == 'D' && head[2] == '3')
    {
        // A synchsafe size (7 bits a byte) after the ten header bytes, and a footer when flagged.
        const juce::int64 size = juce::int64(head[6] & 0x7f) << 21 | juce::int64(head[7] & 0x7f) << 14 |
                                 juce::int64(head[8] & 0x7f) << 7 | juce::int64(head[9] & 0x7f);
        // Example: size bytes 00 00 02 01 give 2 << 7 | 1 = 257, so the marker is looked for at 10
        // + 257 = 267, or at 277 when bit 4 of byte 5 flags a footer.
        at = 10 + size + ((head[5] & 0x10) != 0 ? 10 : 0);
    }
    uint8_t marker[4] = {};
    return readBytes(in, at, marker, 4) && sameId(marker, "fLaC") ? at : -1;
}

juce::int64 flacFramesHeld(const juce::File& file, juce::int64 marker)
{
    if (marker < 0) return -1;
    auto stream = std::make_unique<FlacWithoutTotal>(file, marker);
    if (!stream->openedOk()) return -1;
    juce::FlacAudioFormat flac;
    // release() hands the stream to the reader: with true, JUCE deletes it even when it refuses to
    // open it.
    std::unique_ptr<juce::AudioFormatReader> reader(flac.createReaderFor(stream.release(), true));
    return reader != nullptr ? reader->lengthInSamples : -1;
}

} // namespace aytumbo
