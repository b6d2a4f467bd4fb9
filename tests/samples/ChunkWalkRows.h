#pragma once

// WAV, RF64 and AIFF files the chunk walk must refuse before libsndfile sees them, each for one
// reason: every compressed or foreign encoding libsndfile would decode, and every layout in which
// libsndfile's own walk could take a format chunk other than the one the check looked at. And
// layouts of plain samples, as recorders, editors and samplers write them, that it must let
// through.

#include "HostileRow.h"

#include <sndfile.h>

#include <string>
#include <vector>

namespace soundfiles
{

inline Bytes bytesOf(const juce::MemoryBlock& block)
{
    return Bytes().raw(block.getData(), block.getSize());
}

// Every encoding but integers and floats that this libsndfile writes in WAV, WAVEX, RF64 and AIFC:
// 0.25 s of the bell, mono at 8 kHz.
inline std::vector<HostileFile> compressedEncodings()
{
    const struct
    {
        const char* what;
        int format;
        const char* name;
    } cases[] = {
        {"WAV, mu-law", SF_FORMAT_WAV | SF_FORMAT_ULAW, "ulaw.wav"},
        {"WAV, A-law", SF_FORMAT_WAV | SF_FORMAT_ALAW, "alaw.wav"},
        {"WAV, IMA ADPCM", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, "ima.wav"},
        {"WAV, MS ADPCM", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, "msadpcm.wav"},
        {"WAV, GSM 6.10", SF_FORMAT_WAV | SF_FORMAT_GSM610, "gsm.wav"},
        {"WAV, G.721", SF_FORMAT_WAV | SF_FORMAT_G721_32, "g721.wav"},
        {"WAV, NMS ADPCM 16 kbit/s", SF_FORMAT_WAV | SF_FORMAT_NMS_ADPCM_16, "nms16.wav"},
        {"WAV, NMS ADPCM 24 kbit/s", SF_FORMAT_WAV | SF_FORMAT_NMS_ADPCM_24, "nms24.wav"},
        {"WAV, NMS ADPCM 32 kbit/s", SF_FORMAT_WAV | SF_FORMAT_NMS_ADPCM_32, "nms32.wav"},
        {"WAVEX, mu-law", SF_FORMAT_WAVEX | SF_FORMAT_ULAW, "ulawEx.wav"},
        {"WAVEX, A-law", SF_FORMAT_WAVEX | SF_FORMAT_ALAW, "alawEx.wav"},
        {"RF64, mu-law", SF_FORMAT_RF64 | SF_FORMAT_ULAW, "ulaw64.wav"},
        {"RF64, A-law", SF_FORMAT_RF64 | SF_FORMAT_ALAW, "alaw64.wav"},
        {"AIFC, mu-law", SF_FORMAT_AIFF | SF_FORMAT_ULAW, "ulaw.aif"},
        {"AIFC, A-law", SF_FORMAT_AIFF | SF_FORMAT_ALAW, "alaw.aif"},
        {"AIFC, IMA ADPCM", SF_FORMAT_AIFF | SF_FORMAT_IMA_ADPCM, "ima.aif"},
        {"AIFC, GSM 6.10", SF_FORMAT_AIFF | SF_FORMAT_GSM610, "gsm.aif"},
        {"AIFC, DWVW 16", SF_FORMAT_AIFF | SF_FORMAT_DWVW_16, "dwvw16.aif"},
        {"AIFC, DWVW 24", SF_FORMAT_AIFF | SF_FORMAT_DWVW_24, "dwvw24.aif"},
    };
    const Channels mono{yourstest::bell(8000.0, 0.25)};
    std::vector<HostileFile> rows;
    for (const auto& c : cases)
        rows.push_back(walkRefuses(c.what, c.name, bytesOf(sndfileBytes(c.format, 8000.0, mono))));
    return rows;
}

// The μ-law fmt chunk a file hides from a walk that does not follow libsndfile's, and its data.
inline Bytes muLawFmtAndData()
{
    Bytes silence;
    for (int i = 0; i < 800; ++i) silence.le(0xff, 1); // μ-law's zero
    return Bytes()
        .append(riffChunk("fmt ", fmtBody(7, 1, 8000, 8000, 1, 8)))
        .append(riffChunk("data", silence));
}

// WAV files whose first chunk libsndfile leaves one byte later than its size says: an odd-sized
// smpl or acid (it steps over the pad byte twice) or a fact shorter than its 4-byte count. One
// byte on stands a μ-law fmt, which libsndfile then opens; a walk by the sizes sees a chunk
// "Xfmt" over it and the file's 16-bit fmt after that.
inline std::vector<HostileFile> fmtHiddenBehindAChunk()
{
    const auto values = bellValues(8000.0, 0.1, 1, 16);
    const struct
    {
        const char* id;
        int size;
    } cases[] = {{"smpl", 35}, {"acid", 23}, {"fact", 3}};
    std::vector<HostileFile> rows;
    for (const auto& [id, size] : cases)
    {
        const Bytes first = riffChunk(id, Bytes().zeros(size_t(size)));
        // "Xfmt" and a size whose first byte is the hidden fmt's ' ', whose next three are the
        // low bytes of the hidden fmt's size (16): 0x1020 bytes to step over.
        const Bytes hidden = Bytes().text("X").append(muLawFmtAndData());
        Bytes over = Bytes().raw(hidden.data() + 8, hidden.size() - 8);
        over.zeros(0x1020 - over.size());
        Bytes cover = Bytes().raw(hidden.data(), 8).append(over);
        const std::string what = std::string("WAV with a ") + id + " of " + std::to_string(size) +
                                 " bytes before fmt, hiding a mu-law fmt from a walk by the sizes";
        rows.push_back(walkRefuses(
            what, juce::String(id) + "HidesFmt.wav",
            riffWave({first, cover,
                      riffChunk("fmt ", wavFormat(integerPcm(values, 16), 8000, WavHeader::plain)),
                      riffChunk("data", sampleBytes(integerPcm(values, 16), Order::little))})));
    }
    return rows;
}

// A plain 16-bit mono WAV at 8 kHz whose fmt chunk has `before` in front of it, `between` it and
// its data, and `after` after its data.
inline Bytes wavAround(const std::vector<Bytes>& before, const std::vector<Bytes>& after = {},
                       const std::vector<Bytes>& between = {})
{
    const auto values = bellValues(8000.0, 0.1, 1, 16);
    std::vector<Bytes> chunks = before;
    chunks.push_back(riffChunk("fmt ", wavFormat(integerPcm(values, 16), 8000, WavHeader::plain)));
    chunks.insert(chunks.end(), between.begin(), between.end());
    chunks.push_back(riffChunk("data", sampleBytes(integerPcm(values, 16), Order::little)));
    chunks.insert(chunks.end(), after.begin(), after.end());
    return riffWave(chunks);
}

// WAV files whose walk libsndfile could leave before it reaches their fmt chunk, or that hold a
// fmt chunk it would take but that names no integer or float samples.
inline std::vector<HostileFile> wavWalks()
{
    Bytes info;
    info.tag("INFO").append(riffChunk("ISFT", Bytes().text("a writer", 9)));
    Bytes manyJunks;
    for (int i = 0; i < 512; ++i) manyJunks.append(riffChunk("JUNK", {})); // as many as the walk takes
    Bytes msAdpcmEx = fmtBody(0xFFFE, 1, 8000, 4096, 256, 4);
    // Extensible fields (500 samples to a block where MS ADPCM keeps them), then its GUID.
    msAdpcmEx.le(22, 2).le(500, 2).le(4, 4).le(2, 4).le(0x0000, 2).le(0x0010, 2).be(0x800000AA00389B71, 8);
    Bytes msAdpcmBlocks = Bytes().zeros(512);
    Bytes mpeg = fmtBody(0x0055, 1, 44100, 16000, 1, 0); // MPEGLAYER3WAVEFORMAT
    mpeg.le(12, 2).le(1, 2).le(2, 4).le(417, 2).le(1, 2).le(1393, 2);
    Bytes mpegFrames; // 1 s of silent 128 kbit/s mono frames at 44.1 kHz
    for (int i = 0; i < 38; ++i) mpegFrames.be(0xFFFB90C4, 4).zeros(413);
    // An extensible fmt of 24 bytes, its GUID's place held by the next chunk: a PCM GUID that is
    // no part of it (libsndfile reads it, then finds the fmt too short).
    const Bytes shortExtensible = fmtBody(0xFFFE, 1, 8000, 16000, 2, 16).le(0, 2).le(16, 2).le(4, 4);
    const Bytes pcmGuid = Bytes().le(1, 4).le(0x0000, 2).le(0x0010, 2).be(0x800000AA00389B71, 8);
    return {
        walkRefuses("MPEG layer III WAV, built byte by byte", "mpeg.wav",
                    riffWave({riffChunk("fmt ", mpeg), riffChunk("fact", Bytes().le(38 * 1152, 4)),
                              riffChunk("data", mpegFrames)})),
        walkRefuses("WAVEX whose sub-format GUID is MS ADPCM", "msAdpcmGuid.wav",
                    riffWave({riffChunk("fmt ", msAdpcmEx), riffChunk("data", msAdpcmBlocks)})),
        walkRefuses(
            "WAVEX whose fmt ends before its sub-format GUID", "shortExtensible.wav",
            riffWave({riffChunk("fmt ", shortExtensible), pcmGuid, riffChunk("data", Bytes().zeros(400))})),
        walkRefuses("WAV whose fmt is 14 bytes", "shortFmt.wav",
                    riffWave({riffChunk("fmt ", fmtBody(1, 1, 8000, 16000, 2, 16).cut(14)),
                              riffChunk("data", Bytes().zeros(400))})),
        walkRefuses("WAV with a second fmt, of mu-law, after its data", "secondFmt.wav",
                    wavAround({}, {riffChunk("fmt ", fmtBody(7, 1, 8000, 8000, 1, 8))})),
        walkRefuses("WAV with a chunk ID of unprintable bytes before fmt", "unprintableId.wav",
                    wavAround({riffChunk("\x01"
                                         "abc",
                                         Bytes().zeros(4))})),
        walkRefuses("WAV with a LIST chunk before fmt", "listBeforeFmt.wav",
                    wavAround({riffChunk("LIST", info)})),
        walkRefuses("WAV with an INFO chunk before fmt", "infoBeforeFmt.wav",
                    wavAround({riffChunk("INFO", Bytes().zeros(8))})),
        walkRefuses("WAV whose fmt follows as many empty JUNK chunks as the walk takes", "manyJunks.wav",
                    wavAround({manyJunks})),
    };
}

// An RF64 file: "RF64", the size RF64 leaves to ds64, "WAVE" and the chunks as given.
inline Bytes rf64Wave(const std::vector<Bytes>& chunks)
{
    Bytes b;
    b.tag("RF64").le(0xFFFFFFFF, 4).tag("WAVE");
    for (const auto& c : chunks) b.append(c);
    return b;
}

// RF64 files of 16-bit mono samples that libsndfile could read as other than their one fmt says.
inline std::vector<HostileFile> rf64Walks()
{
    const auto values = bellValues(8000.0, 0.1, 1, 16);
    const Bytes samples = sampleBytes(integerPcm(values, 16), Order::little);
    const auto ds64 = [&samples, &values](uint32_t extra)
    {
        Bytes body;
        body.le(0, 8).le(samples.size(), 8).le(values.size(), 8).le(0, 4).zeros(extra);
        return riffChunk("ds64", body);
    };
    const Bytes fmt = riffChunk("fmt ", wavFormat(integerPcm(values, 16), 8000, WavHeader::plain));
    const Bytes data = riffChunk("data", samples, 0xFFFFFFFF);
    Bytes info;
    info.tag("INFO").append(riffChunk("ISFT", Bytes().text("a writer", 8)));
    return {
        // libsndfile takes an RF64's last fmt: here one of plain samples too, but of two channels.
        walkRefuses("RF64 with a second fmt, of stereo samples, after its data", "rf64SecondFmt.wav",
                    rf64Wave({ds64(0), fmt, data, riffChunk("fmt ", fmtBody(1, 2, 8000, 32000, 4, 16))})),
        walkRefuses("RF64 whose ds64 is 4 bytes longer than its table says", "rf64LongDs64.wav",
                    rf64Wave({ds64(4), fmt, data})),
        walkRefuses("RF64 whose ds64 comes after its fmt", "rf64Ds64Late.wav",
                    rf64Wave({fmt, ds64(0), data})),
        walkRefuses("RF64 without a ds64, a JUNK of its sizes in its place", "rf64NoDs64.wav",
                    rf64Wave({riffChunk("JUNK", Bytes().raw(ds64(0).data() + 8, 28)), fmt,
                              riffChunk("data", samples)})),
        walkRefuses("RF64 with a second ds64", "rf64SecondDs64.wav", rf64Wave({ds64(0), ds64(0), fmt, data})),
        walkRefuses("RF64 with a LIST chunk after its data", "rf64List.wav",
                    rf64Wave({ds64(0), fmt, data, riffChunk("LIST", info)})),
        walkRefuses("RF64 with a chunk ID of unprintable bytes after its data", "rf64Unprintable.wav",
                    rf64Wave({ds64(0), fmt, data,
                              riffChunk("\x7f"
                                        "abc",
                                        Bytes().zeros(4))})),
    };
}

// An AIFF COMM body of 1,000 mono frames at 8 kHz: `bits` a sample, then `type` (an AIFC's 4-byte
// type) when not empty.
inline Bytes commOf(uint16_t bits, const char* type = "")
{
    Bytes comm = commBody(1, 1000, bits, 8000);
    return *type != 0 ? comm.tag(type) : comm;
}

// AIFF and AIFC files whose COMM libsndfile reads as other than integers or floats, or whose
// walk libsndfile could leave to find another COMM.
inline std::vector<HostileFile> aiffWalks()
{
    const Bytes ssnd = iffChunk("SSND", ssndBody(Bytes().zeros(2000)));
    const Bytes comm = iffChunk("COMM", commOf(16));
    Bytes chan; // no layout tag, one channel description: 32 bytes
    chan.be(0, 4).be(0, 4).be(1, 4).be(1, 4).be(0, 4).zeros(12);
    Bytes longComm = commOf(16, "NONE");
    longComm.le(255, 1).zeros(8194 - longComm.size() - 1);
    return {
        walkRefuses("AIFF whose 22-byte COMM names ima4", "ima4.aiff",
                    iffForm({iffChunk("COMM", commOf(16, "ima4")), ssnd})),
        walkRefuses("AIFF whose 22-byte COMM names GSM", "gsm.aiff",
                    iffForm({iffChunk("COMM", commOf(16, "GSM ")), ssnd})),
        // libsndfile takes an AIFF's last COMM: here one of plain samples too, but of 8 bits.
        walkRefuses("AIFF with a second COMM, of 8-bit samples, after its SSND", "secondComm.aiff",
                    iffForm({comm, ssnd, iffChunk("COMM", commOf(8))})),
        walkRefuses("AIFC of type 42ni", "42ni.aif",
                    iffForm({iffChunk("COMM", commOf(24, "42ni")), ssnd}, "AIFC")),
        walkRefuses("AIFC of 16-bit raw", "raw16.aif",
                    iffForm({iffChunk("COMM", commOf(16, "raw ")), ssnd}, "AIFC")),
        // Its last two bytes and the next chunk's ID spell "NONE" where a longer COMM's type stands.
        walkRefuses("AIFF whose COMM is 20 bytes", "comm20.aiff",
                    iffForm({iffChunk("COMM", commOf(16).text("NO")), iffChunk("NEXT", {}), ssnd})),
        walkRefuses("AIFC whose COMM is longer than libsndfile reads (8,194 bytes)", "longComm.aif",
                    iffForm({iffChunk("COMM", longComm), ssnd}, "AIFC")),
        walkRefuses("AIFF with a NONE chunk", "noneChunk.aiff",
                    iffForm({comm, iffChunk("NONE", Bytes().zeros(8)), ssnd})),
        walkRefuses("AIFF with a CHAN of a channel description", "chanDescription.aiff",
                    iffForm({comm, iffChunk("CHAN", chan), ssnd})),
        walkRefuses("AIFF with an APPL of 1 byte", "oddAppl.aiff",
                    iffForm({comm, iffChunk("APPL", Bytes().text("x")), ssnd})),
        walkRefuses("AIFF with a chunk ID of unprintable bytes", "unprintableId.aiff",
                    iffForm({comm,
                             iffChunk("ab\x01"
                                      "c",
                                      Bytes().zeros(4)),
                             ssnd})),
    };
}

// Plain samples in layouts the walk must let through: metadata before fmt as broadcast recorders
// write it, zero bytes after the last chunk, a RIFF size left at 0 by a recorder that never
// closed the file, and an AIFF with a sampler's and an editor's chunks around its COMM and SSND.
inline std::vector<HostileFile> plainLayouts()
{
    const auto values = bellValues(8000.0, 0.1, 1, 16);
    const auto row = [&values](std::string what, const Bytes& bytes, const char* name)
    { return readRow(std::move(what), bytes, name, 8000, values, 1, 16); };
    // A recorder that never closed its file leaves the RIFF size at 8 (or 0) and the data size at
    // 0; libsndfile then takes the rest of the file as samples, here ones that begin with the
    // bytes of a mu-law fmt chunk.
    const std::vector<int32_t> spelling{0x6d66, 0x2074, 16, 0, 7, 1, 8000, 0, 8000, 0, 1, 8};
    std::vector<int32_t> unclosedValues = spelling;
    unclosedValues.insert(unclosedValues.end(), values.begin(), values.end());
    const Bytes unclosedSamples = sampleBytes(integerPcm(unclosedValues, 16), Order::little);
    const Bytes unclosedFmt = riffChunk("fmt ", wavFormat(integerPcm(values, 16), 8000, WavHeader::plain));
    Bytes unclosedWav;
    unclosedWav.tag("RIFF").le(8, 4).tag("WAVE").append(unclosedFmt).append(riffChunk("data", {}));
    unclosedWav.append(unclosedSamples);
    Bytes unclosedRf64 = rf64Wave(
        {riffChunk("ds64", Bytes().le(8, 8).le(0, 8).le(0, 8).le(0, 4)), unclosedFmt, riffChunk("data", {})});
    unclosedRf64.append(sampleBytes(integerPcm(values, 16), Order::little));
    Bytes unclosed = wavAround({});
    Bytes zeroRiffSize =
        Bytes().raw(unclosed.data(), 4).le(0, 4).raw(unclosed.data() + 8, unclosed.size() - 8);
    Bytes info;
    info.tag("INFO").append(riffChunk("ISFT", Bytes().text("a writer", 9)));
    const Bytes samples = sampleBytes(integerPcm(values, 16), Order::big);
    Bytes comm = commBody(1, uint32_t(values.size()), 16, 8000);
    Bytes basc; // the beat and key of a loop, as a loop library writes it
    basc.be(1, 4).be(4, 4).be(60, 2).be(1, 2).be(4, 2).be(4, 2).be(2, 2).zeros(66);
    const Bytes aiffExtras[] = {
        iffChunk("INST", Bytes().zeros(20)),
        iffChunk("MARK", Bytes().be(1, 2).be(1, 2).be(0, 4).le(4, 1).text("loop", 5)),
        iffChunk("COMT", Bytes().be(0, 2)),
        iffChunk("basc", basc),
        iffChunk("APPL", Bytes().text("abcdname")),
        iffChunk("NAME", Bytes().text("a name")),
        iffChunk("AUTH", Bytes().text("me")),
        iffChunk("(c) ", Bytes().text("2024")),
        iffChunk("ANNO", Bytes().text("note")),
        iffChunk("CHAN", Bytes().be(100 << 16 | 1, 4).be(0, 4).be(0, 4)),
        iffChunk("ID3 ", Bytes().zeros(10)),
    };
    std::vector<Bytes> aiff{iffChunk("COMM", comm)};
    aiff.insert(aiff.end(), std::begin(aiffExtras), std::end(aiffExtras));
    aiff.push_back(iffChunk("SSND", ssndBody(samples)));
    return {
        row("WAV with JUNK, bext and cue before fmt",
            wavAround({riffChunk("JUNK", Bytes().zeros(28)), bextChunk("a take", "A=PCM,F=8000\r\n"),
                       cueChunk({0, 400})}),
            "bextFirst.wav"),
        row("WAV with a LIST between fmt and data, and zero bytes after its data",
            wavAround({}, {}, {riffChunk("LIST", info)}).append(Bytes().zeros(64)), "zerosAfter.wav"),
        row("WAV whose RIFF size is 0", zeroRiffSize, "riffSize0.wav"),
        readRow("WAV never closed (RIFF size 8, data size 0) whose samples begin as a fmt chunk", unclosedWav,
                "unclosed.wav", 8000, unclosedValues, 1, 16),
        row("RF64 never closed (ds64's RIFF size 8, data sizes 0)", unclosedRf64, "unclosed64.wav"),
        row("AIFF with INST, MARK, COMT, basc, APPL, NAME, AUTH, (c), ANNO, CHAN and ID3 chunks",
            iffForm(aiff), "extras.aiff"),
        row("AIFF followed by zero bytes",
            iffForm({iffChunk("COMM", comm), iffChunk("SSND", ssndBody(samples))}).append(Bytes().zeros(64)),
            "aiffZerosAfter.aiff"),
    };
}

} // namespace soundfiles
