// The chunk walk against libsndfile itself: whenever libsndfile, given a file on its own, opens it
// as anything but integer or float samples (and so has run a decoder on it), the walk must have
// refused the file. Checked for every file of the hostile table and for thousands of seeded
// mutants of plain WAV, WAVEX, RF64, AIFF and AIFC files: a second fmt or COMM, chunks of every ID
// libsndfile reads by its contents, of unprintable and zero IDs, of odd and short sizes, with a
// format chunk hidden in their bodies, other format tags, GUIDs and COMM types and sizes, other
// outer sizes, chunks moved, pad bytes dropped and files cut short.

#include "HostileSoundFiles.h"
#include "SeededRandom.h"
#include "library/samples/SoundFileContainer.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

using namespace aytumbo;
using namespace soundfiles;

namespace
{
using ByteVector = std::vector<uint8_t>;

using Random = SeededRandom;

ByteVector bytesOf(const Bytes& b)
{
    return ByteVector(b.data(), b.data() + b.size());
}

void putNumber(ByteVector& out, uint64_t value, int count, bool big)
{
    for (int k = 0; k < count; ++k) out.push_back(uint8_t(value >> (8 * (big ? count - 1 - k : k))));
}

// A file as a list of chunks, to be changed and written out again.
struct Chunk
{
    std::array<uint8_t, 4> id{};
    uint32_t size = 0; // as the header will state it
    ByteVector body;
    bool pad = true;  // a pad byte after a body of odd length
    bool raw = false; // the body alone, no header: bytes that are not one chunk

    bool is(const char* name) const { return !raw && std::memcmp(id.data(), name, 4) == 0; }
};

struct Layout
{
    std::array<uint8_t, 4> magic{}, form{};
    bool big = false;       // FORM: big-endian sizes
    int64_t outerSize = -1; // the RIFF or FORM size, or -1 for the true one
    std::vector<Chunk> chunks;
    size_t cutAt = SIZE_MAX; // the file cut short after this many bytes
};

Layout parse(const ByteVector& file)
{
    Layout l;
    std::copy(file.begin(), file.begin() + 4, l.magic.begin());
    std::copy(file.begin() + 8, file.begin() + 12, l.form.begin());
    l.big = std::memcmp(file.data(), "FORM", 4) == 0;
    for (size_t at = 12; at + 8 <= file.size();)
    {
        Chunk c;
        std::copy(file.begin() + long(at), file.begin() + long(at) + 4, c.id.begin());
        for (int k = 0; k < 4; ++k) c.size |= uint32_t(file[at + 4 + size_t(k)]) << (8 * (l.big ? 3 - k : k));
        const size_t length = std::min<size_t>(c.size, file.size() - at - 8);
        c.body.assign(file.begin() + long(at) + 8, file.begin() + long(at + 8 + length));
        at += 8 + length + (length % 2);
        l.chunks.push_back(std::move(c));
    }
    return l;
}

ByteVector write(const Layout& l)
{
    ByteVector body(l.form.begin(), l.form.end());
    for (const auto& c : l.chunks)
    {
        if (!c.raw)
        {
            body.insert(body.end(), c.id.begin(), c.id.end());
            putNumber(body, c.size, 4, l.big);
        }
        body.insert(body.end(), c.body.begin(), c.body.end());
        if (c.pad && !c.raw && c.body.size() % 2 != 0) body.push_back(0);
    }
    ByteVector file(l.magic.begin(), l.magic.end());
    putNumber(file, l.outerSize >= 0 ? uint64_t(l.outerSize) : body.size(), 4, l.big);
    file.insert(file.end(), body.begin(), body.end());
    if (l.cutAt < file.size()) file.resize(l.cutAt);
    return file;
}

// What libsndfile makes of the bytes by itself: -1 when it does not open them, else its format.
int libsndfileFormat(const ByteVector& bytes)
{
    juce::MemoryBlock block(bytes.data(), bytes.size());
    detail::MemoryFile memory{block};
    SF_VIRTUAL_IO io = detail::memoryIo();
    SF_INFO info{};
    SNDFILE* sound = sf_open_virtual(&io, SFM_READ, &info, &memory);
    if (sound == nullptr) return -1;
    sf_close(sound);
    return info.format;
}

// Integer or float samples in a WAV, WAVEX, RF64 or AIFF: what the instrument reads.
bool isPlain(int format)
{
    const int major = format & SF_FORMAT_TYPEMASK;
    const int sub = format & SF_FORMAT_SUBMASK;
    const bool container = major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX || major == SF_FORMAT_RF64 ||
                           major == SF_FORMAT_AIFF;
    const bool samples = sub == SF_FORMAT_PCM_U8 || sub == SF_FORMAT_PCM_S8 || sub == SF_FORMAT_PCM_16 ||
                         sub == SF_FORMAT_PCM_24 || sub == SF_FORMAT_PCM_32 || sub == SF_FORMAT_FLOAT ||
                         sub == SF_FORMAT_DOUBLE;
    return container && samples;
}

// Whether the container check hands the file to libsndfile (a FLAC stream goes to libFLAC).
bool walkTakes(const ByteVector& bytes)
{
    const juce::File file = writeBytes("mutant.wav", Bytes().raw(bytes.data(), bytes.size()));
    SoundFileInput input(file);
    const SoundContainer container = soundFileStartOf(input).container;
    return container == SoundContainer::wav || container == SoundContainer::aiff;
}

// Format tags, sub-format GUIDs' first fields and COMM types: the plain ones and those of every
// encoding libsndfile decodes, and a few it does not know.
constexpr uint16_t kTags[] = {1, 3, 0xFFFE, 2, 6, 7, 0x11, 0x31, 0x40, 0x55, 0x38, 0x674f, 0x1234};
constexpr uint32_t kGuidCodes[] = {1, 3, 2, 6, 7, 0x11};
const char* const kCommTypes[] = {"NONE", "twos", "in24", "in32", "sowt", "42n1", "23ni",
                                  "42ni", "fl32", "FL32", "fl64", "FL64", "raw ", "ulaw",
                                  "ULAW", "alaw", "ALAW", "ima4", "GSM ", "DWVW", "xxxx"};
constexpr uint16_t kBits[] = {0, 4, 8, 12, 16, 24, 32, 64};

// A format chunk naming another encoding: a fmt of `tag` (a GUID when extensible) or a COMM of
// `type`, in this file's byte order.
Chunk formatChunk(const Layout& l, Random& r)
{
    Chunk c;
    if (l.big)
    {
        std::memcpy(c.id.data(), "COMM", 4);
        putNumber(c.body, 1, 2, true);
        putNumber(c.body, 1000, 4, true);
        putNumber(c.body, r.pick(kBits), 2, true);
        c.body.insert(c.body.end(), {0x40, 0x0b, 0xfa, 0, 0, 0, 0, 0, 0, 0}); // 8 kHz
        const char* type = r.pick(kCommTypes);
        if (r.below(4) != 0) c.body.insert(c.body.end(), type, type + 4);
    }
    else
    {
        std::memcpy(c.id.data(), "fmt ", 4);
        const uint16_t tag = r.pick(kTags);
        const uint16_t bits = r.pick(kBits);
        for (uint64_t v : {uint64_t(tag), uint64_t(1), uint64_t(8000), uint64_t(16000), uint64_t(2)})
            putNumber(c.body, v, v == 8000 || v == 16000 ? 4 : 2, false);
        putNumber(c.body, bits, 2, false);
        if (tag == 0xFFFE)
        {
            putNumber(c.body, 22, 2, false);
            putNumber(c.body, bits, 2, false);
            putNumber(c.body, 4, 4, false);
            putNumber(c.body, r.pick(kGuidCodes), 4, false);
            c.body.insert(c.body.end(), {0, 0, 0x10, 0, 0x80, 0, 0, 0xaa, 0, 0x38, 0x9b, 0x71});
        }
        else if (r.below(2) == 0)
            c.body.insert(c.body.end(), {2, 0, 0xf4, 0x01}); // an extra size and 500 samples a block
    }
    c.size = uint32_t(c.body.size());
    return c;
}

// IDs libsndfile reads by their contents in a WAV, an RF64 or an AIFF, and others.
const char* const kIds[] = {"LIST", "INFO", "fact", "smpl", "acid", "cart", "cue ", "bext", "PEAK", "data",
                            "SSND", "ds64", "NONE", "CHAN", "COMT", "MARK", "basc", "APPL", "INST", "JUNK",
                            "PAD ", "iXML", "ID3 ", "(c) ", "ANNO", "FVER", "exif", "wxyz", "RIFF", "FORM"};
// Small sizes, odd and even, and sizes past the end of any file here: some of which libsndfile
// reads otherwise (a "NONE" skips its size's top byte less 3, a COMM of 0x00160000 is 22 bytes).
constexpr uint32_t kSizes[] = {0,  1,  2,   3,          4,          5,          7,          8,         12,
                               16, 17, 18,  20,         22,         23,         24,         28,        35,
                               40, 84, 100, 0x03000000, 0x0E00000A, 0x00160000, 0xFFFF0000, 0x7FFFFFFF};

// A chunk of an ID from kIds, an unprintable one or zeros; its body zeros, random bytes, or a
// format chunk of another encoding at a small offset, where a walk that parts from the sizes
// would find it.
Chunk strayChunk(const Layout& l, Random& r)
{
    Chunk c;
    const uint32_t kind = r.below(10);
    if (kind < 7)
        std::memcpy(c.id.data(), r.pick(kIds), 4);
    else if (kind < 9)
        c.id = {uint8_t(r.below(256)), 'a', 'b', uint8_t(r.below(0x20))};
    c.size = r.pick(kSizes);
    c.body.assign(std::min<size_t>(c.size, 200), 0);
    if (r.below(3) == 0)
        for (auto& b : c.body) b = uint8_t(r.next());
    if (r.below(3) == 0)
    {
        const Chunk hidden = formatChunk(l, r);
        const size_t at = r.below(13);
        c.body.resize(std::max<size_t>(c.body.size(), at));
        c.body.insert(c.body.begin() + long(at), hidden.id.begin(), hidden.id.end());
        ByteVector size;
        putNumber(size, hidden.size, 4, l.big);
        c.body.insert(c.body.begin() + long(at + 4), size.begin(), size.end());
        c.body.insert(c.body.begin() + long(at + 8), hidden.body.begin(), hidden.body.end());
        if (r.below(2) == 0) c.size = uint32_t(c.body.size());
    }
    return c;
}

ByteVector chunkBytes(const Chunk& c, bool big)
{
    ByteVector b(c.id.begin(), c.id.end());
    putNumber(b, c.size, 4, big);
    b.insert(b.end(), c.body.begin(), c.body.end());
    if (c.pad && c.body.size() % 2 != 0) b.push_back(0);
    return b;
}

// A LIST body of EXIF sub-chunks, each of which libsndfile counts 4 bytes longer than it reads.
ByteVector exifList(uint32_t entries)
{
    ByteVector b{'e', 'x', 'i', 'f'};
    for (uint32_t i = 0; i < entries; ++i) b.insert(b.end(), {'e', 'm', 'n', 't', 2, 0, 0, 0, 'a', 'b'});
    return b;
}

// Bytes that libsndfile may read other than by the sizes: a chunk of an ID it reads by its
// contents (or an EXIF LIST), and a format chunk of another encoding with its samples placed a
// few bytes before or after where the walk by the sizes goes on, where libsndfile would be if it
// left that chunk early or late. When the walk then sees a chunk of a modest size over them, it
// is filled out, so that the walk goes on to the file's own chunks.
Chunk misleading(const Layout& l, Random& r)
{
    Chunk first;
    std::memcpy(first.id.data(), r.pick(kIds), 4);
    first.size = r.pick(kSizes);
    first.body.assign(std::min<size_t>(first.size, 200), 0);
    if (r.below(4) == 0)
    {
        std::memcpy(first.id.data(), "LIST", 4);
        first.body = exifList(1 + r.below(8));
        first.size = uint32_t(first.body.size());
    }
    constexpr int kOffsets[] = {1, 2, 3, 4, -1, -2, -4, -8, -12, -16, -20, -24, -28, -32};
    const int offset = r.pick(kOffsets);
    ByteVector bytes = chunkBytes(first, l.big);
    const size_t resume = bytes.size(); // where the walk by the sizes reads its next header
    const long at = long(resume) + offset;
    if (at < 8) return Chunk{};
    bytes.resize(size_t(at), 'X');
    ByteVector hidden = chunkBytes(formatChunk(l, r), l.big);
    Chunk samples;
    std::memcpy(samples.id.data(), l.big ? "SSND" : "data", 4);
    samples.body.assign(200, 0);
    samples.size = 200;
    const ByteVector sampleBytes = chunkBytes(samples, l.big);
    hidden.insert(hidden.end(), sampleBytes.begin(), sampleBytes.end());
    bytes.insert(bytes.end(), hidden.begin(), hidden.end());
    if (bytes.size() >= resume + 8)
    {
        uint64_t size = 0;
        for (int k = 0; k < 4; ++k)
            size |= uint64_t(bytes[resume + 4 + size_t(k)]) << (8 * (l.big ? 3 - k : k));
        if (size <= 0x10000) bytes.resize(std::max(bytes.size(), resume + 8 + size + (size & 1)), 0);
    }
    Chunk c;
    c.raw = true;
    c.body = std::move(bytes);
    return c;
}

// One change of the file, chosen at random.
void mutate(Layout& l, Random& r)
{
    const size_t count = l.chunks.size();
    const auto anywhere = [&r, &l]
    { return l.chunks.begin() + long(r.below(uint32_t(l.chunks.size() + 1))); };
    switch (r.below(10))
    {
    case 9: // at the front, where a WAV's first fmt is still to come, or anywhere
        l.chunks.insert(r.below(2) == 0 ? l.chunks.begin() : anywhere(), misleading(l, r));
        break;
    case 0: // a second format chunk
        l.chunks.insert(anywhere(), formatChunk(l, r));
        break;
    case 1:
        l.chunks.insert(r.below(2) == 0 ? l.chunks.begin() : anywhere(), strayChunk(l, r));
        break;
    case 2: // the format chunk itself replaced
        for (auto& c : l.chunks)
            if (c.is("fmt ") || c.is("COMM"))
            {
                c = formatChunk(l, r);
                break;
            }
        break;
    case 3: // a chunk's stated size
        if (count > 0)
        {
            auto& c = l.chunks[r.below(uint32_t(count))];
            constexpr uint32_t kCommSizes[] = {18, 19, 20, 21, 22, 23, 24, 26, 30, 8194};
            c.size = c.is("COMM") && r.below(2) == 0 ? r.pick(kCommSizes) : c.size + r.below(9) - 4;
            if (r.below(2) == 0) c.body.resize(std::min<size_t>(c.size, 9000), 0);
        }
        break;
    case 4: // two chunks swapped
        if (count > 1) std::swap(l.chunks[r.below(uint32_t(count))], l.chunks[r.below(uint32_t(count))]);
        break;
    case 5: // a chunk repeated
        if (count > 0) l.chunks.insert(anywhere(), l.chunks[r.below(uint32_t(count))]);
        break;
    case 6:
    {
        constexpr int64_t kOuter[] = {0, 4, 8, 0xFFFFFFFF, 100};
        l.outerSize = r.pick(kOuter);
        break;
    }
    case 7: // pad bytes dropped, as RF64 is read
        for (auto& c : l.chunks) c.pad = r.below(2) == 0;
        break;
    default:
        l.cutAt = 12 + r.below(200);
        break;
    }
}

// Small plain files of every layout the instrument reads.
std::vector<ByteVector> seeds()
{
    const auto values = bellValues(8000.0, 0.01, 2, 16);
    const Pcm pcm16 = integerPcm(values, 16, 2);
    Pcm pcm24 = integerPcm(bellValues(8000.0, 0.01, 1, 24), 24);
    Pcm floats;
    floats.bits = 32;
    floats.real = true;
    floats.reals.assign(80, 0.25);
    WavExtras extras;
    extras.before.append(bextChunk("a take", "A=PCM\r\n")).append(cueChunk({0, 40}));
    extras.after.append(adtlListChunk({"a", "b"}, 10)).append(smplChunk(8000, 0, 40));
    return {
        bytesOf(wavFile(pcm16, 8000)),
        bytesOf(wavFile(pcm24, 8000, WavHeader::extensible)),
        bytesOf(wavFile(floats, 8000, WavHeader::ambisonic)),
        bytesOf(wavFile(pcm16, 8000, WavHeader::rf64)),
        bytesOf(wavFile(pcm24, 8000, WavHeader::plain, extras)),
        bytesOf(aiffFile(pcm16, 8000)),
        bytesOf(aiffFile(pcm24, 8000, AiffCoding::aifcNone)),
        bytesOf(aiffFile(pcm16, 8000, AiffCoding::sowt)),
        bytesOf(aiffFile(floats, 8000, AiffCoding::fl32)),
        bytesOf(aiffFile(integerPcm(bellValues(8000.0, 0.01, 1, 8), 8), 8000, AiffCoding::raw)),
    };
}

constexpr int kMutants = 6000;
} // namespace

TEST(ChunkWalk, EverySeedIsTakenAndReadAsPlainSamples)
{
    for (const auto& seed : seeds())
    {
        EXPECT_TRUE(walkTakes(seed));
        EXPECT_TRUE(isPlain(libsndfileFormat(seed)));
    }
}

TEST(ChunkWalk, RefusesEveryHostileFileLibsndfileWouldOpenAsAnotherEncoding)
{
    for (const auto& row : hostileFiles())
    {
        SCOPED_TRACE(row.what);
        juce::MemoryBlock block;
        ASSERT_TRUE(row.file.loadFileAsData(block));
        const auto* b = static_cast<const uint8_t*>(block.getData());
        const ByteVector bytes(b, b + block.getSize());
        const int format = libsndfileFormat(bytes);
        if (format >= 0 && !isPlain(format))
        {
            EXPECT_FALSE(walkTakes(bytes)) << std::hex << format;
        }
    }
}

TEST(ChunkWalk, RefusesEveryMutantLibsndfileWouldOpenAsAnotherEncoding)
{
    const auto all = seeds();
    Random r{12345};
    int foreign = 0, taken = 0, missed = 0;
    for (int n = 0; n < kMutants; ++n)
    {
        Layout l = parse(all[size_t(n) % all.size()]);
        for (uint32_t k = 0, changes = 1 + r.below(3); k < changes; ++k) mutate(l, r);
        const ByteVector bytes = write(l);
        const int format = libsndfileFormat(bytes);
        const bool takes = walkTakes(bytes);
        taken += takes ? 1 : 0;
        if (format < 0 || isPlain(format)) continue;
        ++foreign;
        if (takes && missed++ < 5)
            ADD_FAILURE() << "mutant " << n << " taken, libsndfile opens it as 0x" << std::hex << format;
    }
    EXPECT_EQ(missed, 0);
    // Neither side is idle: libsndfile opens many mutants as other encodings, and the walk takes
    // many mutants.
    EXPECT_GT(foreign, kMutants / 50);
    EXPECT_GT(taken, kMutants / 5);
}
