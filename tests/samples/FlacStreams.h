#pragma once

// FLAC files written by libFLAC's own encoder from known integer samples: a native stream, or the
// same stream in Ogg pages (Ogg FLAC), and a look at a native stream's metadata blocks.

#include "SoundFiles.h"

#include <FLAC/stream_encoder.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace soundfiles
{

// Writes `interleaved` (values of `bits`, `channels` to a frame) to `name` in the scratch folder
// as a native FLAC stream or as Ogg FLAC. Its metadata is what the encoder writes by itself:
// STREAMINFO with the true total, then a VORBIS_COMMENT holding only the encoder's vendor string.
// Every frame but the last holds `blockSize` frames (0: the encoder's choice).
inline juce::File writeFlac(const juce::String& name, bool ogg, uint32_t rate, uint32_t channels,
                            uint32_t bits, const std::vector<int32_t>& interleaved, uint32_t blockSize = 0)
{
    const auto file = scratch(name);
    file.deleteFile();
    const auto closer = [](FLAC__StreamEncoder* e) { FLAC__stream_encoder_delete(e); };
    std::unique_ptr<FLAC__StreamEncoder, decltype(closer)> encoder(FLAC__stream_encoder_new(), closer);
    if (encoder == nullptr) return {};
    auto* e = encoder.get();
    FLAC__stream_encoder_set_channels(e, channels);
    FLAC__stream_encoder_set_bits_per_sample(e, bits);
    FLAC__stream_encoder_set_sample_rate(e, rate);
    FLAC__stream_encoder_set_compression_level(e, 5);
    if (blockSize != 0) FLAC__stream_encoder_set_blocksize(e, blockSize);
    if (ogg) FLAC__stream_encoder_set_ogg_serial_number(e, 0x5eed);
    const auto path = file.getFullPathName().toStdString();
    const auto status = ogg ? FLAC__stream_encoder_init_ogg_file(e, path.c_str(), nullptr, nullptr)
                            : FLAC__stream_encoder_init_file(e, path.c_str(), nullptr, nullptr);
    if (status != FLAC__STREAM_ENCODER_INIT_STATUS_OK) return {};
    const auto frames = uint32_t(interleaved.size() / channels);
    const bool written = FLAC__stream_encoder_process_interleaved(e, interleaved.data(), frames) != 0;
    const bool finished = FLAC__stream_encoder_finish(e) != 0;
    return written && finished ? file : juce::File();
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

} // namespace soundfiles
