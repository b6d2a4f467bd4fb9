#pragma once

// Sound files built byte by byte, for tests (and the benchmark) that must control every field of a
// header: known samples (Pcm), their bytes, and the WAV (RIFF, extensible, RF64) and AIFF / AIFC
// files around them. No library writer is involved, so a file says exactly what the test wrote.

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace soundfiles
{

enum class Order
{
    little,
    big
};

// A byte string built front to back.
class Bytes
{
public:
    Bytes& tag(const char* fourCC)
    {
        for (int k = 0; k < 4; ++k) bytes.push_back(uint8_t(fourCC[k]));
        return *this;
    }

    // The lowest `count` bytes of `value`, in `order`.
    Bytes& number(uint64_t value, int count, Order order)
    {
        for (int k = 0; k < count; ++k)
            bytes.push_back(uint8_t(value >> (8 * (order == Order::little ? k : count - 1 - k))));
        return *this;
    }
    Bytes& le(uint64_t value, int count) { return number(value, count, Order::little); }
    Bytes& be(uint64_t value, int count) { return number(value, count, Order::big); }

    // `text`'s characters, then zeros up to `width` bytes when it is shorter.
    Bytes& text(const std::string& s, size_t width = 0)
    {
        bytes.insert(bytes.end(), s.begin(), s.end());
        if (s.size() < width) bytes.resize(bytes.size() + width - s.size(), 0);
        return *this;
    }
    Bytes& append(const Bytes& other)
    {
        bytes.insert(bytes.end(), other.bytes.begin(), other.bytes.end());
        return *this;
    }
    Bytes& raw(const void* data, size_t count)
    {
        const auto* b = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), b, b + count);
        return *this;
    }
    Bytes& zeros(size_t count)
    {
        bytes.resize(bytes.size() + count, 0);
        return *this;
    }
    // Keeps the first `count` bytes: a file cut short.
    Bytes& cut(size_t count)
    {
        bytes.resize(std::min(count, bytes.size()));
        return *this;
    }

    size_t size() const { return bytes.size(); }
    const uint8_t* data() const { return bytes.data(); }

private:
    std::vector<uint8_t> bytes;
};

// A RIFF or IFF chunk: its id, its size (`claimed` when >= 0, else the body's), the body, and a
// pad byte after a body of odd length.
inline Bytes chunk(const char* id, const Bytes& body, Order order, int64_t claimed = -1)
{
    Bytes c;
    c.tag(id).number(uint64_t(claimed >= 0 ? claimed : int64_t(body.size())), 4, order).append(body);
    if (body.size() % 2 != 0) c.le(0, 1);
    return c;
}

// A whole RIFF WAVE or FORM AIFF / AIFC file of these chunks in this order, its outer size the
// true one: for headers put together chunk by chunk.
inline Bytes riffWave(const std::vector<Bytes>& chunks)
{
    Bytes body;
    body.tag("WAVE");
    for (const auto& c : chunks) body.append(c);
    return chunk("RIFF", body, Order::little);
}

inline Bytes iffForm(const std::vector<Bytes>& chunks, const char* form = "AIFF")
{
    Bytes body;
    body.tag(form);
    for (const auto& c : chunks) body.append(c);
    return chunk("FORM", body, Order::big);
}

inline bool saveBytes(const juce::File& file, const Bytes& bytes)
{
    return file.replaceWithData(bytes.data(), bytes.size());
}

// Known samples, interleaved: integers of `bits` significant bits (8 to 32, signed), or IEEE
// floats of 32 or 64 bits.
struct Pcm
{
    int channels = 1;
    int bits = 16;
    bool real = false;
    std::vector<int32_t> ints; // when !real
    std::vector<double> reals; // when real; a 32-bit file stores each as float

    size_t frames() const
    {
        return channels > 0 ? (real ? reals.size() : ints.size()) / size_t(channels) : 0;
    }
    // The bytes one sample takes in a WAV or AIFF file: 12 bits in 2, 20 in 3.
    int containerBytes() const { return (bits + 7) / 8; }
};

// Interleaved integers of `bits`, `channels` to a frame.
inline Pcm integerPcm(const std::vector<int32_t>& values, int bits, int channels = 1)
{
    Pcm pcm;
    pcm.channels = channels;
    pcm.bits = bits;
    pcm.ints = values;
    return pcm;
}

// What the instrument's reader gives for the samples: an n-bit integer v as float(v) * 2^-(n-1)
// (a WAV's unsigned 8-bit byte reads as the same), a float as itself rounded to float, and each
// frame's channels averaged as the reader averages them (sum += x / float(channels), channel by
// channel).
inline std::vector<float> expectedMono(const Pcm& pcm)
{
    const auto sample = [&pcm](size_t k)
    { return pcm.real ? float(pcm.reals[k]) : std::ldexp(float(pcm.ints[k]), 1 - pcm.bits); };
    std::vector<float> mono;
    for (size_t f = 0; f < pcm.frames(); ++f)
    {
        float sum = 0.0f;
        for (int c = 0; c < pcm.channels; ++c)
            sum += sample(f * size_t(pcm.channels) + size_t(c)) / float(pcm.channels);
        mono.push_back(sum);
    }
    return mono;
}

// The samples' bytes in file order: an integer left-justified in containerBytes() bytes (its lowest
// bits zero, as 12- and 20-bit WAV and AIFF files hold them), 8-bit ones stored as unsigned (value
// + 128) when `unsigned8` (WAV's 8-bit samples and AIFC's 'raw ' are); floats as their IEEE bits.
inline Bytes sampleBytes(const Pcm& pcm, Order order, bool unsigned8 = false)
{
    Bytes b;
    const int width = pcm.containerBytes();
    if (pcm.real)
        for (double x : pcm.reals)
        {
            uint64_t bits = 0;
            if (pcm.bits == 32)
            {
                const float f = float(x);
                uint32_t b32 = 0;
                std::memcpy(&b32, &f, 4);
                bits = b32;
            }
            else
                std::memcpy(&bits, &x, 8);
            b.number(bits, width, order);
        }
    else
        for (int32_t v : pcm.ints)
        {
            const auto shifted = uint32_t(v) << (8 * width - pcm.bits);
            b.number(width == 1 && unsigned8 ? uint32_t(v + 128) : shifted, width, order);
        }
    return b;
}

enum class WavHeader
{
    plain,      // fmt of format 1 (integers) or 3 (floats), bits per sample as the samples have them
    extensible, // WAVE_FORMAT_EXTENSIBLE: container bits, valid bits and a sub-format GUID
    ambisonic,  // the same with the Ambisonic B-format sub-format GUID of integers or floats
    rf64        // RF64: 0xFFFFFFFF in RIFF's and data's sizes, the real ones in a ds64 chunk
};

// Chunks a WAV carries besides fmt and data: `before` between fmt and data, `after` after data.
struct WavExtras
{
    Bytes before;
    Bytes after;
};

inline Bytes wavFormat(const Pcm& pcm, uint32_t rate, WavHeader header)
{
    const int format = pcm.real ? 3 : 1;
    const auto blockAlign = uint32_t(pcm.channels * pcm.containerBytes());
    const bool extensible = header == WavHeader::extensible || header == WavHeader::ambisonic;
    Bytes fmt;
    fmt.le(extensible ? 0xFFFE : uint64_t(format), 2).le(uint64_t(pcm.channels), 2);
    fmt.le(rate, 4).le(uint32_t(rate * blockAlign), 4).le(blockAlign, 2);
    if (!extensible) return fmt.le(uint64_t(pcm.bits), 2);
    fmt.le(uint64_t(8 * pcm.containerBytes()), 2).le(22, 2).le(uint64_t(pcm.bits), 2);
    fmt.le(pcm.channels == 2 ? 3 : 4, 4); // front left and right, or front centre
    // KSDATAFORMAT_SUBTYPE_PCM or _IEEE_FLOAT (the format code, then a fixed tail), or the
    // Ambisonic B-format ones.
    fmt.le(uint64_t(format), 4);
    if (header == WavHeader::ambisonic) return fmt.le(0x0721, 2).le(0x11d3, 2).be(0x8644C8C1CA000000, 8);
    return fmt.le(0x0000, 2).le(0x0010, 2).be(0x800000AA00389B71, 8);
}

// A whole WAV file of the samples. `claimedData` replaces the data chunk's size when >= 0.
inline Bytes wavFile(const Pcm& pcm, uint32_t rate, WavHeader header = WavHeader::plain,
                     const WavExtras& extras = {}, int64_t claimedData = -1)
{
    const Bytes data = sampleBytes(pcm, Order::little, true);
    const bool rf64 = header == WavHeader::rf64;
    Bytes body;
    body.tag("WAVE");
    const Bytes fmt = chunk("fmt ", wavFormat(pcm, rate, header), Order::little);
    const Bytes audio = chunk("data", data, Order::little, rf64 ? 0xFFFFFFFF : claimedData);
    if (rf64)
    {
        const uint64_t riffSize =
            4 + 36 + fmt.size() + extras.before.size() + audio.size() + extras.after.size();
        Bytes ds64;
        ds64.le(riffSize, 8).le(data.size(), 8).le(pcm.frames(), 8).le(0, 4); // no table
        body.append(chunk("ds64", ds64, Order::little));
    }
    body.append(fmt).append(extras.before).append(audio).append(extras.after);
    return chunk(rf64 ? "RF64" : "RIFF", body, Order::little, rf64 ? 0xFFFFFFFF : -1);
}

// A whole sample rate as AIFF's 80-bit extended float: sign and exponent, then the 64-bit mantissa
// with its top bit set.
inline Bytes extendedRate(uint32_t rate)
{
    int e = 0;
    while ((uint64_t(rate) >> (e + 1)) != 0) ++e;
    Bytes b;
    return b.be(uint64_t(16383 + e), 2).be(uint64_t(rate) << (63 - e), 8);
}

// An AIFF COMM chunk's body: every field as given.
inline Bytes commBody(uint16_t channels, uint32_t frames, uint16_t bits, uint32_t rate)
{
    return Bytes().be(channels, 2).be(frames, 4).be(bits, 2).append(extendedRate(rate));
}

// An SSND chunk's body: offset and block size 0, then the sample bytes.
inline Bytes ssndBody(const Bytes& samples)
{
    return Bytes().be(0, 4).be(0, 4).append(samples);
}

// The AIFC types libsndfile reads as integers or floats (and the plain AIFF).
enum class AiffCoding
{
    aiff,     // FORM AIFF: big-endian integers
    aifcNone, // FORM AIFC, 'NONE': the same samples
    twos,     // 'twos', 'in24', 'in32': the same samples, named by their width
    in24,
    in32,
    sowt, // 'sowt', '42n1', '23ni': little-endian integers
    ni24,
    ni32,
    fl32, // 'fl32', 'FL32': big-endian 32-bit floats
    FL32,
    fl64, // 'fl64', 'FL64': big-endian 64-bit floats
    FL64,
    raw // 'raw ': unsigned 8-bit integers
};

inline const char* aifcType(AiffCoding coding)
{
    static const char* const types[] = {"",     "NONE", "twos", "in24", "in32", "sowt", "42n1",
                                        "23ni", "fl32", "FL32", "fl64", "FL64", "raw "};
    return types[int(coding)];
}

// A whole AIFF or AIFC file of the samples: COMM claims `claimedFrames` and SSND `claimedData`
// bytes of samples when >= 0 (else the true counts).
inline Bytes aiffFile(const Pcm& pcm, uint32_t rate, AiffCoding coding = AiffCoding::aiff,
                      int64_t claimedFrames = -1, int64_t claimedData = -1)
{
    const bool aifc = coding != AiffCoding::aiff;
    const auto frames = uint32_t(claimedFrames >= 0 ? claimedFrames : int64_t(pcm.frames()));
    Bytes comm = commBody(uint16_t(pcm.channels), frames, uint16_t(pcm.bits), rate);
    if (aifc) comm.tag(aifcType(coding)).le(0, 2); // an empty name: its length byte and a pad
    const bool little =
        coding == AiffCoding::sowt || coding == AiffCoding::ni24 || coding == AiffCoding::ni32;
    const Bytes data = sampleBytes(pcm, little ? Order::little : Order::big, coding == AiffCoding::raw);
    std::vector<Bytes> chunks;
    if (aifc) chunks.push_back(chunk("FVER", Bytes().be(0xA2805140, 4), Order::big)); // AIFC version 1
    chunks.push_back(chunk("COMM", comm, Order::big));
    chunks.push_back(chunk("SSND", ssndBody(data), Order::big, claimedData >= 0 ? 8 + claimedData : -1));
    return iffForm(chunks, aifc ? "AIFC" : "AIFF");
}

// Metadata chunks of a WAV, as recorders and samplers write them (for WavExtras).

// A Broadcast WAV bext chunk: description, originator, its reference, date and time, the time
// reference, version 1, zero UMID, loudness and reserved bytes, then the coding history.
inline Bytes bextChunk(const std::string& description, const std::string& history)
{
    Bytes b;
    b.text(description, 256).text("tests", 32).text("", 32).text("2024-01-01", 10).text("12:00:00", 8);
    b.le(0, 8).le(1, 2).text("", 64 + 10 + 180).text(history);
    return chunk("bext", b, Order::little);
}

// A cue chunk of one point at each of `frames`, numbered from 1, in the data chunk.
inline Bytes cueChunk(const std::vector<uint32_t>& frames)
{
    Bytes b;
    b.le(frames.size(), 4);
    for (size_t i = 0; i < frames.size(); ++i)
        b.le(i + 1, 4).le(frames[i], 4).tag("data").le(0, 4).le(0, 4).le(frames[i], 4);
    return chunk("cue ", b, Order::little);
}

// A LIST chunk of associated data: a label for each cue point (numbered from 1) and a text over
// `regionFrames` from the first. Texts end in a zero byte, so most sub-chunks need a pad.
inline Bytes adtlListChunk(const std::vector<std::string>& labels, uint32_t regionFrames)
{
    Bytes b;
    b.tag("adtl");
    for (size_t i = 0; i < labels.size(); ++i)
        b.append(chunk("labl", Bytes().le(i + 1, 4).text(labels[i], labels[i].size() + 1), Order::little));
    Bytes ltxt;
    ltxt.le(1, 4).le(regionFrames, 4).tag("rgn ").le(0, 8).text("region", 7);
    return chunk("LIST", b.append(chunk("ltxt", ltxt, Order::little)), Order::little);
}

// A sampler chunk with MIDI note 60 and one forward loop from `loopStart` to `loopEnd` (frames).
inline Bytes smplChunk(uint32_t rate, uint32_t loopStart, uint32_t loopEnd)
{
    Bytes b;
    b.le(0, 4).le(0, 4).le(uint64_t(1e9 / rate), 4).le(60, 4).le(0, 4).le(0, 4).le(0, 4).le(1, 4).le(0, 4);
    b.le(1, 4).le(0, 4).le(loopStart, 4).le(loopEnd, 4).le(0, 4).le(0, 4);
    return chunk("smpl", b, Order::little);
}

} // namespace soundfiles
