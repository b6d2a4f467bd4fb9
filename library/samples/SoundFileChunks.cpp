#include "library/samples/SoundFileChunks.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

namespace aytumbo
{

namespace
{
using juce::ByteOrder;

enum class Order
{
    little, // RIFF and RF64
    big     // AIFF
};

bool isAnyOf(const uint8_t* b, std::initializer_list<const char*> ids)
{
    return std::any_of(ids.begin(), ids.end(), [b](const char* id) { return isFourCC(b, id); });
}

struct Chunk
{
    int64_t at = 0; // where its 8-byte header starts
    uint8_t id[4] = {};
    uint32_t size = 0; // as the header states it

    int64_t body() const { return at + 8; }
    bool is(const char* name) const { return isFourCC(id, name); }
    bool isAnyOf(std::initializer_list<const char*> names) const { return aytumbo::isAnyOf(id, names); }

    // libsndfile stops reading headers at an ID of four zero bytes (a file padded with zeros).
    bool isZero() const { return id[0] == 0 && id[1] == 0 && id[2] == 0 && id[3] == 0; }

    // libsndfile steps over a chunk it does not know by its size only when its ID is four
    // printable ASCII characters; at any other ID it searches on byte by byte, and may find
    // chunks there that the walk never sees.
    bool hasPrintableId() const
    {
        return std::all_of(id, id + 4, [](uint8_t c) { return c >= 0x20 && c <= 0x7e; });
    }
};

// The chunk header at `at`; false when fewer than 8 bytes of the file remain there.
bool readChunk(SoundFileInput& in, int64_t at, Order order, Chunk& c)
{
    uint8_t b[8] = {};
    if (at < 0 || in.readAt(at, b, 8) != 8) return false;
    c.at = at;
    std::copy(b, b + 4, c.id);
    c.size = order == Order::big ? ByteOrder::bigEndianInt(b + 4) : ByteOrder::littleEndianInt(b + 4);
    return true;
}

// Where the walk goes on after a chunk whose body takes `bytes` (-1 when that is past the end of
// the file: the walk is over).
int64_t after(SoundFileInput& in, const Chunk& c, uint64_t bytes)
{
    const auto left = uint64_t(std::max<int64_t>(0, in.size() - c.body()));
    return bytes > left ? -1 : c.body() + int64_t(bytes);
}

// A WAVE_FORMAT_EXTENSIBLE sub-format GUID as the file holds it: its first three fields
// little-endian, then eight bytes as they are.
struct Guid
{
    uint8_t bytes[16];
};

// KSDATAFORMAT_SUBTYPE_PCM and _IEEE_FLOAT, plain and Ambisonic B-format: the ones libsndfile
// reads as integer or float samples.
constexpr Guid kPlainGuids[] = {
    {{0x01, 0, 0, 0, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}},
    {{0x03, 0, 0, 0, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}},
    {{0x01, 0, 0, 0, 0x21, 0x07, 0xd3, 0x11, 0x86, 0x44, 0xc8, 0xc1, 0xca, 0x00, 0x00, 0x00}},
    {{0x03, 0, 0, 0, 0x21, 0x07, 0xd3, 0x11, 0x86, 0x44, 0xc8, 0xc1, 0xca, 0x00, 0x00, 0x00}},
};

// A fmt chunk of integer PCM (1), IEEE float (3), or WAVE_FORMAT_EXTENSIBLE (0xFFFE) with one of
// kPlainGuids at byte 24. libsndfile reads the GUID whatever the chunk's size says; only the
// chunk's own bytes are read here, so one too short to hold a GUID names none.
bool fmtNamesPlainSamples(SoundFileInput& in, const Chunk& fmt)
{
    constexpr int64_t kExtensibleSize = 40;
    uint8_t b[kExtensibleSize] = {};
    const int64_t want = std::min<int64_t>(fmt.size, kExtensibleSize);
    if (fmt.size < 16 || in.readAt(fmt.body(), b, want) != want) return false;
    const auto tag = ByteOrder::littleEndianShort(b);
    if (tag == 1 || tag == 3) return true;
    if (tag != 0xFFFE) return false;
    return std::any_of(std::begin(kPlainGuids), std::end(kPlainGuids),
                       [&b](const Guid& g) { return std::equal(g.bytes, g.bytes + 16, b + 24); });
}

// A COMM chunk libsndfile reads as integer or float samples, its size read as libsndfile reads
// it: rounded up to even, 18 is an AIFF COMM (integers); 22 or more has the 4-byte type after the
// rate. Below 18 or 20 it reads no type, and of a longer COMM it reads at most 8192 bytes,
// leaving the rest as if it were chunks: both refused. "raw " is read as unsigned bytes whatever
// the sample size says, so only 8 bits are taken.
bool commNamesPlainSamples(SoundFileInput& in, const Chunk& comm)
{
    constexpr uint32_t kMostRead = 8192;
    const uint32_t size = comm.size + (comm.size & 1);
    if (size == 18) return true;
    uint8_t b[22] = {};
    if (size < 22 || size > kMostRead || in.readAt(comm.body(), b, 22) != 22) return false;
    const uint8_t* type = b + 18;
    if (isFourCC(type, "raw ")) return ByteOrder::bigEndianShort(b + 6) == 8;
    return isAnyOf(type,
                   {"NONE", "twos", "in24", "in32", "sowt", "42n1", "23ni", "fl32", "FL32", "fl64", "FL64"});
}

// An APPL libsndfile skips rather than reads (under 4 bytes, or more than it reads at once): it
// steps over the pad byte of an odd one twice.
bool isSkippedOddAppl(const Chunk& c)
{
    return c.is("APPL") && (c.size & 1) != 0 && (c.size < 4 || c.size >= 8191);
}
} // namespace

bool riffWaveHoldsPlainSamples(SoundFileInput& in)
{
    bool haveFmt = false;
    int64_t at = 12; // after "RIFF", its size and "WAVE"
    for (int n = 0; n < kMaxSoundFileChunks; ++n)
    {
        Chunk c;
        // Before the fmt chunk an end of the headers means no fmt (libsndfile refuses too), and an
        // ID it searches past refuses the file. After it nothing changes what libsndfile takes:
        // it reads the first fmt of a WAV and ignores any other.
        if (!readChunk(in, at, Order::little, c) || c.isZero() || !c.hasPrintableId()) return haveFmt;
        if (c.is("fmt "))
        {
            if (haveFmt || !fmtNamesPlainSamples(in, c)) return false;
            haveFmt = true;
        }
        // Chunks libsndfile reads by their contents and may leave elsewhere than their end: an
        // odd-sized smpl or acid a byte late, a fact shorter than 4 bytes past it, a LIST or INFO
        // where its sub-chunks say.
        else if (!haveFmt && c.isAnyOf({"LIST", "INFO", "fact", "smpl", "acid"}))
            return false;
        // A data chunk of no size: libsndfile may take the rest of the file as its samples.
        if (c.is("data") && c.size == 0) return haveFmt;
        at = after(in, c, uint64_t(c.size) + (c.size & 1));
    }
    return false;
}

bool rf64HoldsPlainSamples(SoundFileInput& in)
{
    // ds64: the RIFF size, the data size and the frame count (64 bits each), then the length of a
    // table libsndfile steps over byte for byte; a ds64 of any other size it leaves elsewhere
    // than at its end.
    Chunk ds64;
    uint8_t sizes[28] = {};
    if (!readChunk(in, 12, Order::little, ds64) || !ds64.is("ds64") || ds64.size < 28 ||
        in.readAt(ds64.body(), sizes, 28) != 28 ||
        ds64.size != 28 + uint64_t(ByteOrder::littleEndianInt(sizes + 24)))
        return false;
    const uint64_t riffSize = ByteOrder::littleEndianInt64(sizes);
    const uint64_t dataSize = ByteOrder::littleEndianInt64(sizes + 8);

    int fmts = 0;
    int64_t at = after(in, ds64, ds64.size);
    for (int n = 1; n < kMaxSoundFileChunks; ++n)
    {
        Chunk c;
        if (!readChunk(in, at, Order::little, c) || c.isZero()) return fmts == 1;
        if (!c.hasPrintableId() || c.isAnyOf({"ds64", "LIST", "INFO"})) return false;
        if (c.is("fmt ") && !fmtNamesPlainSamples(in, c)) return false;
        fmts += c.is("fmt ") ? 1 : 0;
        // libsndfile takes the data's size from ds64, or the rest of the file when both sizes say
        // a recording was never closed.
        if (c.is("data") && c.size == 0 && riffSize == 8) return fmts == 1;
        at = after(in, c, c.is("data") ? dataSize : c.size);
    }
    return false;
}

bool aiffHoldsPlainSamples(SoundFileInput& in)
{
    int comms = 0;
    int64_t at = 12; // after "FORM", its size and "AIFF" or "AIFC"
    for (int n = 0; n < kMaxSoundFileChunks; ++n)
    {
        Chunk c;
        if (!readChunk(in, at, Order::big, c) || c.isZero()) return comms == 1;
        // "NONE" is skipped by a length libsndfile takes from its size's top byte (a repair for
        // one broken writer); a CHAN of an unknown layout it leaves right after its 12-byte head.
        if (!c.hasPrintableId() || c.is("NONE") || (c.is("CHAN") && c.size > 12) || isSkippedOddAppl(c))
            return false;
        if (c.is("COMM") && !commNamesPlainSamples(in, c)) return false;
        comms += c.is("COMM") ? 1 : 0;
        at = after(in, c, uint64_t(c.size) + (c.size & 1));
    }
    return false;
}

} // namespace aytumbo
