#pragma once

// A file's bytes as a test builds them by hand, for headers no writer would produce: numbers in
// either byte order, four-character ids, RIFF and IFF chunks that may claim any size, and integer
// samples in the container a WAV or AIFF file keeps them in.

#include "SoundFiles.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace soundfiles
{

class Bytes
{
public:
    Bytes& id(const char* fourCc) { return raw(fourCc, 4); }
    Bytes& text(const std::string& s) { return raw(s.data(), s.size()); }
    Bytes& raw(const void* p, size_t n)
    {
        const auto* b = static_cast<const uint8_t*>(p);
        data.insert(data.end(), b, b + n);
        return *this;
    }
    Bytes& add(const Bytes& other) { return raw(other.data.data(), other.size()); }
    Bytes& zeros(size_t n)
    {
        data.resize(data.size() + n, 0);
        return *this;
    }
    // The low `bytes` bytes of v, least significant first (le) or most significant first (be).
    Bytes& le(uint64_t v, int bytes)
    {
        for (int k = 0; k < bytes; ++k) data.push_back(uint8_t(v >> (8 * k)));
        return *this;
    }
    Bytes& be(uint64_t v, int bytes)
    {
        for (int k = bytes - 1; k >= 0; --k) data.push_back(uint8_t(v >> (8 * k)));
        return *this;
    }
    size_t size() const { return data.size(); }

    std::vector<uint8_t> data;
};

// A chunk: its id, its size (the body's own unless `claimed` is given; little-endian in RIFF,
// big-endian in IFF), the body, and the pad byte that keeps an odd body's successor even.
inline Bytes chunk(bool riff, const char* id, const Bytes& body, std::optional<uint32_t> claimed = {})
{
    Bytes c;
    c.id(id);
    const uint32_t size = claimed.value_or(uint32_t(body.size()));
    riff ? c.le(size, 4) : c.be(size, 4);
    c.add(body);
    if (body.size() % 2 != 0) c.zeros(1);
    return c;
}

inline Bytes riffChunk(const char* id, const Bytes& body, std::optional<uint32_t> claimed = {})
{
    return chunk(true, id, body, claimed);
}

inline Bytes iffChunk(const char* id, const Bytes& body, std::optional<uint32_t> claimed = {})
{
    return chunk(false, id, body, claimed);
}

// A whole RIFF WAVE or FORM AIFF/AIFC file of these chunks, in this order, its outer size the
// true one.
inline Bytes wavBytes(const std::vector<Bytes>& chunks)
{
    Bytes body;
    body.id("WAVE");
    for (const auto& c : chunks) body.add(c);
    Bytes file;
    return file.id("RIFF").le(body.size(), 4).add(body);
}

inline Bytes aiffBytes(const std::vector<Bytes>& chunks, const char* form = "AIFF")
{
    Bytes body;
    body.id(form);
    for (const auto& c : chunks) body.add(c);
    Bytes file;
    return file.id("FORM").be(body.size(), 4).add(body);
}

// A WAV fmt chunk's body: every field as given, none derived.
inline Bytes fmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint32_t bytesPerSecond,
                     uint16_t blockAlign, uint16_t bits)
{
    Bytes b;
    return b.le(tag, 2).le(channels, 2).le(rate, 4).le(bytesPerSecond, 4).le(blockAlign, 2).le(bits, 2);
}

// A plain PCM fmt chunk's body whose samples of `bits` sit in whole bytes (12 bits in 2, 20 in 3).
inline Bytes pcmFmtBody(uint16_t channels, uint32_t rate, uint16_t bits)
{
    const auto align = uint16_t(channels * ((bits + 7) / 8));
    return fmtBody(1, channels, rate, rate * align, align, bits);
}

// A rate as the 80-bit extended float of an AIFF COMM chunk: exponent, then the 64-bit mantissa
// with its top bit set (whole rates only).
inline Bytes extended80(uint32_t rate)
{
    int e = 0;
    while ((uint64_t(rate) >> (e + 1)) != 0) ++e;
    Bytes b;
    return b.be(uint64_t(16383 + e), 2).be(uint64_t(rate) << (63 - e), 8);
}

inline Bytes commBody(uint16_t channels, uint32_t frames, uint16_t bits, uint32_t rate)
{
    Bytes b;
    return b.be(channels, 2).be(frames, 4).be(bits, 2).add(extended80(rate));
}

// An SSND chunk's body: offset and block size 0, then the sample bytes.
inline Bytes ssndBody(const Bytes& samples)
{
    Bytes b;
    return b.be(0, 4).be(0, 4).add(samples);
}

// Integer samples of `bits` (interleaved) in the smallest whole bytes that hold them, shifted to
// the top of those bytes as WAV and AIFF keep them: little-endian for WAV, big-endian for AIFF.
inline Bytes pcmSamples(const std::vector<int32_t>& values, int bits, bool bigEndian)
{
    const int bytes = (bits + 7) / 8;
    const int shift = 8 * bytes - bits;
    Bytes b;
    for (int32_t v : values)
    {
        const auto word = uint64_t(uint32_t(v) << shift);
        bigEndian ? b.be(word, bytes) : b.le(word, bytes);
    }
    return b;
}

inline juce::File writeBytes(const juce::String& name, const Bytes& bytes)
{
    const auto file = scratch(name);
    file.deleteFile();
    file.replaceWithData(bytes.data.data(), bytes.size());
    return file;
}

} // namespace soundfiles
