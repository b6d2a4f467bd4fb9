#pragma once

// Small damaged or unusual sound files, each built to lead a WAV, AIFF or FLAC reader astray in
// one way (a crash, a loop that never ends, memory without bound, or wrong samples), with what
// the instrument's reader must make of it: refuse it, or read exactly the frames it holds.

#include "ChunkWalkRows.h"
#include "FlacRows.h"
#include "HostileRow.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace soundfiles
{

// Ogg Vorbis streams in a WAV's data chunk, its fmt chunk naming one of the six Ogg Vorbis format
// tags; and a chain of a stereo then a mono stream in one.
inline std::vector<HostileFile> oggInsideWav()
{
    const auto tone = yourstest::bell(48000.0, 0.5);
    const auto stereo = oggStream(48000.0, Channels(2, tone));
    // A chain whose first link ends within the frames a reader takes from the data chunk's bytes.
    const auto shortStereo =
        oggStream(48000.0, Channels(2, std::vector<float>(tone.begin(), tone.begin() + 960)));
    const auto mono = oggStream(48000.0, Channels(1, tone));
    const auto wavOf = [](uint16_t tag, const std::vector<juce::MemoryBlock>& links)
    {
        Bytes data;
        for (const auto& link : links) data.raw(link.getData(), link.getSize());
        return riffWave(
            {riffChunk("fmt ", fmtBody(tag, 2, 48000, 48000 * 4, 4, 16)), riffChunk("data", data)});
    };
    std::vector<HostileFile> rows;
    for (uint16_t tag : {0x674f, 0x6750, 0x6751, 0x676f, 0x6770, 0x6771})
    {
        const auto hex = juce::String::toHexString(tag);
        rows.push_back(walkRefuses("Ogg Vorbis in a WAV, format tag 0x" + hex.toStdString(),
                                   "oggInWav" + hex + ".wav", wavOf(tag, {stereo})));
    }
    rows.push_back(walkRefuses("a stereo then a mono Ogg Vorbis stream chained in a WAV", "oggChainInWav.wav",
                               wavOf(0x674f, {shortStereo, mono})));
    return rows;
}

// XML metadata chunks an XML parser of the header would recurse through, loop in or spend the
// square of their size on; the audio after them is plain.
inline std::vector<HostileFile> xmlMetadata()
{
    const auto values = bellValues(48000.0, 0.5, 1, 16);
    std::string nested;
    for (int i = 0; i < 30000; ++i) nested += "<a>";
    std::string entities = "<a b=\"";
    for (int i = 0; i < 400000; ++i) entities += "&amp;";
    entities += "\"/>";
    const struct
    {
        const char* what;
        const char* id;
        std::string text;
        const char* name;
    } chunks[] = {
        {"WAV with an iXML chunk of 30,000 nested elements", "iXML", nested, "nestedIxml.wav"},
        {"WAV with an axml chunk <a><?p?>x</a>", "axml", "<a><?p?>x</a>", "instructionAxml.wav"},
        {"WAV with an iXML chunk of 400,000 &amp; in an attribute", "iXML", entities, "entitiesIxml.wav"},
    };
    std::vector<HostileFile> rows;
    for (const auto& c : chunks)
    {
        Bytes text;
        text.text(c.text);
        rows.push_back(
            readRow(c.what, wav16(48000, values, {riffChunk(c.id, text)}, {}), c.name, 48000, values, 1, 16));
    }
    return rows;
}

// AIFF files with 0 bytes to a frame (no SSND chunk, or SSND before COMM), and with more bytes
// to a frame than a reader's block buffer holds.
inline std::vector<HostileFile> aiffFrameSizes()
{
    const Bytes silence = Bytes().zeros(64);
    const Bytes wide = Bytes().zeros(20000);
    return {
        refusedRow(
            "AIFF of 0-bit samples without SSND (38 B)",
            writeBytes("zeroBitsNoSsnd.aiff", iffForm({iffChunk("COMM", commBody(1, 1000, 0, 44100))}))),
        refusedRow("AIFF of 0-bit samples, SSND before COMM",
                   writeBytes("ssndBeforeComm.aiff", iffForm({iffChunk("SSND", ssndBody(silence)),
                                                              iffChunk("COMM", commBody(1, 32, 0, 44100))}))),
        refusedRow("AIFF of 6,000 bytes to a frame (2 channels of 24,000 bits)",
                   writeBytes("wideFrames.aiff", iffForm({iffChunk("COMM", commBody(2, 100, 24000, 44100)),
                                                          iffChunk("SSND", ssndBody(wide))}))),
    };
}

// WAV headers whose numbers overflow (rate 0xFFFFFFFF, 0x80000000 bytes a second, 65 bits) or
// whose metadata chunks claim far more than the file holds.
inline std::vector<HostileFile> wavChunkClaims()
{
    std::vector<int32_t> few; // 32 frames: two periods of a 2,756 Hz tone
    for (int i = 0; i < 32; ++i)
        few.push_back(int32_t(std::lround(20000.0 * std::sin(2.0 * M_PI * i / 16.0))));
    const Bytes fewBytes = sampleBytes(integerPcm(few, 16), Order::little);
    Bytes adtl;
    adtl.tag("adtl");
    Bytes cue; // a count of 2^31 - 1 cue points, one of them there
    cue.le(0x7fffffff, 4).le(1, 4).le(0, 4).tag("data").le(0, 4).le(0, 4).le(0, 4);
    Bytes smpl; // 2^31 - 1 sample loops, one of them there
    smpl.le(0, 4).le(0, 4).le(22676, 4).le(60, 4).le(0, 4).le(0, 4).le(0, 4).le(0x7fffffff, 4).le(0, 4);
    smpl.le(0, 4).le(0, 4).le(0, 4).le(31, 4).le(0, 4).le(0, 4);
    Bytes bext; // the fixed fields of a broadcast extension chunk, a line of coding history, the end
    bext.text("a description").zeros(256 - 13 + 32 + 32).text("2024-01-0112:00:00");
    bext.zeros(8).le(1, 2).zeros(64 + 10 + 180).text("A=PCM,F=44100,W=16,M=mono\r\n");
    const uint32_t huge = 0x7fffffff;
    return {
        refusedRow("WAV whose fmt claims rate 0xFFFFFFFF, 0x80000000 bytes a second and 65 bits (108 B)",
                   writeBytes("overflowingFmt.wav",
                              riffWave({riffChunk("fmt ", fmtBody(1, 1, 0xffffffffu, 0x80000000u, 1, 65)),
                                        riffChunk("data", fewBytes)}))),
        readRow("WAV whose LIST/adtl chunk runs past the end of the file (120 B)",
                wav16(44100, few, {}, {riffChunk("LIST", adtl, 100)}), "listPastEnd.wav", 44100, few, 1, 16),
        readRow("WAV with a cue chunk claiming 2^31 - 1 points and 2 GB",
                wav16(44100, few, {}, {riffChunk("cue ", cue, huge)}), "hugeCue.wav", 44100, few, 1, 16),
        readRow("WAV with a smpl chunk claiming 2^31 - 1 loops and 2 GB",
                wav16(44100, few, {}, {riffChunk("smpl", smpl, huge)}), "hugeSmpl.wav", 44100, few, 1, 16),
        readRow("WAV with a bext chunk claiming 2 GB", wav16(44100, few, {}, {riffChunk("bext", bext, huge)}),
                "hugeBext.wav", 44100, few, 1, 16),
    };
}

// A WAV with two markers (a cue chunk and their labels in a trailing LIST/adtl chunk), cut short
// inside the first label: the audio before them is whole.
inline HostileFile markedWavCutInList()
{
    const auto values = bellValues(48000.0, 1.0, 1, 16);
    Bytes cue;
    cue.le(2, 4);
    for (uint32_t id : {1u, 2u})
        cue.le(id, 4).le(id * 1000, 4).tag("data").le(0, 4).le(0, 4).le(id * 1000, 4);
    Bytes adtl;
    adtl.tag("adtl");
    for (uint32_t id : {1u, 2u})
    {
        Bytes label;
        label.le(id, 4).text(id == 1 ? "the first marker" : "the second marker").zeros(1);
        adtl.append(riffChunk("labl", label));
    }
    Bytes bytes = wav16(48000, values, {}, {riffChunk("cue ", cue), riffChunk("LIST", adtl)});
    const size_t firstLabelText = bytes.size() - adtl.size() + 4 + 8 + 4; // LIST body, "labl" head, id
    bytes.cut(firstLabelText + 6);
    return readRow("marked WAV cut short inside its trailing LIST", bytes, "cutList.wav", 48000, values, 1,
                   16);
}

// 12- and 20-bit samples, kept at the top of 16- and 24-bit words: WAV and AIFF, mono and stereo.
inline std::vector<HostileFile> oddBitDepths()
{
    std::vector<HostileFile> rows;
    const struct
    {
        bool aiff;
        int bits;
        int channels;
    } cases[] = {{false, 12, 1}, {false, 20, 2}, {true, 12, 2}, {true, 20, 1}};
    for (const auto& c : cases)
    {
        const auto values = bellValues(48000.0, 1.0, c.channels, c.bits);
        const Pcm pcm = integerPcm(values, c.bits, c.channels);
        const auto what = std::string(c.aiff ? "AIFF" : "WAV") + ", " + std::to_string(c.bits) + "-bit, " +
                          std::to_string(c.channels) + " channel(s)";
        const auto name = juce::String(c.bits) + "bit" + (c.aiff ? ".aiff" : ".wav");
        const auto bytes = c.aiff ? aiffFile(pcm, 48000) : wavFile(pcm, 48000);
        rows.push_back(readRow(what, bytes, name, 48000, values, c.channels, c.bits));
    }
    return rows;
}

// A real FLAC file (frames of 4,608 samples, as many encoders write them) whose VORBIS_COMMENT
// block becomes a second STREAMINFO by two bytes: its type, and the high byte of the largest block
// size. The encoder's vendor string ("reference libFLAC ...") then reads as 3 channels at
// 452,150 Hz whose blocks all hold 8,192 samples: frame n claims to start at sample 8,192 n, so a
// reader that seeks past the real end lands inside a frame of one channel.
inline HostileFile flacWithSecondStreamInfo()
{
    const auto file =
        writeFlac("secondStreamInfo", integerPcm(bellValues(48000.0, 0.5, 1, 16), 16), 48000, 4608);
    juce::MemoryBlock bytes;
    file.loadFileAsData(bytes);
    auto* b = static_cast<uint8_t*>(bytes.getData());
    for (const auto& block : flacBlocks(bytes))
        if (block.type == 4 && block.size >= 34)
        {
            b[block.header] = uint8_t(b[block.header] & 0x80); // STREAMINFO, still the last block
            b[block.header + 4 + 2] = b[block.header + 4];     // largest block size = smallest
        }
    file.replaceWithData(bytes.getData(), bytes.getSize());
    return refusedRow("FLAC with a second STREAMINFO claiming 3 channels", file);
}

// Real FLAC files (one channel of 16 bits, frames of 4,096 samples) whose only STREAMINFO says
// otherwise in one field: more channels, fewer bits, or a largest block smaller than the frames.
// A reader that sizes or scales by STREAMINFO and trusts the frames to match reads missing
// channels, wrong values, or writes past a block buffer.
inline std::vector<HostileFile> flacFramesAgainstStreamInfo()
{
    const struct
    {
        const char* what;
        const char* stem;
        size_t at;                           // in STREAMINFO's body, after "fLaC" and the block header
        uint8_t (*change)(uint8_t original); // of that byte
    } cases[] = {
        {"FLAC whose STREAMINFO claims 3 channels over frames of 1", "streamInfoChannels", 12,
         [](uint8_t b) { return uint8_t((b & 0xf1) | 2 << 1); }},
        {"FLAC whose STREAMINFO claims 8 bits over frames of 16", "streamInfoBits", 13,
         [](uint8_t b) { return uint8_t((b & 0x0f) | 7 << 4); }},
        {"FLAC whose STREAMINFO claims blocks of at most 1,024 over frames of 4,096", "streamInfoBlock", 2,
         [](uint8_t) { return uint8_t(0x04); }},
    };
    std::vector<HostileFile> rows;
    for (const auto& c : cases)
    {
        const auto file = writeFlac(c.stem, integerPcm(bellValues(48000.0, 0.5, 1, 16), 16), 48000, 4096);
        juce::MemoryBlock bytes;
        file.loadFileAsData(bytes);
        auto* b = static_cast<uint8_t*>(bytes.getData()) + 8 + c.at;
        *b = c.change(*b);
        file.replaceWithData(bytes.getData(), bytes.getSize());
        rows.push_back(refusedRow(c.what, file));
    }
    return rows;
}

// A real FLAC file with a SEEKTABLE block after its STREAMINFO that claims the most a block can
// hold, 16 MB, in a file of a few kilobytes: a decoder that sizes the table by the claim before
// reading it asks for 22 MB.
inline HostileFile flacWithHugeSeekTable()
{
    const auto file = writeFlac("hugeSeekTable", integerPcm(bellValues(48000.0, 0.5, 1, 16), 16), 48000);
    juce::MemoryBlock bytes;
    file.loadFileAsData(bytes);
    const uint8_t seekTable[] = {3, 0xff, 0xff, 0xff};      // not the last block
    bytes.insert(seekTable, sizeof(seekTable), 4 + 4 + 34); // after "fLaC" and STREAMINFO
    file.replaceWithData(bytes.getData(), bytes.getSize());
    return refusedRow("FLAC with a SEEKTABLE claiming 16 MB", file);
}

// An Ogg FLAC stream of 0.6 s (28,800 samples), named .flac.
inline HostileFile oggFlacNamedFlac()
{
    return refusedRow("Ogg FLAC named .flac",
                      writeOggFlac("oggFlac.flac", integerPcm(bellValues(48000.0, 0.5, 1, 16), 16), 48000));
}

// Every hostile file, written afresh into the scratch folder.
inline std::vector<HostileFile> hostileFiles()
{
    std::vector<HostileFile> rows;
    for (auto group : {oggInsideWav(), xmlMetadata(), aiffFrameSizes(), wavChunkClaims(), oddBitDepths(),
                       compressedEncodings(), fmtHiddenBehindAChunk(), wavWalks(), rf64Walks(), aiffWalks(),
                       plainLayouts()})
        rows.insert(rows.end(), group.begin(), group.end());
    rows.push_back(markedWavCutInList());
    rows.push_back(flacWithSecondStreamInfo());
    for (auto& row : flacFramesAgainstStreamInfo()) rows.push_back(row);
    rows.push_back(flacWithHugeSeekTable());
    rows.push_back(oggFlacNamedFlac());
    for (auto& row : flacRules()) rows.push_back(row);
    return rows;
}

} // namespace soundfiles
