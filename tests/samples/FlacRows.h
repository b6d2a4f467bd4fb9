#pragma once

// FLAC files put together frame by frame, each for one rule of the FLAC reader: a stream after an
// ID3v2 tag is read, a second STREAMINFO that says anything else refuses the file, a last
// metadata block that runs past the end refuses it, a frame that contradicts STREAMINFO after good
// ones refuses it whole, a stream libFLAC cannot parse is refused, and the reader reads only as
// far as the next frame can be (junk after a frame ends the stream).

#include "HostileRow.h"

#include <vector>

namespace soundfiles
{

// 0.5 s of the bell at 48 kHz, 16 bits in `channels` channels, in frames of 1,024 samples.
inline std::vector<int32_t> flacBellValues(int channels = 1)
{
    return bellValues(48000.0, 0.5, channels, 16);
}

inline FlacParts bellFlac(int channels = 1)
{
    return flacParts(integerPcm(flacBellValues(channels), 16, channels), 48000, 1024);
}

// The head of a stream split into "fLaC", the STREAMINFO body (34 bytes) and the blocks after it.
struct FlacHead
{
    Bytes marker, streamInfo, rest;
};

inline FlacHead splitHead(const Bytes& head)
{
    const uint8_t* b = head.data();
    return {Bytes().raw(b, 4), Bytes().raw(b + 8, 34), Bytes().raw(b + 42, head.size() - 42)};
}

// A metadata block's 4-byte header: its type, whether it is the last block, its length.
inline Bytes blockHeader(int type, bool last, uint32_t length)
{
    return Bytes().le(uint64_t(type | (last ? 0x80 : 0)), 1).be(length, 3);
}

// STREAMINFO's body with `value` in `bits` bits from bit `first` (0 the top bit of byte 0).
inline Bytes withField(const Bytes& info, int first, int bits, uint64_t value)
{
    std::vector<uint8_t> b(info.data(), info.data() + info.size());
    for (int k = 0; k < bits; ++k)
    {
        const int bit = first + k;
        const auto mask = uint8_t(0x80 >> (bit % 8));
        const bool set = ((value >> (bits - 1 - k)) & 1) != 0;
        b[size_t(bit / 8)] = uint8_t(set ? b[size_t(bit / 8)] | mask : b[size_t(bit / 8)] & ~mask);
    }
    return Bytes().raw(b.data(), b.size());
}

// STREAMINFO's fields, by their first bit.
constexpr int kRateField = 80, kTotalField = 108;

// FLAC's frame-header CRC-8 (x^8 + x^2 + x + 1, from 0).
inline uint8_t flacCrc8(const uint8_t* b, size_t count)
{
    uint8_t crc = 0;
    for (size_t i = 0; i < count; ++i)
    {
        crc ^= b[i];
        for (int k = 0; k < 8; ++k) crc = uint8_t((crc & 0x80) != 0 ? (crc << 1) ^ 0x07 : crc << 1);
    }
    return crc;
}

// A frame whose header sets its reserved bit, with the header's CRC made right again: libFLAC
// reads the header and finds a stream it cannot parse. The header of a frame numbered below 128,
// of a block size and rate FLAC codes in the header's first bytes, is 6 bytes long.
inline Bytes withReservedBit(const Bytes& frame)
{
    std::vector<uint8_t> b(frame.data(), frame.data() + frame.size());
    b[3] |= 0x01;
    b[5] = flacCrc8(b.data(), 5);
    return Bytes().raw(b.data(), b.size());
}

// An ID3v2.4 tag: a title frame and some padding, then a footer when `footer`.
inline Bytes id3Tag(bool footer)
{
    const auto synchsafe = [](Bytes& out, uint32_t v)
    {
        for (int k = 3; k >= 0; --k) out.le((v >> (7 * k)) & 0x7f, 1);
    };
    Bytes frame;
    frame.text("TIT2");
    synchsafe(frame, 8);
    frame.le(0, 2).le(3, 1).text("a title"); // no flags, UTF-8
    frame.zeros(100);                        // padding
    Bytes tag;
    tag.text("ID3").le(4, 1).le(0, 1).le(footer ? 0x10 : 0, 1);
    synchsafe(tag, uint32_t(frame.size()));
    tag.append(frame);
    if (footer)
    {
        tag.text("3DI").le(4, 1).le(0, 1).le(0x10, 1);
        synchsafe(tag, uint32_t(frame.size()));
    }
    return tag;
}

inline std::vector<HostileFile> flacRules()
{
    const FlacParts mono = bellFlac(1);
    const FlacParts stereo = bellFlac(2);
    const auto values = flacBellValues(1);
    const FlacHead head = splitHead(mono.head);
    // "fLaC", STREAMINFO, a second STREAMINFO of `second`, the other blocks and every frame.
    const auto twoStreamInfos = [&](const Bytes& second)
    {
        return Bytes()
            .append(head.marker)
            .append(blockHeader(0, false, 34))
            .append(head.streamInfo)
            .append(blockHeader(0, false, 34))
            .append(second)
            .append(head.rest)
            .append(mono.frameBytes());
    };
    const size_t twoFrames = 2 * 1024;
    std::vector<int32_t> firstTwo(values.begin(), values.begin() + long(twoFrames));
    return {
        readRow("FLAC after an ID3v2 tag", id3Tag(false).append(mono.join()), "id3.flac", 48000, values, 1,
                16),
        readRow("FLAC after an ID3v2 tag with its footer", id3Tag(true).append(mono.join()), "id3Footer.flac",
                48000, values, 1, 16),
        refusedRow("FLAC with a second STREAMINFO that differs only in length",
                   writeBytes("secondLength.flac", twoStreamInfos(withField(head.streamInfo, kTotalField, 36,
                                                                            values.size() + 1000)))),
        refusedRow(
            "FLAC with a second STREAMINFO that differs only in rate",
            writeBytes("secondRate.flac", twoStreamInfos(withField(head.streamInfo, kRateField, 20, 44100)))),
        refusedRow("FLAC whose last metadata block, a SEEKTABLE, claims 16 MB past its end",
                   writeBytes("lastBlockPastEnd.flac", Bytes()
                                                           .append(head.marker)
                                                           .append(blockHeader(0, false, 34))
                                                           .append(head.streamInfo)
                                                           .append(blockHeader(3, true, 0xFFFFFF))
                                                           .zeros(180))),
        refusedRow("FLAC of three good frames, then a fourth of two channels",
                   writeBytes("fourthFrameStereo.flac", mono.join(0, 3).append(stereo.frames[3]))),
        refusedRow(
            "FLAC whose first frame sets the header's reserved bit (a stream libFLAC cannot parse)",
            writeBytes("unparseable.flac",
                       mono.join(0, 0).append(withReservedBit(mono.frames[0])).append(mono.frameBytes(1)))),
        readRow("FLAC with 4 KiB of zeros between its second and third frames",
                mono.join(0, 2).zeros(4096).append(mono.frameBytes(2)), "shortJunk.flac", 48000, values, 1,
                16),
        readRow("FLAC with 128 KiB of zeros after its second frame: read as far as the zeros",
                mono.join(0, 2).zeros(128 << 10).append(mono.frameBytes(2)), "longJunk.flac", 48000, firstTwo,
                1, 16),
    };
}

} // namespace soundfiles
